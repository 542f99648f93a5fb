// The commands of the tool, shared between its files.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "driver/bundle_inspect.h"
#include "driver/unattended_install.h"
#include "tool/preview_record.h"
#include "tool/tool.h"

namespace bundlet {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_REFUSED = 1;
inline constexpr int EXIT_USAGE = 2;

// A command line after the command word: options with their values, and
// the other arguments in order.
struct CommandLine {
  std::map<std::string, std::string> options;
  std::vector<std::string> arguments;
  // Per FILE (its index in `arguments`): the name given with "--as NAME".
  std::map<size_t, std::string> stored_as;
};

// Reports a usage error in one line and where to read more (the help of
// `command`, or the general help); returns EXIT_USAGE.
int usage_error(std::ostream& err, const std::string& problem, const std::string& command = "");

int pack_command(const CommandLine& line, ToolFiles io, std::ostream& out, std::ostream& err);
int list_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                 std::ostream& out, std::ostream& err);
int verify_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                   std::ostream& out, std::ostream& err);
// Every screen of a run of `bundle` as preview shows it: read and accepted
// by a person, every file seemingly there, nothing written.
PreviewRecord record_bundle_preview(const std::string& bundle, ToolFiles io);
int preview_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                    std::ostream& out, std::ostream& err);
int licence_command(const std::string& bundle, ToolFiles io, std::ostream& out, std::ostream& err);
int extract_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                    std::ostream& out, std::ostream& err);

// Lines onto the tool's streams.
class StreamOutput : public LineOutput {
 public:
  StreamOutput(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  void out(const std::string& line) override { out_ << line << "\n"; }
  void err(const std::string& line) override { err_ << line << "\n"; }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

// A bundle read as the run reads itself, its failures kept.
struct OpenBundle {
  explicit OpenBundle(FileLayer& files) : archive(files, report) {}
  KeptReport report;
  Archive archive;
};

// Reads the index of the bundle `path`; says on `err` why it cannot. 1 or 0.
int open_bundle(OpenBundle& bundle, const std::string& path, WholeFiles& whole,
                std::ostream& err);

// Whether `path` is a regular file; if not, says why on `err`. A FIFO or a
// device is refused before it is opened, which could block for ever.
bool is_regular_input(WholeFiles& whole, const std::string& path, std::ostream& err);

// Writes a new whole file `path` through the file layer, the one way the
// tool writes files: unnamed (or named and removed by any signal) until
// complete and on disk, then put in place over a regular file or link of
// that name with `mode` less the umask. `produce` writes the bytes with
// write_piece and returns false, `problem` set or not, to give up. 1, or 0
// with `problem` and `path` untouched.
bool write_new_file(FileLayer& files, const std::string& path, uint16_t mode,
                    const std::function<bool(FileHandle)>& produce, std::string& problem);

// Writes `count` bytes of any size to the created file `handle`. 1 or 0.
int write_piece(FileLayer& files, FileHandle handle, const char* bytes, size_t count);

// Rows that `text` takes when placed in a box `width` columns wide: a new
// row at each line end and when a row is full, as the notice places it.
int placed_rows(const std::string& text, int width);

}  // namespace bundlet
