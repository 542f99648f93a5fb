// The terminal of a run on Linux, over ncursesw. The TextPage is the model;
// it is presented on the terminal's alternate screen, centred, before every
// wait. restore_console gives the terminal back as it was found, and so does
// a termination signal.
#pragma once

#include <memory>
#include <string>

#include "platform/terminal.h"

namespace bundlet {

// Starts curses on standard input and output. Null, with the reason in
// `why_not`, when they are not an interactive terminal that can place the
// cursor; the terminal is then left untouched. Call setlocale first: a
// UTF-8 locale shows the code page 437 glyphs. Install the signal handlers
// after this call, as curses installs its own.
std::unique_ptr<Terminal> open_terminal(std::string& why_not);

}  // namespace bundlet
