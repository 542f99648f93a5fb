// bundlet licence and bundlet extract: a bundle installed without a
// terminal, through the same install as a bundle's own unattended form.
#include "archive/archive.h"
#include "archive/entry_checksum.h"
#include "driver/unattended_install.h"
#include "text/cp437.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// The install's lines, onto the tool's streams; with `quiet`, only what
// went wrong.
class StreamOutput : public InstallOutput {
 public:
  StreamOutput(std::ostream& out, std::ostream& err, bool quiet)
      : out_(out), err_(err), quiet_(quiet) {}
  void out(const std::string& line) override {
    if (!quiet_) out_ << line << "\n";
  }
  void err(const std::string& line) override { err_ << line << "\n"; }

 private:
  std::ostream& out_;
  std::ostream& err_;
  bool quiet_;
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

}  // namespace

int licence_command(const std::string& bundle, ToolFiles io, std::ostream& out,
                    std::ostream& err) {
  OpenBundle opened(io.files);
  if (!open_bundle(opened, bundle, io.whole, err)) return EXIT_REFUSED;
  Archive& archive = opened.archive;
  uint32_t size = archive.index.records[ENTRY_LICENCE].size;
  Block entry;
  // A licence whose bytes differ from those packed is not the one agreed to.
  int loaded = size < MAX_ENTRY_READ && load_entry(archive, ENTRY_LICENCE, 0, size, entry) &&
               check_entry(archive, ENTRY_LICENCE, entry_checksum(entry.get(), size));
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
  InstallRequest request;
  request.program = "bundlet";
  auto directory = line.options.find("--directory");
  if (directory != line.options.end()) request.target = directory->second;
  request.overwrite = line.options.count("--overwrite") != 0;
  StreamOutput output(out, err, line.options.count("--quiet") != 0);
  int status = install_unattended(opened.archive, opened.report, io.files, request, output);
  io.files.close_file(opened.archive.handle);
  return status;
}

}  // namespace bundlet
