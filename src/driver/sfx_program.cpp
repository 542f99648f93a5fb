#include "driver/sfx_program.h"

#include <memory>
#include <string>

#include "driver/bundle_options.h"
#include "driver/main_sequence.h"
#include "platform/interrupt.h"
#include "platform/program_name.h"
#include "terminal/tty_terminal.h"

namespace bundlet {

int run_sfx(int argc, char** argv, const char* own_file, FileLayer& files, LineOutput& output) {
  const char* start_path = argc > 0 ? argv[0] : nullptr;
  if (has_bundle_option(argc, argv)) {
    // No terminal to give back: a signal ends the program at once, and a
    // closed pipe or a file size limit is a failed write with its message.
    install_signal_handlers(END_AT_ONCE);
    return run_bundle_options(argc, argv, files, own_file, start_path, output);
  }
  std::string why_not;
  std::unique_ptr<Terminal> terminal = open_terminal(why_not);
  if (!terminal) {
    output.err(no_terminal_line(start_path, own_file, why_not));
    return 1;
  }
  install_signal_handlers(END_AT_NEXT_CHECK);
  // Other arguments are ignored. The name shown is argv[0]'s base name in
  // code page 437.
  std::string name = program_name_from(start_path, resolved_own_file());
  return main_sequence(files, *terminal, own_file, name.c_str());
}

}  // namespace bundlet
