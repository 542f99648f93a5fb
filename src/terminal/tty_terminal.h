// The terminal of a run on Linux, driven with its own control sequences: the
// terminfo entry of TERM when the system has one, else a built-in
// description of an xterm-compatible terminal. The TextPage is the model; it
// is presented on the terminal's alternate screen, centred, before every
// wait. restore_console gives the terminal back as it was found, and so do a
// termination signal and a terminal that goes away.
#pragma once

#include <memory>
#include <string>

#include "terminal/terminal.h"

namespace bundlet {

// Takes standard input and output as the run's terminal. Null, with the
// reason in `why_not`, when they are not an interactive terminal that can
// place the cursor; the terminal is then left untouched. Whether the glyphs
// go out in UTF-8 follows LC_ALL, LC_CTYPE and LANG.
std::unique_ptr<Terminal> open_terminal(std::string& why_not);

}  // namespace bundlet
