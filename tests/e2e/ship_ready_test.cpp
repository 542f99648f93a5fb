// A bundle as it is shipped: the publisher's names on the notice and the
// last dialog, cell for cell as bundlet preview prints them, and a bundle
// damaged in transfer refused before anything is written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "install_steps.h"

namespace bundlet::e2e {
namespace {

// Drives a two-file bundle through whole runs at a terminal. The first test has bundlet preview
// print its screens without a terminal, then runs the bundle and expects the notice and the "Copy
// Complete" dialog to match those printed screens, with the publisher's names set into both. The
// second flips one stored bit and expects the run to refuse after the licence, leaving the
// directory as it was.
const std::vector<BundleFile> FILES = {
    {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20)},
    {"DATA.BIN", patterned(3 * 16384 + 5, 9), dos_date(2001, 2, 3), dos_time(4, 5, 6)},
};

TEST(ShipReady, ThePublishersNamesStandOnTheNoticeAndTheLastDialogAsPreviewShowsThem) {
  BundleSpec spec = demo_bundle(FILES);
  spec.names = {"Acme Widgets Inc.", "Acme"};
  InstallRun run(spec);
  PipeRun preview = run_without_terminal(BUNDLET_TOOL_PATH, {"preview", run.bundle}, run.dir.path());
  ASSERT_EQ(preview.status, ExitStatus::code_of(0)) << preview.errors;
  std::map<std::string, Rows> screen = preview_screens(preview.output);
  const Rows& notice = screen["notice"];
  ASSERT_NE(preview.output.find("You are authorized by Acme Widgets Inc. to copy"),
            std::string::npos)
      << preview.output;
  // The first name stands in the notice's authorisation line, the second in the last dialog's
  // sentence.
  ASSERT_NE(preview.output.find("Acme software files have been copied"), std::string::npos);

  ASSERT_TRUE(run.start(zoned_options()));
  ASSERT_TRUE(run.shows_screen(notice));
  run.press(Key::ENTER);
  ASSERT_TRUE(run.page_to_final());
  ASSERT_TRUE(run.accept());
  ASSERT_TRUE(run.shows_screen(screen["Copy Complete"]));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
  for (const BundleFile& file : FILES) expect_delivered(run.dir.path(), file);
}

TEST(ShipReady, ADamagedByteIsRefusedWithTheDamagedBundleBoxAndNothingIsWritten) {
  InstallRun run(demo_bundle(FILES));
  std::string bytes = read_file(run.bundle);
  size_t data = bytes.find(FILES[1].bytes);
  ASSERT_NE(data, std::string::npos);
  // DATA.BIN holds 3 × 16384 + 5 = 49157 bytes, so offset 40000 lies inside its stored data.
  bytes[data + 40000] ^= 0x04;  // one bit of the second file
  ASSERT_TRUE(write_file(run.bundle, bytes, 0755));
  // README.TXT comes first and is undamaged; its "old" text surviving shows nothing is written
  // before the damage is found.
  ASSERT_TRUE(write_file(run.dir.file("README.TXT"), "old"));

  ASSERT_TRUE(run.start(zoned_options()));
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.page_to_final());
  ASSERT_TRUE(run.accept());
  ASSERT_TRUE(run.shows(ERROR_TOP, ERROR_LEFT,
                        error_box_rows({"The file index table", "contains errors.  Get a new",
                                        "copy of this program.  The", "copy program cannot",
                                        "continue."})));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
  expect_terminal_given_back(run.session);
  EXPECT_EQ(read_file(run.dir.file("README.TXT")), "old");
  // No DATA.BIN and no leftover file of any other name.
  EXPECT_EQ(names_in(run.dir.path()), (std::vector<std::string>{"README.TXT", "setup"}));
}

}  // namespace
}  // namespace bundlet::e2e
