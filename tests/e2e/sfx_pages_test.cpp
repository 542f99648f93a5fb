// The licence pages at a real terminal are the pages the pager composes:
// the library runs the same licence and keys over a headless terminal, and
// every screen it waits on must stand on the terminal, all 25 rows, when the
// real program waits on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "install_steps.h"

namespace bundlet::e2e {
namespace {

// A word of `units` numbered pieces ("w0001w0002..."), longer than a row,
// with no two rows alike.
std::string long_word(int units) {
  std::string word;
  char piece[8];
  for (int i = 1; i <= units; ++i) {
    std::snprintf(piece, sizeof piece, "w%04d", i);
    word += piece;
  }
  return word;
}

// Every way a licence can break its lines, glyphs of code page 437, and a
// word that runs over several pages.
std::string mixed_licence() {
  return "Terms of use\r\n\r\n"
         "1. Grant.  The licensee may install the software\r\non any number of machines "
         "owned by the licensee.\r\n\r\n"
         "2. Lone line feeds\njoin lines too,\nand two of them\n\nend a paragraph.\n\n\n"
         "3. Forced rows:^first^second^^after an empty row.  A lone\rCR joins words.\r\n\r\n"
         "4. Glyphs: caf\x82, \x84rger, Stra\xE1" "e, \x9C" "5, 100\xF8.\r\n\r\n"
         "5. The long word: " +
         long_word(500) +
         " ends here.\r\n\r\n"
         "6. Closing words of the licence, after the long word, on the final page.\r\n";
}

// Short rows that fill page 0, then one long row for each row of the next
// reading page: the text ends with that page, and the final page is empty.
std::string exact_fit_licence() {
  std::string body;
  for (int i = 1; i <= 13; ++i) body += "a^";
  for (int i = 1; i <= 12; ++i) {
    if (i > 1) body += "^";
    body += "Row " + std::to_string(i) + std::string(50, '.');
  }
  return body;
}

// More rows than 50 pages hold: page 49 is the final page.
std::string numbered_rows(int count) {
  std::string body;
  char row[8];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(row, sizeof row, "L%03d", i);
    if (i > 1) body += "^";
    body += row;
  }
  return body;
}

struct PagesCase {
  const char* name;
  std::string licence;
  std::string word;
  std::string typed;  // typed on the final page, then ENTER; empty: F3, ENTER
  int last_page;      // as the library counts it
};

void PrintTo(const PagesCase& c, std::ostream* out) { *out << c.name; }

class SfxPages : public testing::TestWithParam<PagesCase> {};

TEST_P(SfxPages, EveryScreenOfThePagerStandsOnTheTerminalAsComposed) {
  const PagesCase& c = GetParam();
  BundleSpec spec = demo_bundle({});
  spec.licence = c.licence;
  spec.accept_word = c.word;
  int last = last_page_of(spec.licence, c.word);
  ASSERT_EQ(last, c.last_page);

  PagerScript script;
  script.page_downs = last;
  script.typed = c.typed;
  script.enter = !c.typed.empty();
  script.decline = c.typed.empty();
  int result = -1;
  std::vector<Rows> screens = pager_screens(spec.licence, c.word, script, &result);
  ASSERT_EQ(result, c.typed.empty() ? 0 : 1);
  ASSERT_EQ(screens.size(), static_cast<size_t>(last) + 1 + (c.typed.empty() ? 1 : c.typed.size()));
  for (int page = 1; page <= last; ++page) {
    // Each page must be told from the one before, or a key could be sent too early.
    ASSERT_NE(screens[page], screens[page - 1]) << "pages " << page - 1 << " and " << page;
  }

  InstallRun run(spec);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pass_notice());
  for (int page = 0; page < last; ++page) {
    ASSERT_TRUE(run.shows_screen(screens[page])) << "page " << page;
    run.press(Key::PG_DN);
  }
  ASSERT_TRUE(run.shows_screen(screens[last])) << "the final page, " << last;
  if (c.typed.empty()) {
    run.press(Key::F3);
    ASSERT_TRUE(run.shows_screen(screens[last + 1])) << "the dialog over the final page";
  } else {
    for (size_t k = 1; k <= c.typed.size(); ++k) {
      run.type(c.typed.substr(k - 1, 1));
      ASSERT_TRUE(run.shows_screen(screens[last + k])) << "after " << k << " characters";
    }
    run.press(Key::ENTER);
    ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  }
  // Declined or copied (nothing to copy), the status is 1.
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
}

INSTANTIATE_TEST_SUITE_P(
    Licences, SfxPages,
    testing::Values(PagesCase{"MixedBreaksGlyphsAndALongWord", mixed_licence(), "AGREE", "aGrEe", 4},
                    PagesCase{"OnePageDeclined", "Short terms.\r\nNothing more.", "AGREE", "", 0},
                    PagesCase{"TextEndsOnAReadingPage", exact_fit_licence(), "IACCEPTEVERYTERM",
                              "IACCEPTEVERYTERM", 2},
                    PagesCase{"NoLicenceText", "", "YES", "yes", 0},
                    PagesCase{"FiftyPagesAtMost", numbered_rows(700), "OK", "", 49}),
    [](const testing::TestParamInfo<PagesCase>& param) { return std::string(param.param.name); });

// A terminal that takes no more output while its keyboard still works (its
// writes fail with EIO) has gone: the next page the run sends ends it as a
// hang-up would, with 129, the keyboard's terminal given back its modes.
TEST(SfxPagesUnseen, ATerminalWhoseWritesFailEndsTheRunAsAHangUp) {
  InstallRun run(demo_bundle({}));
  PtyOptions options;
  options.output_apart = true;
  ASSERT_TRUE(run.start(options));
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.shows_page(0));
  run.session.cut_output();
  run.press(Key::PG_DN);
  ExitStatus status = run.session.wait_exit(10);
  EXPECT_EQ(status, ExitStatus::code_of(129)) << status;
  EXPECT_TRUE(run.session.terminal_in_line_mode());
}

}  // namespace
}  // namespace bundlet::e2e
