/*
 * Drives the error box and the message dialogs on a headless terminal whose screen starts filled
 * with '.' in 0x1F. Each test checks the box area against expected screens, the cells left
 * untouched, the box attribute, the keys read and the order of beeps, clears and writes. Pages
 * captured at each key read show the box as it stood while waiting, and the final screen shows
 * what was left after. FailingAllocations drives the composition failures that end in the reduced
 * box.
 */
#include "screen/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/format.h"
#include "screen/error_box.h"
#include "screen/key_loop.h"
#include "testing/expected_screens.h"
#include "testing/headless_terminal.h"
#include "text/cp437.h"
#include "text/heap.h"
#include "text/messages.h"

namespace bundlet {
namespace {

// True when every cell outside the area holds `character` in `attribute`.
bool outside_is(const TextPage& page, int top, int left, int bottom, int right, char character,
                uint8_t attribute) {
  // With an empty area such as 0,0,-1,-1 no cell is skipped, so the whole screen is checked.
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      if (row >= top && row <= bottom && column >= left && column <= right) continue;
      if (page.character(row, column) != static_cast<uint8_t>(character) ||
          page.attribute(row, column) != attribute) {
        return false;
      }
    }
  }
  return true;
}

// This is true when every cell of the area, edges included, has `attribute`; characters are not
// checked.
bool area_in(const TextPage& page, int top, int left, int bottom, int right, uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (page.attribute(row, column) != attribute) return false;
    }
  }
  return true;
}

struct DialogTest : ::testing::Test {
  // Cells the code leaves alone keep '.' in 0x1F, unlike a cleared screen's ' ' in 0x07.
  void SetUp() override { terminal.screen.fill('.', 0x1F); }
  const TextPage& page_at_read(size_t index = 0) const { return terminal.pages_at_read.at(index); }
  // The calls up to the first write to the screen.
  std::vector<std::string> calls_before_first_put() const {
    auto put = std::find(terminal.calls.begin(), terminal.calls.end(), "put");
    return std::vector<std::string>(terminal.calls.begin(), put);
  }

  HeadlessTerminal terminal;
  Ui ui{terminal};
};

TEST_F(DialogTest, ErrorBoxShowsTheMessageThenWaitsForEnterAndClears) {
  terminal.enter();
  ui.error_box(MSG_MEMORY);
  // The box spans rows 4 to 17 and columns 14 to 63, which is 14 rows by 50 columns from row 4,
  // column 14.
  EXPECT_EQ(area(page_at_read(), 4, 14, 17, 63), MEMORY_ERROR_BOX);
  EXPECT_TRUE(area_in(page_at_read(), 4, 14, 17, 63, 0x4F));
  EXPECT_TRUE(outside_is(page_at_read(), 4, 14, 17, 63, '.', 0x1F));
  // Both tones sound before the box is on screen.
  EXPECT_EQ(calls_before_first_put(), (std::vector<std::string>{"beep", "beep"}));
  EXPECT_EQ(terminal.beeps, 2);
  EXPECT_EQ(terminal.clears, 1);
  EXPECT_EQ(terminal.last_clear_role, ROLE_PLAIN);
  // Afterwards the whole screen is cleared; the empty area makes outside_is check every cell.
  EXPECT_TRUE(outside_is(terminal.screen, 0, 0, -1, -1, ' ', 0x07));
}

TEST_F(DialogTest, ErrorBoxWaitsForEnterAlone) {
  // ESC, PgUp, PgDn, F3 and a letter are all read and ignored, so the wait ends on the sixth key.
  terminal.escape().pg_up().pg_dn().f3().type("x").enter();
  error_box(ui, MSG_WRITE);
  EXPECT_EQ(terminal.keys_read, 6);
}

TEST_F(DialogTest, ErrorBoxInTheMonochromeClass) {
  terminal.colour = 0;
  terminal.enter();
  error_box(ui, MSG_MEMORY);
  EXPECT_TRUE(area_in(page_at_read(), 4, 14, 17, 63, 0x70));
}

TEST(ErrorText, ClosingSentenceOnlyWhenItFits) {
  struct Case {
    int length;  // of the message
    int expected;
  };
  // CLOSING_SENTENCE has 35 characters and the text at most 255. At 220, 220 + 35 = 255 still
  // fits; at 221, 221 + 35 = 256 does not, so the message stands alone. At 256 the message itself
  // is dropped, leaving 35.
  const Case cases[] = {{0, 35}, {57, 92}, {220, 255}, {221, 221}, {255, 255}, {256, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string message(c.length, 'm');
    char text[ERROR_TEXT_SIZE];
    assemble_error_text(message.c_str(), text);
    std::string assembled(text);
    EXPECT_EQ(assembled.size(), static_cast<size_t>(c.expected));
    if (c.expected != c.length) {
      EXPECT_EQ(assembled.substr(assembled.size() - 35), CLOSING_SENTENCE);
    }
  }
  char text[ERROR_TEXT_SIZE];
  assemble_error_text(MSG_MEMORY, text);
  EXPECT_STREQ(text,
               "An error was encountered while trying to allocate memory.  The copy program "
               "cannot continue.");
}

TEST_F(DialogTest, ATooLongMessageLeavesOnlyTheClosingSentence) {
  // 300 characters are over 255, so only the closing sentence is shown, flowed in the 28 columns
  // from screen column 31.
  std::string message(300, 'x');
  terminal.enter();
  error_box(ui, message.c_str());
  std::vector<std::string> rows = area(page_at_read(), 7, 31, 10, 58);
  EXPECT_EQ(rows[0], "The copy program cannot     ");
  EXPECT_EQ(rows[1], "continue.                   ");
  EXPECT_EQ(rows[2], std::string(28, ' '));
}

// Program names of every shape, shortened as the run shows them: each
// message that names the program stays whole, its closing sentence too.
TEST(ErrorBoxTest, AMessageNamingALongProgramStaysWhole) {
  for (const char* message : {MSG_OPEN, MSG_READ}) {
    for (int word = 1; word <= 41; ++word) {
      std::string name;
      while (name.size() < 120) name += std::string(word, 'n') + (word % 3 ? " " : ".");
      HeadlessTerminal terminal;
      Ui ui{terminal};
      terminal.enter();
      report_filled(ui, message, shown_program_name(name).c_str());
      std::string text;
      for (const std::string& row : area(terminal.pages_at_read.at(0), 7, 31, 13, 58)) text += row;
      EXPECT_NE(text.find("...'"), std::string::npos) << word;
      EXPECT_NE(text.find("continue."), std::string::npos) << message << " " << word << "\n" << text;
    }
  }
}

TEST_F(DialogTest, AMessageOver220CharactersIsCutByTheTextArea) {
  std::string message;
  while (message.size() < 240) message += "word ";
  message.resize(240);
  terminal.enter();
  error_box(ui, message.c_str());
  std::vector<std::string> rows = area(page_at_read(), 7, 31, 13, 58);
  // Five words fill each 28-column row, so the seven rows show 35 of the 48 words and the rest is
  // cut.
  for (const std::string& row : rows) EXPECT_EQ(row, "word word word word word    ");
  // Row 14 is box row 10, the rule under the text, which still begins with one ─, three bytes in
  // the row text.
  EXPECT_EQ(area(page_at_read(), 14, 15, 14, 62)[0].substr(0, 3), "─");
}

TEST_F(DialogTest, ShowCopyingClearsShowsAndReturnsAtOnce) {
  show_copying(ui);
  // With no key to wait for, the box is checked on the final screen, in rows 3 to 17 and columns
  // 16 to 65.
  EXPECT_EQ(area(terminal.screen, 3, 16, 17, 65), COPYING);
  EXPECT_TRUE(area_in(terminal.screen, 3, 16, 17, 65, 0x1F));
  EXPECT_TRUE(outside_is(terminal.screen, 3, 16, 17, 65, ' ', 0x07));
  EXPECT_EQ(terminal.keys_read, 0);
  EXPECT_EQ(terminal.calls.front(), "clear");
  EXPECT_EQ(terminal.calls.back(), "present");
  EXPECT_EQ(terminal.beeps, 0);
}

TEST_F(DialogTest, ConfirmIncompleteAnsweredWithEscLeavesTheDialogOverTheScreen) {
  // PgDn, PgUp and F3 mean nothing in plain mode, so ESC is the fourth key read and ends the wait.
  terminal.pg_dn().pg_up().f3().escape();
  EXPECT_EQ(confirm_incomplete(ui), KEY_ESCAPE);
  EXPECT_EQ(terminal.keys_read, 4);
  EXPECT_EQ(area(terminal.screen, 3, 16, 17, 65), COPY_INCOMPLETE);
  EXPECT_TRUE(area_in(terminal.screen, 3, 16, 17, 65, 0x6F));
  EXPECT_TRUE(outside_is(terminal.screen, 3, 16, 17, 65, '.', 0x1F));
  EXPECT_EQ(calls_before_first_put(), std::vector<std::string>{"beep"});
  EXPECT_EQ(terminal.clears, 0);
}

TEST_F(DialogTest, ConfirmIncompleteAnsweredWithEnterClearsTheScreen) {
  terminal.enter();
  EXPECT_EQ(confirm_incomplete(ui), KEY_ENTER);
  EXPECT_EQ(area(page_at_read(), 3, 16, 17, 65), COPY_INCOMPLETE);
  EXPECT_EQ(terminal.clears, 1);
  EXPECT_EQ(terminal.last_clear_role, ROLE_PLAIN);
  EXPECT_TRUE(outside_is(terminal.screen, 0, 0, -1, -1, ' ', 0x07));
}

TEST_F(DialogTest, ShowCopyCompleteWaitsForEnterBetweenTwoClears) {
  // ESC is read and ignored, since this dialog waits for ENTER alone.
  terminal.escape().enter();
  show_copy_complete(ui);
  EXPECT_EQ(area(page_at_read(), 3, 16, 17, 65), COPY_COMPLETE);
  EXPECT_TRUE(outside_is(page_at_read(), 3, 16, 17, 65, ' ', 0x07));
  EXPECT_EQ(calls_before_first_put(), (std::vector<std::string>{"clear", "beep"}));
  EXPECT_EQ(terminal.keys_read, 2);
  EXPECT_EQ(terminal.clears, 2);
}

// Out of memory: the dialog cannot be composed, nor can the error box that
// reports it; the memory message is shown once in the reduced box.
TEST_F(DialogTest, ADialogThatCannotBeComposedCountsAsEsc) {
  terminal.enter();
  // With no allocation allowed the dialog cannot be composed, and the reduced box is what waits at
  // the one key read.
  FailingAllocations failing(0);
  EXPECT_EQ(confirm_incomplete(ui), KEY_ESCAPE);
  EXPECT_EQ(area(page_at_read(), 4, 14, 17, 63), REDUCED_MEMORY_BOX);
  EXPECT_EQ(terminal.keys_read, 1);
}

TEST_F(DialogTest, AnErrorBoxThatCannotBeComposedShowsTheReducedBoxOnce) {
  // Rows failing from the first, from the sixth, at the last; then the copy
  // of the title failing after all rows were made.
  for (int successes : {0, 5, 13, 14}) {
    SCOPED_TRACE(successes);
    HeadlessTerminal screen;
    Ui box_ui(screen);
    screen.screen.fill('.', 0x1F);
    screen.enter();
    FailingAllocations failing(successes);
    error_box(box_ui, MSG_INDEX);
    failing.end();
    ASSERT_EQ(screen.keys_read, 1);
    EXPECT_EQ(area(screen.pages_at_read[0], 4, 14, 17, 63), REDUCED_MEMORY_BOX);
    EXPECT_TRUE(area_in(screen.pages_at_read[0], 4, 14, 17, 63, 0x4F));
    EXPECT_TRUE(outside_is(screen.pages_at_read[0], 4, 14, 17, 63, '.', 0x1F));
    // Two beeps and one clear show that the reduced box alone was shown, never the full one after
    // it.
    EXPECT_EQ(screen.beeps, 2);
    EXPECT_EQ(screen.clears, 1);
    // The depth and the flag are back at rest, so the next error box composes normally.
    EXPECT_EQ(box_ui.error_depth, 0);
    EXPECT_FALSE(box_ui.error_reduced);
  }
}

TEST_F(DialogTest, TheErrorBoxWorksAgainOnceMemoryIsBack) {
  // Two ENTERs are queued: one for the reduced box, and one for the full box that follows once
  // allocation succeeds again.
  terminal.enter().enter();
  FailingAllocations failing(0);
  error_box(ui, MSG_MEMORY);
  failing.end();
  error_box(ui, MSG_MEMORY);
  EXPECT_EQ(area(page_at_read(1), 4, 14, 17, 63), MEMORY_ERROR_BOX);
}

}  // namespace
}  // namespace bundlet
