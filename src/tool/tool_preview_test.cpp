/*
 * Checks the preview command from end to end. Each bundle is built from the inherited spec,
 * written as SETUP.EXE and run through the tool. The printed text is cut into screens at their
 * "--- title ---" heading lines, and the screens' rows are compared. The free helpers cut out the
 * dialog area, build licences of numbered clauses and list the heading lines. One case drives
 * record_preview with a hand-written run instead of a bundle. Another checks that the HTML page
 * holds the recorded screens cell for cell.
 */
#include "screen/dialogs.h"
#include "screen/key_loop.h"
#include "tool/preview_record.h"
#include "tool/tool_test_kit.h"

#include "testing/html_reader.h"

namespace bundlet {
namespace {

class Preview : public Verify {
 protected:
  // Every call writes to the same name, so each preview replaces the bundle that the previous call
  // left.
  Result preview(const std::string& bytes) {
    write("SETUP.EXE", bytes);
    return run({"preview", path("SETUP.EXE")});
  }
  // The lines of the screen titled `title`, or none.
  static std::vector<std::string> screen(const std::string& out, const std::string& title) {
    std::istringstream lines(out);
    std::vector<std::string> rows;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
      // A heading line sets inside only when its title matches exactly, and any other heading
      // clears it, so rows from later screens are never collected; lines before the first heading
      // are dropped.
      if (line.rfind("--- ", 0) == 0) {
        inside = line == "--- " + title + " ---";
      } else if (inside) {
        rows.push_back(line);
      }
    }
    return rows;
  }
};

TEST_F(Preview, PrintsTheNoticeAndEveryLicencePage) {
  std::string terms;
  for (int i = 1; i <= 30; ++i) terms += "Clause " + std::to_string(i) + " of the terms.\r\n\r\n";
  spec.licence = terms;
  spec.accept_word = "YES";
  Result result = preview(build_bundle(spec));
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<std::string> notice = screen(result.out, "screen 1: notice");
  // Each printed screen is 25 rows, so notice[23] is the second-to-last row, where the key prompt
  // stands.
  ASSERT_EQ(notice.size(), 25u);
  EXPECT_NE(notice[2].find("\u2550 SETUP \u2550"), std::string::npos) << notice[2];
  EXPECT_NE(notice[23].find("Press ENTER to continue"), std::string::npos);

  std::vector<std::string> first = screen(result.out, "screen 2: licence page 1");
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[7].rfind("\u2502     Clause 1 of the terms.   ", 0), 0u) << first[7];
  EXPECT_NE(first[23].find("press PG DN"), std::string::npos);

  // Six clauses a page: the thirtieth is on page 5, the final page.
  std::vector<std::string> last = screen(result.out, "screen 6: licence page 5");
  ASSERT_EQ(last.size(), 25u);
  EXPECT_NE(last[22].find("type 'YES' and press ENTER"), std::string::npos) << last[22];
  EXPECT_EQ(last[23].substr(0, last[23].find(']') + 1), "\u2502   Acceptance: [   ]");
  EXPECT_NE(last[14].find("Clause 30 of the terms."), std::string::npos) << last[14];
  // screen() returns no rows for a title that never appears, so an empty result shows there is no
  // sixth page.
  EXPECT_TRUE(screen(result.out, "screen 7: licence page 6").empty());
}

TEST_F(Preview, ShowsTheErrorBoxOfABundleThatWouldNotRun) {
  // The status is 1, yet the error box still reaches standard output: preview_command prints the
  // recorded screens before it refuses the bundle.
  Result result = preview("#!not a bundle at all");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("The file index table"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("would not run"), std::string::npos);
}


// The 50-column area of a printed screen where the dialogs stand.
Rows dialog_area(const std::vector<std::string>& rows) {
  Rows cut;
  // Only as many rows as COPY_COMPLETE has are cut, starting at DIALOG_TOP, and never past the
  // screen's last row.
  for (size_t row = DIALOG_TOP; row < DIALOG_TOP + COPY_COMPLETE.size() && row < rows.size(); ++row) {
    std::u32string wide;
    for (size_t i = 0; i < rows[row].size();) {
      char32_t code_point = 0;
      int length = 1;
      // Each row is decoded to code points, so that a multi-byte box glyph counts as one column.
      decode_utf8(rows[row], i, code_point, length);
      wide += code_point;
      i += static_cast<size_t>(length);
    }
    // Padding, or cutting, to exactly DIALOG_LEFT + 50 code points keeps the substr below in range
    // even for a short row.
    wide.resize(DIALOG_LEFT + 50, U' ');
    std::string narrow;
    for (char32_t c : wide.substr(DIALOG_LEFT, 50)) append_utf8(narrow, c);
    cut.push_back(narrow);
  }
  return cut;
}

// A licence of `count` one-row clauses, each its own paragraph.
std::string clauses(int count) {
  std::string terms;
  // clauses(16) yields three licence pages at six clauses a page (6 + 6 + 4), which the later
  // cases rely on.
  for (int i = 1; i <= count; ++i) terms += "Clause " + std::to_string(i) + " of the terms.\r\n\r\n";
  return terms;
}

std::vector<std::string> titles_of(const std::string& out) {
  std::vector<std::string> titles;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Whole heading lines are kept, dashes included, so the expected lists compare against the
    // exact printed text.
    if (line.rfind("--- ", 0) == 0) titles.push_back(line);
  }
  return titles;
}

TEST_F(Preview, ShowsEveryScreenOfARunInItsOrder) {
  spec.licence = clauses(16);
  spec.accept_word = "YES";
  spec.files = {{"README.TXT", std::string(1200, 'r')}, {"DATA.BIN", "2222"}};
  Result result = preview(build_bundle(spec));
  ASSERT_EQ(result.status, 0) << result.err;
  // The existing-files screen appears because the preview's target reports every name as present.
  // Sixteen clauses give licence pages 1 to 3.
  EXPECT_EQ(titles_of(result.out), (std::vector<std::string>{
                                       "--- screen 1: notice ---",
                                       "--- screen 2: licence page 1 ---",
                                       "--- screen 3: licence page 2 ---",
                                       "--- screen 4: licence page 3 ---",
                                       "--- screen 5: existing files ---",
                                       "--- screen 6: Copy Incomplete ---",
                                       "--- screen 7: Copying in Progress ---",
                                       "--- screen 8: Copy Complete ---",
                                   }));
  std::vector<std::string> last_page = screen(result.out, "screen 4: licence page 3");
  ASSERT_EQ(last_page.size(), 25u);
  EXPECT_EQ(last_page[23].substr(0, last_page[23].find(']') + 1), "\u2502   Acceptance: [   ]");

  std::vector<std::string> existing = screen(result.out, "screen 5: existing files");
  ASSERT_EQ(existing.size(), 25u);
  // Each row is 80 columns between its two border glyphs. For example, 2 blanks, the 39-character
  // sentence and 37 blanks make 78 columns inside the borders, and "  README.TXT" plus 66 blanks
  // also makes 78.
  EXPECT_EQ(existing[3], "\u2502  The following files exist on the drive:" + std::string(37, ' ') + "\u2502");
  EXPECT_EQ(existing[6], "\u2502  README.TXT" + std::string(66, ' ') + "\u2502");
  EXPECT_EQ(existing[7], "\u2502  DATA.BIN" + std::string(68, ' ') + "\u2502");

  // Each of the three dialogs is compared only within its 50-column area, against the expected
  // rows for that dialog.
  EXPECT_EQ(dialog_area(screen(result.out, "screen 6: Copy Incomplete")), COPY_INCOMPLETE);
  EXPECT_EQ(dialog_area(screen(result.out, "screen 7: Copying in Progress")), COPYING);
  EXPECT_EQ(dialog_area(screen(result.out, "screen 8: Copy Complete")), COPY_COMPLETE);
}

TEST_F(Preview, ABundleWithoutFilesGoesFromTheLicenceToTheEnd) {
  // With no files to carry, the run has no existing-files check and no copying dialogs.
  Result result = preview(BundleBuilder().licence("Terms").accept_word("OK").bytes());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(titles_of(result.out), (std::vector<std::string>{"--- screen 1: notice ---",
                                                             "--- screen 2: licence page 1 ---",
                                                             "--- screen 3: Copy Complete ---"}));
}

TEST_F(Preview, PrintsOneLicencePageWhenAsked) {
  spec.licence = clauses(16);
  write("SETUP.EXE", build_bundle(spec));
  Result all = run({"preview", path("SETUP.EXE")});
  Result second = run({"preview", "--page", "2", path("SETUP.EXE")});
  ASSERT_EQ(second.status, 0) << second.err;
  // A single page asked for is numbered as screen 1, yet its rows equal those of screen 3 in the
  // full run.
  EXPECT_EQ(titles_of(second.out), std::vector<std::string>{"--- screen 1: licence page 2 ---"});
  EXPECT_EQ(screen(second.out, "screen 1: licence page 2"), screen(all.out, "screen 3: licence page 2"));

  Result beyond = run({"preview", "--page=4", path("SETUP.EXE")});
  // Page 4 of a three-page licence is refused with status 1 and no output. "0" and "x" are usage
  // errors with status 2, because page_asked returns -1 for both.
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(beyond.err, "bundlet: " + path("SETUP.EXE") + ": the licence has 3 pages\n");
  EXPECT_EQ(run({"preview", "--page", "0", path("SETUP.EXE")}).status, 2);
  EXPECT_EQ(run({"preview", "--page", "x", path("SETUP.EXE")}).status, 2);
}

// The preview prints what the run says it shows: a dialog with another title
// and text is printed under that title, and answered by its kind.
TEST(PreviewRecord, FollowsADialogWhoseTextChanged) {
  // The lambda stands in for a run: the titles and texts of the screens come from what it passes
  // to message_dialog, not from any bundle.
  PreviewRecord record = record_preview("", [](Ui& ui) {
    int left = message_dialog(ui, ScreenKind::DIALOG_INCOMPLETE, "Setup Interrupted",
                              "Nothing was installed.", "ENTER leaves.", KEY_ENTER | KEY_ESCAPE,
                              ROLE_WARNING);
    message_dialog(ui, ScreenKind::DIALOG_COMPLETE, "Setup Finished", "All files are in place.",
                   "ENTER leaves.", KEY_ENTER, ROLE_NORMAL);
    return left == KEY_ENTER ? 1 : 0;
  });
  // whole_run() holds even though the lambda may return 1; it does not depend on that status.
  EXPECT_TRUE(record.whole_run());
  std::ostringstream out;
  print_screens(out, headed_screens(record, 0));
  EXPECT_EQ(titles_of(out.str()), (std::vector<std::string>{"--- screen 1: Setup Interrupted ---",
                                                            "--- screen 2: Setup Finished ---"}));
  EXPECT_NE(out.str().find("Nothing was installed."), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("All files are in place."), std::string::npos);
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

TEST_F(Preview, HtmlShowsTheSameScreensInTheirColours) {
  spec.accept_word = "YES";
  spec.files.push_back({"BIG.BIN", std::string(5000, 'b')});
  write("SETUP.EXE", build_bundle(spec));
  // The text run gives a reference for the final heading below; the HTML run then writes to a
  // separate file.
  Result text = run({"preview", path("SETUP.EXE")});
  ASSERT_EQ(text.status, 0) << text.err;
  Result written = run({"preview", "--html", path("SETUP.html"), path("SETUP.EXE")});
  ASSERT_EQ(written.status, 0) << written.err;
  std::vector<HtmlPage> pages = read_preview_html(read("SETUP.html"));
  // With more than one screen, the summary line uses the plural "screens".
  EXPECT_EQ(written.out, path("SETUP.html") + ": " + std::to_string(pages.size()) + " screens\n");

  // The screens of the run, in its order, cell for cell: glyph and colours.
  PreviewRecord record = record_bundle_preview(path("SETUP.EXE"), {files, whole});
  std::vector<HtmlScreen> screens = headed_screens(record, 0);
  ASSERT_EQ(pages.size(), screens.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].heading, screens[i].heading);
    // html_mismatch returns an empty string when every cell matches in glyph and colours.
    EXPECT_EQ(html_mismatch(pages[i], *screens[i].page), "");
  }
  // The last HTML heading also occurs in the text output, so both forms end on the same screen.
  EXPECT_NE(text.out.find("--- " + pages.back().heading + " ---\n"), std::string::npos);

  // The colours of the run's colour table: white on blue, the field blue on
  // grey, the warning white on brown.
  ASSERT_EQ(pages[0].heading, "screen 1: notice");
  EXPECT_EQ(pages[0].cell(0, 0).colours, "#ffffff on #0000aa");
  ASSERT_EQ(pages[1].heading, "screen 2: licence page 1");
  EXPECT_EQ(pages[1].cell(23, 17).colours, "#0000aa on #aaaaaa");
  ASSERT_EQ(pages[2].heading, "screen 3: existing files");
  EXPECT_EQ(pages[2].cell(1, 40).colours, "#ffffff on #aa5500");
}

}  // namespace
}  // namespace bundlet
