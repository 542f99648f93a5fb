// What the fuzz targets share: a terminal that answers every wait with
// ENTER, and the check that ends a run with a finding.
#pragma once

#include "terminal/page_terminal.h"

namespace bundlet {

// Ends the process with `what` on standard error when `holds` is false, so
// that libFuzzer keeps the input as a crash.
void require(bool holds, const char* what);

// A page terminal on which error boxes and dialogs return at once because
// every key is ENTER. A run that waits more than MAX_KEYS times is taken for
// one that would never end.
class AnsweringTerminal : public PageTerminal {
 public:
  static constexpr int MAX_KEYS = 1000;
  AnsweringTerminal();
};

}  // namespace bundlet
