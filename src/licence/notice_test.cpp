#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "licence/licence.h"
#include "testing/headless_terminal.h"

namespace bundlet {
namespace {

// Allocates one byte more than the string's length so the NUL is copied too, since LicenceTexts
// holds NUL-terminated texts.
Text make_text(const char* text) {
  Text result = allocate_text(std::strlen(text) + 1);
  std::strcpy(result.get(), text);
  return result;
}

// Runs the notice over the given texts, left with ENTER, and returns the
// page as the user saw it while the notice waited.
struct NoticeRun {
  HeadlessTerminal terminal;
  Ui ui{terminal};
  LicenceTexts texts;
  RowBuffer buffer;
  int result = -1;

  // ENTER is queued before the call because show_notice ends by waiting in key_loop; without a
  // queued key the notice would never return.
  NoticeRun(const char* name, const char* description, const char* copyright) {
    texts.description = make_text(description);
    texts.copyright = make_text(copyright);
    terminal.enter();
    result = show_notice(ui, name, texts, buffer);
  }
  // Entry 0 of pages_at_read is the page captured at the first key read, that is, the screen the
  // notice waited on; at() throws if no key was ever read.
  std::string row(int r) const { return terminal.pages_at_read.at(0).row_text(r); }
  std::string screen() const { return terminal.pages_at_read.at(0).text(); }
};

TEST(NoticeTest, DrawsTitleTextsNoticeAndPromptMovedUpUnderShortCopyright) {
  NoticeRun run("SETUP.EXE", "Bundlet demo package\r\nVersion 1.0",
                "Copyright (c) 2024 Vantor\r\nAll rights reserved.");
  EXPECT_EQ(run.result, 1);
  // The title is the name before its "."; the notice names the whole file.
  // Row 10 is the first blank copyright row, so the notice begins on row 12.
  EXPECT_EQ(run.screen(),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                                                                              │\n"
            "│ ╔═════════════════════════════════ SETUP ══════════════════════════════════╗ │\n"
            "│ ║  Bundlet demo package                                                    ║ │\n"
            "│ ║  Version 1.0                                                             ║ │\n"
            "│ ║                                                                          ║ │\n"
            "│ ╚══════════════════════════════════════════════════════════════════════════╝ │\n"
            "│                                                                              │\n"
            "│    Copyright (c) 2024 Vantor                                                 │\n"
            "│    All rights reserved.                                                      │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│    You are authorized by Vantor to copy and distribute 'SETUP.EXE' only.     │\n"
            "│    The files created by 'SETUP.EXE' may be subject to preexisting license    │\n"
            "│    agreements which continue to apply.  You must also reproduce and          │\n"
            "│    include the copyright notice on any copy, modification or portion         │\n"
            "│    merged into another program.                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│                           Press ENTER to continue                            │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
  // Drawn in the normal role; the rows are released once shown.
  EXPECT_EQ(run.terminal.page().attribute(12, 5), run.ui.attribute(ROLE_NORMAL));
  // show_notice frees the buffer after showing it, so every row reference is left null.
  for (const Text& row : run.buffer.rows) EXPECT_EQ(row, nullptr);
}

TEST(NoticeTest, NoticeStartsWhereTheCopyrightLeavesRoom) {
  const char* first_line = "│    You are authorized by Vantor to copy and distribute 'A.B' only.";
  struct Case {
    const char* copyright;
    int notice_row;
  };
  const Case cases[] = {
      {"", 10},                              // row 8 blank
      {"one", 11},                           // row 9 blank
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6", 15},    // no blank row: stays on 15
      {"1\r\n2\r\n\r\n4", 12},               // the first blank row counts
  };
  for (const Case& c : cases) {
    NoticeRun run("A.B", "", c.copyright);
    // Each row from 7 to 21 is scanned, so the notice's first line must begin on exactly the
    // expected row and on no other.
    for (int r = 7; r <= 21; ++r) {
      bool notice_here = run.row(r).rfind(first_line, 0) == 0;
      EXPECT_EQ(notice_here, r == c.notice_row) << "copyright '" << c.copyright << "' row " << r;
    }
  }
}

TEST(NoticeTest, LaterCopyrightRowsAreOverdrawnByTheMovedNotice) {
  NoticeRun run("A.B", "", "1\r\n2\r\n\r\n4\r\n5");
  EXPECT_EQ(run.row(11).rfind("│    4 ", 0), 0u);
  EXPECT_EQ(run.row(12).rfind("│    You are authorized by", 0), 0u);
  EXPECT_EQ(run.row(13).rfind("│    files created by", 0), 0u);
}

TEST(NoticeTest, TitleTakesTheNameBeforeItsFirstDot) {
  NoticeRun plain("INSTALL", "", "");
  EXPECT_EQ(plain.row(2),
            "│ ╔════════════════════════════════ INSTALL ═════════════════════════════════╗ │");
  NoticeRun dotted("a.b.c", "", "");
  EXPECT_EQ(dotted.row(2),
            "│ ╔═══════════════════════════════════ a ════════════════════════════════════╗ │");
  EXPECT_NE(dotted.row(10).find("distribute 'a.b.c' only."), std::string::npos);
}

// The title name is the 100 n's before ".run", cut to MAX_TITLE - 2 = 70 bytes: 67 n's and "...".
// With its two blanks it spans 72 columns, 3 to 74, leaving frame characters before the corner at
// 77.
TEST(NoticeTest, LongNameIsCutSoTheTitleFitsItsFrame) {
  std::string name(100, 'n');
  NoticeRun run((name + ".run").c_str(), "", "");
  // 70 bytes of name between two blanks, the last three "...": columns 3 to
  // 74, the corners kept.
  EXPECT_EQ(run.row(2), "│ ╔ " + std::string(67, 'n') + "... ══╗ │");
}

// Names of every shape (one long word, words that just miss the row ends,
// dots), long enough to be shortened: the notice's last sentence stays whole
// under the tallest copyright.
TEST(NoticeTest, ALongNameLeavesEverySentenceOfTheNoticeWhole) {
  const char* copyright = "1\r\n2\r\n3\r\n4\r\n5\r\n6";
  for (int word = 1; word <= 41; ++word) {
    std::string name;
    while (name.size() < 120) name += std::string(word, 'n') + (word % 3 ? " " : ".");
    NoticeRun run(name.c_str(), "d", copyright);
    std::string notice;
    for (int r = 15; r <= 21; ++r) notice += run.row(r);
    EXPECT_NE(notice.find("another program."), std::string::npos) << word << "\n" << run.screen();
    EXPECT_NE(notice.find("...'"), std::string::npos) << word;
  }
}

// ESC, F3, PG DN, PG UP and "x" all arrive before ENTER and are passed over without a beep. The
// texts stay null, and or_empty shows them as empty.
TEST(NoticeTest, OnlyEnterLeaves) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  LicenceTexts texts;
  RowBuffer buffer;
  terminal.escape().f3().pg_dn().pg_up().type("x").enter();
  EXPECT_EQ(show_notice(ui, "SETUP.EXE", texts, buffer), 1);
  EXPECT_EQ(terminal.keys_left(), 0u);
  EXPECT_EQ(terminal.beeps, 0);
}

}  // namespace
}  // namespace bundlet
