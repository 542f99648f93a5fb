// A whole install by the real bundlet-sfx at a pseudo-terminal, read
// through libvterm: the notice passed, every licence page turned, the word
// typed once the stub has gone idle on the final page (its check of the
// whole payload, made while a person reads, is then done), and the time from
// the accepting ENTER until the bell that comes with "Copy Complete", rung
// once every file is written, checked, synced and named (the box itself
// stands a beep's length later). Printed: those seconds, the processor time the
// stub used in them, and the processor time it used before them (start-up,
// the pages and the check), user and system, in ms.
//
//   bundlet_stub_install_run BUNDLE WORD FOLDER
//
// The bundle runs in FOLDER, which should be empty.
#include <chrono>
#include <cstdio>
#include <string>

#include "pty_harness.h"

using namespace bundlet::e2e;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bundlet_stub_install_run BUNDLE WORD FOLDER\n");
    return 2;
  }
  std::string word = argv[2];
  PtyOptions options;
  options.directory = argv[3];
  PtySession session;
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "%s:\n%s\n", what, session.screen_text().c_str());
    return 1;
  };
  if (!session.start(argv[1], options)) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[1], session.error().c_str());
    return 1;
  }
  if (!session.wait_for_text("Press ENTER to continue")) return fail("no notice");
  session.press(Key::ENTER);
  const std::string field = "Acceptance: [";
  while (!session.contains(field)) {
    if (!session.wait_for_text("PG DN")) return fail("no licence page");
    session.press(Key::PG_DN);
    session.settle(0.05);
  }
  // A reader slower than the check: the stub's processor time stands still.
  Clock::time_point give_up = Clock::now() + std::chrono::seconds(120);
  for (double last = -1, now = session.processor_ms(); now != last && Clock::now() < give_up;) {
    session.settle(0.2);
    last = now;
    now = session.processor_ms();
  }
  double before_ms = session.processor_ms();
  session.type(word);
  if (!session.wait_for_text(field + word + "]")) return fail("the word is not in the field");
  int bells = session.bells();
  Clock::time_point accepted = Clock::now();
  session.press(Key::ENTER);
  if (!session.wait_for_bells(bells + 1, 600)) return fail("no bell after the copy");
  double seconds = std::chrono::duration<double>(Clock::now() - accepted).count();
  if (!session.wait_for_text("Copy Complete")) return fail("no Copy Complete");
  double processor_ms = session.processor_ms() - before_ms;
  session.press(Key::ENTER);
  ExitStatus status = session.wait_exit();
  if (!(status == ExitStatus::code_of(1))) return fail("the run did not end with 1");
  std::printf("%.3f %.0f %.0f\n", seconds, processor_ms, before_ms);
  return 0;
}
