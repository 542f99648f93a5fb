// bundlet licence and bundlet extract: a bundle installed without a
// terminal. The files are written by the run's own copy of one file, so they
// get the same temporary names, checks, dates and modes as in a run.
#include "archive/archive.h"
#include "copy/copy.h"
#include "terminal/page_terminal.h"
#include "platform/working_directory.h"
#include "text/cp437.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// The run's error box, kept as a line for the publisher instead.
class KeptUi : public Ui {
 public:
  KeptUi() : Ui(page_) {}
  void error_box(const char* text) override { message = text; }
  std::string message;

 private:
  PageTerminal page_;
};

// The licence body as plain text: line ends (and the "^" that forces a new
// row) become LF, every other byte the UTF-8 of its glyph. It ends at a NUL,
// as on screen.
std::string licence_text(const char* body, size_t size) {
  std::string lines;
  for (size_t i = 0; i < size && body[i] != '\0'; ++i) {
    char c = body[i];
    if (c == '\r' && i + 1 < size && body[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n' || c == '^') {
      lines += '\n';
    } else {
      append_utf8(lines, cp437_to_unicode(static_cast<uint8_t>(c)));
    }
  }
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  return lines;
}

// A bundle the run would refuse at once is not extracted either.
bool licence_fits(const OpenBundle& opened, const std::string& bundle, std::ostream& err) {
  uint32_t size = opened.archive.index.records[ENTRY_LICENCE].size;
  if (size <= LICENCE_SIZE_LIMIT) return true;
  err << "bundlet: " << bundle << ": the licence entry is " << size << " bytes; at most "
      << LICENCE_SIZE_LIMIT << " are accepted, so this bundle would not run\n";
  return false;
}

// The names of the bundle's files that exist already, each told on `err`.
int existing_files(Archive& archive, FileLayer& files, const std::string& shown_dir,
                   std::ostream& err) {
  int found = 0;
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    const char* name = archive.index.records[entry].name;
    if (!files.file_exists(name)) continue;
    err << "bundlet: " << shown_dir << name << " exists; --overwrite replaces it\n";
    ++found;
  }
  return found;
}

// Writes every file, one line each; stops at the first that fails.
bool write_files(OpenBundle& opened, FileLayer& files, const std::string& shown_dir,
                 std::ostream& out, std::ostream& err) {
  Archive& archive = opened.archive;
  KeptUi ui;
  uint64_t payload_total = 0;
  if (!check_disk_space(archive, files, ui, payload_total)) {
    err << "bundlet: " << ui.message << "\n";
    return false;
  }
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    const IndexRecord& record = archive.index.records[entry];
    ui.message.clear();
    opened.report.message.clear();
    // Checksums and modes, where the bundle carries them, are the copy's own.
    if (!copy_entry(archive, files, ui, entry)) {
      const std::string& why = ui.message.empty() ? opened.report.message : ui.message;
      err << "bundlet: " << shown_dir << record.name << ": " << why << "\n";
      return false;
    }
    out << shown_dir << record.name << "  " << record.size << " bytes\n";
  }
  return true;
}

}  // namespace

int licence_command(const std::string& bundle, ToolFiles io, std::ostream& out,
                    std::ostream& err) {
  OpenBundle opened(io.files);
  if (!open_bundle(opened, bundle, io.whole, err)) return EXIT_REFUSED;
  Archive& archive = opened.archive;
  uint32_t size = archive.index.records[ENTRY_LICENCE].size;
  Block entry;
  int loaded = size < MAX_ENTRY_READ && load_entry(archive, ENTRY_LICENCE, 0, size, entry);
  io.files.close_file(archive.handle);
  if (!loaded) {
    err << "bundlet: " << bundle << ": the licence cannot be read: "
        << (size < MAX_ENTRY_READ ? opened.report.message : "it is larger than a text may be")
        << "\n";
    return EXIT_REFUSED;
  }
  const char* text = reinterpret_cast<const char*>(entry.get());
  LicenceHeader header = split_licence_header(text, size);
  out << licence_text(text + header.size, size - header.size);
  if (header.present) {
    out << "\nTo accept this licence, the word to type is \"" << cp437_to_utf8(header.accept_word)
        << "\".\n";
  }
  return EXIT_DONE;
}

int extract_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                    std::ostream& out, std::ostream& err) {
  if (!line.options.count("--accept-licence")) {
    err << "bundlet: extract writes nothing until the licence is accepted with --accept-licence;"
           " read it first: bundlet licence " << bundle << "\n";
    return EXIT_REFUSED;
  }
  OpenBundle opened(io.files);
  if (!open_bundle(opened, bundle, io.whole, err)) return EXIT_REFUSED;
  Archive& archive = opened.archive;
  bool written = false;
  if (licence_fits(opened, bundle, err)) {
    for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
      trim_name(archive.index.records[entry].name);
    }
    auto directory = line.options.find("--directory");
    std::string shown_dir;
    if (directory != line.options.end()) {
      shown_dir = directory->second;
      if (shown_dir.empty() || shown_dir.back() != '/') shown_dir += '/';
    }
    WorkingDirectory working;
    std::string problem;
    if (directory != line.options.end() && !working.enter(directory->second, problem)) {
      err << "bundlet: " << problem << "\n";
    } else if (line.options.count("--overwrite") ||
               existing_files(archive, io.files, shown_dir, err) == 0) {
      written = write_files(opened, io.files, shown_dir, out, err);
    }
  }
  io.files.close_file(archive.handle);
  return written ? EXIT_DONE : EXIT_REFUSED;
}

}  // namespace bundlet
