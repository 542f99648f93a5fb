// bundlet-sfx: the program a bundle is made of. It wires the real terminal
// and file layers into the run; the archive it carries is its own file.
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "driver/main_sequence.h"
#include "platform/interrupt.h"
#include "platform/ncurses_terminal.h"
#include "platform/posix_file_layer.h"

int main(int argc, char** argv) {
  // The user's locale decides whether the page shows its CP437 glyphs.
  std::setlocale(LC_ALL, "");
  std::string why_not;
  std::unique_ptr<bundlet::Terminal> terminal = bundlet::open_terminal(why_not);
  if (!terminal) {
    std::fprintf(stderr, "bundlet-sfx: this installer needs an interactive terminal (%s)\n",
                 why_not.c_str());
    return 1;
  }
  // After curses has started: it installs handlers of its own for some of
  // these signals.
  bundlet::install_signal_handlers();
  bundlet::PosixFileLayer files;
  // Arguments after the program's own path are ignored.
  const char* start_path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  return bundlet::main_sequence(files, *terminal, "/proc/self/exe", start_path);
}
