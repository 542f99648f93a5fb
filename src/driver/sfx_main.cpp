// bundlet-sfx: the program a bundle is made of. It wires the real terminal
// and file layers into the run; the archive it carries is its own file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/bundle_options.h"
#include "driver/main_sequence.h"
#include "platform/interrupt.h"
#include "platform/posix_file_layer.h"
#include "platform/program_name.h"
#include "terminal/tty_terminal.h"

namespace {

// The bundle's own options print onto the standard streams.
class StandardOutput : public bundlet::LineOutput {
 public:
  void out(const std::string& line) override { put(line, stdout); }
  void err(const std::string& line) override { put(line, stderr); }

 private:
  static void put(const std::string& line, FILE* stream) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* start_path = argc > 0 ? argv[0] : nullptr;
  // A root without /proc: the file the program was started by.
  std::string own_file = bundlet::own_file_path("/proc/self/exe", start_path, std::getenv("PATH"));
  StandardOutput output;
  {
    // As bundlet extract, whose install this is.
    bundlet::PosixFileLayer files;
    int status =
        bundlet::run_bundle_options(argc, argv, files, own_file.c_str(), start_path, output);
    if (status != bundlet::NOT_OWN_OPTIONS) {
      // What was printed must have arrived: a full disk or a closed pipe fails.
      if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
      return status;
    }
  }
  std::string why_not;
  std::unique_ptr<bundlet::Terminal> terminal = bundlet::open_terminal(why_not);
  if (!terminal) {
    output.err(bundlet::no_terminal_line(start_path, own_file.c_str(), why_not));
    return 1;
  }
  bundlet::install_signal_handlers();
  bundlet::PosixFileLayer files;
  // Other arguments are ignored. The name shown is argv[0]'s base name in
  // code page 437.
  std::string name = bundlet::program_name_from(start_path, bundlet::resolved_own_file());
  return bundlet::main_sequence(files, *terminal, own_file.c_str(), name.c_str());
}
