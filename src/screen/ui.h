// The state the screens share for the whole run: the terminal, and the error
// box as the run's one way to report a failure.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/terminal.h"
#include "text/error_report.h"

namespace bundlet {

class Ui : public ErrorReport {
 public:
  explicit Ui(Terminal& screen_terminal) : terminal(screen_terminal) {}

  // The error box: the message with the closing sentence, two beeps, a wait
  // for ENTER, then a cleared screen.
  void error_box(const char* message) override;

  // The attribute of `role` for the run's colour class.
  uint8_t attribute(int role) const { return colour_attribute(terminal.colour_class(), role); }

  Terminal& terminal;
  // Nesting of error boxes: a box asked for while one is being composed is
  // shown in a reduced form, never recursively.
  int error_depth = 0;
  // Set once the reduced box has been shown during the composition of an
  // error box: later reports of that composition are dropped, and the box
  // itself is not shown after it.
  bool error_reduced = false;
};

}  // namespace bundlet
