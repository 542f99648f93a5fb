// bundlet preview: every screen of a run, printed as text. The run's own
// screens, in the run's own order (run_screens), draw onto a page terminal
// whose keys are those of a person who reads every page, accepts the
// licence, leaves at the existing-files warning, changes their mind and lets
// the copy finish. Every file of the bundle seems to exist, and what the
// copy writes is thrown away.
#include "archive/archive.h"
#include "driver/main_sequence.h"
#include "terminal/page_terminal.h"
#include "tool/preview_html.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

constexpr KeyEvent ENTER{0x1C, CHAR_ENTER};
constexpr KeyEvent ESCAPE{0x01, CHAR_ESCAPE};
constexpr KeyEvent F3{SCAN_F3, 0};

// The folder a preview installs into: every name exists as a plain file,
// there is room for anything, and writes go nowhere.
class EverythingExists : public FileLayer {
 public:
  FileHandle open_file(const char*, int) override { return 0; }
  FileHandle create_file(const char*, int) override { return 3; }
  int close_file(FileHandle) override { return 1; }
  void abandon_file(FileHandle) override {}
  int seek_file(FileHandle, int64_t, int, int64_t*) override { return 0; }
  int read_file(FileHandle, uint32_t, void*, uint32_t*) override { return 0; }
  int write_file(FileHandle, uint32_t, const void*) override { return 1; }
  int file_exists(const char*) override { return 1; }
  void file_attributes(const char*, int set_flag, uint8_t* attribute) override {
    if (!set_flag) *attribute = ATTR_ARCHIVE;
  }
  void disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) override {
    *free_clusters = uint64_t{1} << 40;
    *bytes_per_cluster = 4096;
  }
  void set_file_time(FileHandle, uint16_t, uint16_t) override {}
  void set_file_mode(FileHandle, uint16_t) override {}
};

// Answers the run's waits and names each screen it keeps. A screen that
// stands without a wait ("Copying in Progress") is kept when it is
// presented.
class PreviewTerminal : public PageTerminal {
 public:
  // `has_files`: the bundle delivers files, so the existing-files warning
  // follows the licence.
  PreviewTerminal(std::string word, bool has_files) : word_(std::move(word)), has_files_(has_files) {
    key_source = [this](const PageTerminal&) { return answer(); };
  }

  void present() override {
    PageTerminal::present();
    pages_at_read.push_back(screen);
    name_screen("Copying in Progress");
  }

  // Index in pages_at_read and title of each screen worth printing.
  std::vector<std::pair<size_t, std::string>> titles;
  int licence_pages = 0;

 private:
  enum Stage { NOTICE, READING, TYPING, EXISTING, INCOMPLETE, BACK_TO_LIST, COMPLETE, DONE };

  void name_screen(const std::string& title) { titles.emplace_back(pages_at_read.size() - 1, title); }

  KeyEvent answer() {
    switch (stage_) {
      case NOTICE:
        name_screen("notice");
        stage_ = READING;
        return ENTER;
      case READING:
        name_screen("licence page " + std::to_string(++licence_pages));
        // Only the final page shows the cursor: in its acceptance field.
        if (!cursor_visible) return ENTER;
        stage_ = TYPING;
        [[fallthrough]];
      case TYPING:
        if (typed_ < word_.size()) return KeyEvent{0, static_cast<uint8_t>(word_[typed_++])};
        stage_ = has_files_ ? EXISTING : COMPLETE;
        return ENTER;
      case EXISTING:
        name_screen("existing files");
        stage_ = INCOMPLETE;
        return F3;
      case INCOMPLETE:
        name_screen("Copy Incomplete");
        stage_ = BACK_TO_LIST;
        return ESCAPE;
      case BACK_TO_LIST:
        stage_ = COMPLETE;
        return ENTER;
      case COMPLETE:
        name_screen("Copy Complete");
        stage_ = DONE;
        return ENTER;
      case DONE:
        break;
    }
    // Off the expected path (an error box, a word the field does not take):
    // F3 and ENTER in turn end any screen, declining where a licence stands.
    return ++stray_reads_ % 2 ? F3 : ENTER;
  }

  std::string word_;
  bool has_files_;
  size_t typed_ = 0;
  int stray_reads_ = 0;
  Stage stage_ = NOTICE;
};

void print_screen(std::ostream& out, const std::string& title, const TextPage& page) {
  out << "--- " << title << " ---\n" << page.text();
}

// Writes `screens` as one HTML page to `path`, or to `out` for "-"; the
// page appears whole or not at all, and never in place of the bundle.
int write_html(const std::string& bundle, const std::string& path,
               const std::vector<HtmlScreen>& screens, ToolFiles io, std::ostream& out,
               std::ostream& err) {
  std::string html = preview_html(base_name(bundle.c_str()), screens);
  if (path == "-") {
    out << html;
    return EXIT_DONE;
  }
  FileFacts source, target;
  std::string problem;
  if (io.whole.path_kind(path, target) != PATH_NONE && io.whole.read_facts(path, target, problem) &&
      io.whole.read_facts(bundle, source, problem) && source.device == target.device &&
      source.inode == target.inode) {
    err << "bundlet: --html " << path << ": that is the bundle itself; name another file\n";
    return EXIT_REFUSED;
  }
  problem.clear();
  bool written = io.whole.publish_pieces(path, false, [&](PieceWriter& writer) {
    return writer.append(html.data(), html.size());
  }, problem);
  if (!written) {
    err << "bundlet: " << problem << "\n";
    return EXIT_REFUSED;
  }
  out << path << ": " << screens.size() << (screens.size() == 1 ? " screen\n" : " screens\n");
  return EXIT_DONE;
}

// The page number asked for with --page; 0 for every screen, -1 when the
// value is no page number.
int page_asked(const CommandLine& line) {
  auto page = line.options.find("--page");
  if (page == line.options.end()) return 0;
  const std::string& value = page->second;
  if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  int number = std::stoi(value);
  return number > 0 ? number : -1;
}

}  // namespace

int preview_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                    std::ostream& out, std::ostream& err) {
  int only_page = page_asked(line);
  if (only_page < 0) return usage_error(err, "--page takes a licence page number from 1", "preview");
  if (!is_regular_input(io.whole, bundle, err)) return EXIT_REFUSED;
  // The word a person would type; a bundle that cannot be read shows its
  // error box in the run below.
  OpenBundle opened(io.files);
  bool has_word = false;
  std::string word;
  bool has_files = false;
  if (read_index(opened.archive, bundle.c_str(), bundle.c_str())) {
    read_accept_word(opened.archive, has_word, word);
    has_files = opened.archive.index.entry_count > FIRST_FILE_ENTRY;
    io.files.close_file(opened.archive.handle);
  }

  PreviewTerminal terminal(word, has_files);
  terminal.init_video();
  terminal.save_cursor();
  Ui ui(terminal);
  Archive archive(io.files, ui);
  EverythingExists target;
  RunEnd end;
  if (read_index(archive, bundle.c_str(), bundle.c_str())) {
    end = run_screens(archive, target, ui);
    if (!end.licence_too_large) io.files.close_file(archive.handle);
  }
  bool whole_run = end.status == 1 && !terminal.titles.empty() &&
                   terminal.titles.back().second == "Copy Complete";
  if (!whole_run) {
    for (size_t i = 0; i < terminal.pages_at_read.size(); ++i) {
      print_screen(out, "screen " + std::to_string(i + 1), terminal.pages_at_read[i]);
    }
    err << "bundlet: " << bundle << ": this bundle would not run; the error box above is its last screen\n";
    return EXIT_REFUSED;
  }
  if (only_page > terminal.licence_pages) {
    err << "bundlet: " << bundle << ": the licence has " << terminal.licence_pages
        << (terminal.licence_pages == 1 ? " page\n" : " pages\n");
    return EXIT_REFUSED;
  }
  std::vector<HtmlScreen> screens;
  for (const auto& [index, title] : terminal.titles) {
    if (only_page && title != "licence page " + std::to_string(only_page)) continue;
    screens.push_back({"screen " + std::to_string(screens.size() + 1) + ": " + title,
                       &terminal.pages_at_read[index]});
  }
  auto html = line.options.find("--html");
  if (html != line.options.end()) return write_html(bundle, html->second, screens, io, out, err);
  for (const HtmlScreen& screen : screens) print_screen(out, screen.heading, *screen.page);
  return EXIT_DONE;
}

}  // namespace bundlet
