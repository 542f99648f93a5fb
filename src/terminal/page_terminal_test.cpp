#include "terminal/page_terminal.h"

#include <gtest/gtest.h>

namespace bundlet {
namespace {

// The idle work runs slice by slice until it says it is done, then is
// dropped; the page terminal's user reads slower than any work.
TEST(IdleWork, FinishedBeforeTheKeyAndThenDropped) {
  PageTerminal terminal;
  int slices = 0;
  terminal.set_idle_work([&slices] { return ++slices < 3; });
  EXPECT_TRUE(terminal.idle_work_left());
  KeyEvent event;
  terminal.read_key(event);
  EXPECT_EQ(slices, 3);
  EXPECT_FALSE(terminal.idle_work_left());
  terminal.read_key(event);
  EXPECT_EQ(slices, 3);

  terminal.set_idle_work([&slices] { return ++slices < 10; });
  terminal.finish_idle_work();
  EXPECT_EQ(slices, 10);
  EXPECT_FALSE(terminal.idle_work_left());
}

}  // namespace
}  // namespace bundlet
