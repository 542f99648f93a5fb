// bundlet-sfx: the program a bundle is made of. It wires the real terminal
// and file layers into the run; the archive it carries is its own file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/main_sequence.h"
#include "platform/interrupt.h"
#include "platform/posix_file_layer.h"
#include "platform/program_name.h"
#include "terminal/tty_terminal.h"

int main(int argc, char** argv) {
  std::string why_not;
  std::unique_ptr<bundlet::Terminal> terminal = bundlet::open_terminal(why_not);
  if (!terminal) {
    std::fprintf(stderr, "bundlet-sfx: this installer needs an interactive terminal (%s)\n",
                 why_not.c_str());
    return 1;
  }
  bundlet::install_signal_handlers();
  bundlet::PosixFileLayer files;
  // Arguments after the program's own path are ignored. The name shown is
  // argv[0]'s base name in code page 437.
  const char* start_path = argc > 0 ? argv[0] : nullptr;
  std::string name = bundlet::program_name_from(start_path, bundlet::resolved_own_file());
  // A root without /proc: the file the program was started by.
  std::string own_file = bundlet::own_file_path("/proc/self/exe", start_path, std::getenv("PATH"));
  return bundlet::main_sequence(files, *terminal, own_file.c_str(), name.c_str());
}
