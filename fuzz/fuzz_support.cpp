#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace bundlet {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

void AnsweringTerminal::read_key(KeyEvent& event) {
  require(++keys_read <= MAX_KEYS, "the run keeps waiting for keys");
  event.scan = 0x1C;
  event.character = CHAR_ENTER;
}

}  // namespace bundlet
