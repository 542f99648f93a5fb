// bundlet preview against the real run: every screen the preview prints is
// the screen the pseudo-terminal shows at that point of a run, cell for cell.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "install_steps.h"
#include "text/cp437.h"

namespace bundlet::e2e {
namespace {

TEST(PreviewMatchesRun, EveryPrintedScreenIsTheScreenOfTheRun) {
  std::vector<BundleFile> files = {
      {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20)},
      {"DATA.BIN", patterned(3 * 16384 + 5, 9), dos_date(2001, 2, 3), dos_time(4, 5, 6)},
  };
  InstallRun run(demo_bundle(files));
  ASSERT_EQ(run.last_page(), 2);  // a three-page licence
  PipeRun preview = run_without_terminal(BUNDLET_TOOL_PATH, {"preview", run.bundle}, run.dir.path());
  ASSERT_EQ(preview.status, ExitStatus::code_of(0)) << preview.errors;
  std::vector<std::string> order;
  std::map<std::string, Rows> screen = preview_screens(preview.output, &order);
  ASSERT_EQ(order, (std::vector<std::string>{"notice", "licence page 1", "licence page 2",
                                             "licence page 3", "existing files", "Copy Incomplete",
                                             "Copying in Progress", "Copy Complete"}));

  // Every file exists, as the preview shows them.
  for (const BundleFile& file : files) ASSERT_TRUE(write_file(run.dir.file(file.name), "old"));
  ASSERT_TRUE(run.start(zoned_options()));
  ASSERT_TRUE(run.shows_screen(screen["notice"]));
  run.press(Key::ENTER);
  for (int page = 1; page <= 3; ++page) {
    ASSERT_TRUE(run.shows_screen(screen["licence page " + std::to_string(page)])) << page;
    if (page < 3) run.press(Key::PG_DN);
  }
  run.type("AGREE");
  run.press(Key::ENTER);
  ASSERT_TRUE(run.shows_screen(screen["existing files"]));
  run.press(Key::F3);
  ASSERT_TRUE(run.shows_screen(screen["Copy Incomplete"]));
  run.press(Key::ESCAPE);
  ASSERT_TRUE(run.shows_screen(screen["existing files"]));
  run.press(Key::ENTER);
  ASSERT_TRUE(run.shows_screen(screen["Copy Complete"]));
  // The copying dialog stands only while the files are written.
  EXPECT_TRUE(output_showed(run.session.output(), 25, 80, 0, 0, screen["Copying in Progress"]));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
  for (const BundleFile& file : files) expect_delivered(run.dir.path(), file);
}

}  // namespace
}  // namespace bundlet::e2e
