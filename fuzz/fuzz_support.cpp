/*
 * Shares the checks of the fuzz targets: require aborts the run with a finding when its condition
 * is false, and AnsweringTerminal answers ENTER until MAX_KEYS waits.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace bundlet {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

AnsweringTerminal::AnsweringTerminal() {
  keep_log = false;
  key_source = [](const PageTerminal& terminal) {
    require(terminal.keys_read < MAX_KEYS, "the run keeps waiting for keys");
    return KeyEvent{0x1C, CHAR_ENTER};
  };
}

}  // namespace bundlet
