// A whole install by the real bundlet-sfx at a pseudo-terminal, read
// through libvterm: the notice passed, every licence page turned, the word
// typed, and the time from the accepting ENTER until "Copy Complete" stands
// (every file then written, checked, synced and named).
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
  session.type(word);
  if (!session.wait_for_text(field + word + "]")) return fail("the word is not in the field");
  Clock::time_point accepted = Clock::now();
  session.press(Key::ENTER);
  if (!session.wait_for_text("Copy Complete", 600)) return fail("no Copy Complete");
  double seconds = std::chrono::duration<double>(Clock::now() - accepted).count();
  session.press(Key::ENTER);
  ExitStatus status = session.wait_exit();
  if (!(status == ExitStatus::code_of(1))) return fail("the run did not end with 1");
  std::printf("%.3f\n", seconds);
  return 0;
}
