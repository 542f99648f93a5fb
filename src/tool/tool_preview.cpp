// bundlet preview: every screen of a run, printed as text. The run's own
// screens, in the run's own order (run_screens), are recorded as the run
// reports them (record_preview). Every file of the bundle seems to exist, and
// what the copy writes is thrown away.
#include "archive/archive.h"
#include "driver/main_sequence.h"
#include "tool/preview_html.h"
#include "tool/preview_record.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// The folder a preview installs into: every name exists as a plain file,
// there is room for anything, and writes go nowhere.
class EverythingExists : public FileLayer {
 public:
  FileHandle open_file(const char*, int) override { return 0; }
  FileHandle create_file(const char*, Placing) override { return 3; }
  int close_file(FileHandle) override { return 1; }
  void abandon_file(FileHandle) override {}
  int seek_file(FileHandle, int64_t, int, int64_t*) override { return 0; }
  int read_file(FileHandle, uint32_t, void*, uint32_t*) override { return 0; }
  int write_file(FileHandle, uint32_t, const void*) override { return 1; }
  int file_exists(const char*) override { return 1; }
  uint8_t file_attributes(const char*) override { return ATTR_ARCHIVE; }
  void disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) override {
    *free_clusters = uint64_t{1} << 40;
    *bytes_per_cluster = 4096;
  }
  void set_file_time(FileHandle, uint16_t, uint16_t) override {}
  void set_file_mode(FileHandle, uint16_t) override {}
};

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
  bool written = write_new_file(io.files, path, 0666, [&](FileHandle handle) {
    return write_piece(io.files, handle, html.data(), html.size()) == 1;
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

PreviewRecord record_bundle_preview(const std::string& bundle, ToolFiles io) {
  // The word a person would type; a bundle that cannot be read shows its
  // error box in the run below.
  OpenBundle opened(io.files);
  bool has_word = false;
  std::string word;
  if (read_index(opened.archive, bundle.c_str(), bundle.c_str())) {
    read_accept_word(opened.archive, has_word, word);
    io.files.close_file(opened.archive.handle);
  }

  EverythingExists target;
  return record_preview(word, [&](Ui& ui) {
    Archive archive(io.files, ui);
    if (!read_index(archive, bundle.c_str(), bundle.c_str())) return 1;
    RunEnd end = run_screens(archive, target, ui);
    if (!end.licence_too_large) io.files.close_file(archive.handle);
    return end.status;
  });
}

int preview_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                    std::ostream& out, std::ostream& err) {
  int only_page = page_asked(line);
  if (only_page < 0) return usage_error(err, "--page takes a licence page number from 1", "preview");
  if (!is_regular_input(io.whole, bundle, err)) return EXIT_REFUSED;
  PreviewRecord record = record_bundle_preview(bundle, io);
  if (!record.whole_run()) {
    print_screens(out, headed_screens(record, 0));
    err << "bundlet: " << bundle << ": this bundle would not run; the error box above is its last screen\n";
    return EXIT_REFUSED;
  }
  if (only_page > record.licence_pages) {
    err << "bundlet: " << bundle << ": the licence has " << record.licence_pages
        << (record.licence_pages == 1 ? " page\n" : " pages\n");
    return EXIT_REFUSED;
  }
  std::vector<HtmlScreen> screens = headed_screens(record, only_page);
  auto html = line.options.find("--html");
  if (html != line.options.end()) return write_html(bundle, html->second, screens, io, out, err);
  print_screens(out, screens);
  return EXIT_DONE;
}

}  // namespace bundlet
