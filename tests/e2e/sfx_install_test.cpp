// Whole installer runs of a bundle at a terminal: the notice, the licence,
// the acceptance word, the existing-files warning, the copy and its
// dialogs, each ending with the exit status a script sees and the files it
// finds.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_steps.h"

namespace bundlet::e2e {
namespace {

// Three files: text, binary over a megabyte (chunks and a remainder), empty.
std::vector<BundleFile> delivery() {
  return {
      {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20)},
      {"DATA.BIN", patterned(64 * 16384 + 3, 7), dos_date(1999, 12, 31), dos_time(23, 59, 58),
       0755},
      {"EMPTY.DAT", "", dos_date(1980, 1, 1), dos_time(0, 0, 0)},
  };
}

const Rows NOTICE = {
    "┌──────────────────────────────────────────────────────────────────────────────┐",
    "│                                                                              │",
    "│ ╔═════════════════════════════════ setup ══════════════════════════════════╗ │",
    "│ ║  Bundlet demo package                                                    ║ │",
    "│ ║  Version 1.0                                                             ║ │",
    "│ ║                                                                          ║ │",
    "│ ╚══════════════════════════════════════════════════════════════════════════╝ │",
    "│                                                                              │",
    "│    Copyright (c) 2024 Vantor                                                 │",
    "│    All rights reserved.                                                      │",
    "│                                                                              │",
    "│                                                                              │",
    "│    You are authorized by Vantor to copy and distribute 'setup' only.  The    │",
    "│    files created by 'setup' may be subject to preexisting license            │",
    "│    agreements which continue to apply.  You must also reproduce and          │",
    "│    include the copyright notice on any copy, modification or portion         │",
    "│    merged into another program.                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│──────────────────────────────────────────────────────────────────────────────│",
    "│                           Press ENTER to continue                            │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
};

// The bottom of the final page after two reading pages: the back
// instruction above the decline line, the acceptance sentence and the field.
const Rows FINAL_PAGE_BOTTOM = {
    "│──────────────────────────────────────────────────────────────────────────────│",
    "│   To review a previous portion, press PG UP.                                 │",
    "│   If you decline the license agreement, press F3.                            │",
    "│   To accept the license agreement, type 'AGREE' and press ENTER.             │",
    "│   Acceptance: [     ]                                                        │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
};

TEST(SfxInstall, AcceptedLicenceCopiesEveryFileWithItsDateAndEndsWithOne) {
  InstallRun run(demo_bundle(delivery()));
  ASSERT_EQ(run.last_page(), 2);
  ASSERT_TRUE(run.start(zoned_options()));

  ASSERT_TRUE(run.shows_screen(NOTICE));
  run.press(Key::ENTER);
  ASSERT_TRUE(run.page_to_final());
  ASSERT_TRUE(run.shows(19, 0, FINAL_PAGE_BOTTOM));
  EXPECT_EQ(run.session.text_at(7, 0, 52), "│     Clause 25: the licensee keeps this clause.    ");

  // A wrong word rings the bell; the page and the typed word stay.
  run.type("Agrxx");
  ASSERT_TRUE(run.session.wait_for_text_at(23, 16, "[Agrxx]")) << run.session.screen_text();
  int bells = run.session.bells();
  run.press(Key::ENTER);
  ASSERT_TRUE(run.session.wait_for_bells(bells + 1)) << run.session.screen_text();
  run.session.settle(0.2);
  EXPECT_TRUE(run.session.running());
  Rows page = run.pages[2];
  page[23].replace(page[23].find("[     ]"), 7, "[Agrxx]");
  EXPECT_TRUE(run.shows_screen(page));

  // The right word in mixed case, mended in place.
  run.press(Key::BACKSPACE, 2);
  ASSERT_TRUE(run.session.wait_for_text_at(23, 16, "[Agr  ]")) << run.session.screen_text();
  run.type("Ee");
  ASSERT_TRUE(run.session.wait_for_text_at(23, 16, "[AgrEe]")) << run.session.screen_text();
  run.press(Key::ENTER);

  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  // The progress dialog stands only while the files are written, too briefly
  // to be caught by a wait: the terminal's output shows it was drawn whole.
  EXPECT_TRUE(output_showed(run.session.output(), 25, 80, DIALOG_TOP, DIALOG_LEFT, COPYING));
  EXPECT_FALSE(run.session.contains("Copying in Progress"));

  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);
  EXPECT_EQ(names_in(run.dir.path()),
            (std::vector<std::string>{"DATA.BIN", "EMPTY.DAT", "README.TXT", "setup"}));
  for (const BundleFile& file : run.spec.files) expect_delivered(run.dir.path(), file);
}

TEST(SfxInstall, DecliningOnTheFirstPageWritesNothingAndEndsWithOne) {
  InstallRun run(demo_bundle(delivery()));
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.shows_page(0));
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);
  EXPECT_EQ(names_in(run.dir.path()), std::vector<std::string>{"setup"});
}

TEST(SfxInstall, DecliningOnTheFinalPageAfterOneChangeOfMindWritesNothing) {
  InstallRun run(demo_bundle(delivery()));
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.page_to_final());
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  // ESC in the dialog: back to the same page, redrawn whole.
  run.press(Key::ESCAPE);
  ASSERT_TRUE(run.shows_page(run.last_page()));
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);
  EXPECT_EQ(names_in(run.dir.path()), std::vector<std::string>{"setup"});
}

// The existing-files warning listing `listed` on rows 6 and below.
Rows warning_screen(const Rows& listed) {
  Rows screen = {
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│                                   Warning                                    │",
      "│──────────────────────────────────────────────────────────────────────────────│",
      "│  The following files exist on the drive:                                     │",
      "│                                                                              │",
      "│                                                                              │",
  };
  for (size_t row = 0; row < 15; ++row) {
    std::string text = row < listed.size() ? listed[row] : "";
    screen.push_back("│  " + text + std::string(76 - text.size(), ' ') + "│");
  }
  Rows bottom = {
      "│──────────────────────────────────────────────────────────────────────────────│",
      "│  Press ENTER to overwrite the displayed files.                               │",
      "│  Press F3 to exit the program.                                               │",
      "└──────────────────────────────────────────────────────────────────────────────┘",
  };
  screen.insert(screen.end(), bottom.begin(), bottom.end());
  return screen;
}

// The run up to the acceptance: notice, every page, the word.
::testing::AssertionResult accept_licence(InstallRun& run) {
  ::testing::AssertionResult step = run.pass_notice();
  if (step) step = run.page_to_final();
  if (step) step = run.accept();
  return step;
}

std::vector<BundleFile> small_delivery() {
  return {
      {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20)},
      {"DATA.BIN", patterned(20000, 11), dos_date(2001, 2, 3), dos_time(4, 5, 6)},
      {"EMPTY.DAT", "", dos_date(2010, 10, 10), dos_time(10, 10, 10)},
  };
}

TEST(SfxInstall, LeavingTheExistingFilesListKeepsTheOldFileAndEndsWithZero) {
  InstallRun run(demo_bundle(small_delivery()));
  std::string old_file = run.dir.file("README.TXT");
  ASSERT_TRUE(write_file(old_file, "the old readme\n"));
  timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, old_file.c_str(), old_times, 0), 0);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(accept_licence(run));

  // The list beeps once it stands; so does the dialog.
  Rows warning = warning_screen({"README.TXT"});
  ASSERT_TRUE(run.shows_before_beep(warning, 1));
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  // ESC: the list again, whole, asking again.
  run.press(Key::ESCAPE);
  ASSERT_TRUE(run.shows_before_beep(warning, 3));
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(0)) << status;
  expect_terminal_given_back(run.session);

  EXPECT_EQ(names_in(run.dir.path()), (std::vector<std::string>{"README.TXT", "setup"}));
  EXPECT_EQ(read_file(old_file), "the old readme\n");
  struct stat status_of_old{};
  ASSERT_EQ(stat(old_file.c_str(), &status_of_old), 0);
  EXPECT_EQ(status_of_old.st_mtim.tv_sec, 1000000000);
}

TEST(SfxInstall, OverwritingReplacesPlainReadOnlyAndLinkedFilesAndEndsWithOne) {
  InstallRun run(demo_bundle(small_delivery()));
  TempDir elsewhere;
  ASSERT_TRUE(write_file(run.dir.file("README.TXT"), "the old readme\n"));
  ASSERT_TRUE(write_file(run.dir.file("DATA.BIN"), "old read-only data", 0444));
  // A link to a file outside: replaced itself, never written through.
  ASSERT_TRUE(write_file(elsewhere.file("target"), "not to be touched"));
  ASSERT_EQ(symlink(elsewhere.file("target").c_str(), run.dir.file("EMPTY.DAT").c_str()), 0);
  ASSERT_TRUE(run.start(zoned_options()));
  ASSERT_TRUE(accept_licence(run));

  ASSERT_TRUE(run.shows_before_beep(warning_screen({
                                        "README.TXT",
                                        "'DATA.BIN' : This file has one or more file attributes set.",
                                        "'EMPTY.DAT' : This file has one or more file attributes set.",
                                    }),
                                    1));
  run.press(Key::ENTER);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);

  EXPECT_EQ(names_in(run.dir.path()),
            (std::vector<std::string>{"DATA.BIN", "EMPTY.DAT", "README.TXT", "setup"}));
  for (const BundleFile& file : run.spec.files) expect_delivered(run.dir.path(), file);
  EXPECT_EQ(read_file(elsewhere.file("target")), "not to be touched");
}

TEST(SfxInstall, AFileThatCannotBeCreatedStopsTheCopyAndEndsWithZero) {
  std::vector<BundleFile> files = {
      {"FIRST.TXT", readme_text(), dos_date(2020, 5, 17), dos_time(8, 0, 0)},
      {"DOCS", "a file, where a directory stands", dos_date(2020, 5, 17), dos_time(8, 0, 2)},
      {"LAST.TXT", "never reached", dos_date(2020, 5, 17), dos_time(8, 0, 4)},
  };
  InstallRun run(demo_bundle(files));
  ASSERT_EQ(mkdir(run.dir.file("DOCS").c_str(), 0755), 0);
  ASSERT_TRUE(run.start(zoned_options()));
  ASSERT_TRUE(accept_licence(run));

  // A directory of the name is listed under its bare name.
  ASSERT_TRUE(run.shows_before_beep(warning_screen({"DOCS"}), 1));
  run.press(Key::ENTER);
  ASSERT_TRUE(run.shows_failed_copy({"An error was encountered", "while trying to create a",
                                     "file.  The copy program", "cannot continue."}));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(0)) << status;
  expect_terminal_given_back(run.session);

  // The file before the failure is complete; nothing after it was touched.
  EXPECT_EQ(names_in(run.dir.path()), (std::vector<std::string>{"DOCS", "FIRST.TXT", "setup"}));
  expect_delivered(run.dir.path(), files[0]);
  EXPECT_EQ(names_in(run.dir.file("DOCS")), std::vector<std::string>{});
}

// The terminal stops taking output (XOFF) before the word is confirmed, so
// the run is held drawing "Copying in Progress"; the signal comes then, and
// ends the run while the terminal still takes nothing. The run turns flow
// control off (Ctrl-S is a key to it): the test turns it on again under the
// run to hold it.
TEST(SfxInstall, SignalWhileTheTerminalTakesNoOutputEndsTheRunWith143) {
  InstallRun run(demo_bundle(small_delivery()));
  ASSERT_TRUE(run.start());
  if (!syscall_visible(run.session.pid())) {
    GTEST_SKIP() << "/proc/<pid>/syscall is not readable here: cannot tell when the run is held";
  }
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.page_to_final());
  run.type("AGREE");
  ASSERT_TRUE(run.session.wait_for_text_at(23, 16, "[AGREE]")) << run.session.screen_text();
  // Stopped only once the page is out whole: the run waits for a key.
  ASSERT_TRUE(run.session.wait_until([&] { return waiting_for_key(run.session.pid()); }));
  ASSERT_TRUE(run.session.set_flow_control(true));
  run.session.send("\x13");  // XOFF
  run.press(Key::ENTER);
  ASSERT_TRUE(run.session.wait_until([&] { return blocked_writing_output(run.session.pid()); }))
      << "the run was not held drawing the next screen" << run.session.screen_text();
  run.session.send_signal(SIGTERM);
  ExitStatus status = run.session.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(143)) << status;
  // What gives the screen back could not be shown; the modes are back.
  EXPECT_TRUE(run.session.terminal_in_line_mode());
  EXPECT_EQ(names_in(run.dir.path()), std::vector<std::string>{"setup"});
}

}  // namespace
}  // namespace bundlet::e2e
