/*
 * Tests panels.cpp by composing small panel tables into a RowBuffer and comparing the present
 * rows, converted from code page 437 to UTF-8, with expected text. RecordingUi stands in for the
 * error box, so memory failures forced by FailingAllocations can be checked by their message. The
 * cases cover the error-box layout, centring, frame drawing and shrinking, clipping at the
 * buffer's edges, recomposing into a used buffer, and writing rows to the terminal in a role's
 * attribute.
 */
#include "screen/panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/expected_screens.h"
#include "testing/headless_terminal.h"
#include "text/cp437.h"
#include "text/heap.h"
#include "text/messages.h"

namespace bundlet {
namespace {

// A Ui whose error box only records the messages.
struct RecordingUi : Ui {
  explicit RecordingUi(Terminal& screen_terminal) : Ui(screen_terminal) {}
  // Records the message instead of drawing a box, so the terminal screen is left untouched.
  void error_box(const char* message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

// The present rows as UTF-8 of their glyphs.
std::vector<std::string> rows_text(const RowBuffer& buffer) {
  std::vector<std::string> rows;
  for (const Text& row : buffer.rows) {
    // Absent rows are skipped, so the vector's size counts only the present rows.
    if (row) rows.push_back(cp437_to_utf8(row.get()));
  }
  return rows;
}

struct PanelsTest : ::testing::Test {
  HeadlessTerminal terminal;
  RecordingUi ui{terminal};
  RowBuffer buffer;
};

TEST_F(PanelsTest, ComposesTheErrorBoxTable) {
  const char* text =
      "An error was encountered while trying to allocate memory.  The copy program cannot "
      "continue.";
  const PanelSpec table[] = {
      {0, 0, 13, 49, FRAME_SINGLE, nullptr, 0, TEXT_PLACE, nullptr},
      {1, 1, 1, 44, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "Error"},
      {2, 1, 2, 48, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
      {3, 3, 7, 13, FRAME_DOUBLE, nullptr, 0, TEXT_PLACE, nullptr},
      {5, 3, 5, 13, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "!"},
      {3, 17, 9, 44, FRAME_NONE, nullptr, 0, TEXT_FLOW, text},
      {10, 1, 10, 48, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
      {11, 3, 13, 44, FRAME_NONE, nullptr, 0, TEXT_FLOW, "Press ENTER to exit this program."},
  };
  ASSERT_EQ(compose_panels(ui, table, 8, buffer), 1);
  EXPECT_EQ(rows_text(buffer), MEMORY_ERROR_BOX);
  // The width is taken from panel 0: 49 - 0 + 1.
  EXPECT_EQ(buffer.width, 50);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PanelsTest, CentresWithTheSpareColumnOnTheRight) {
  struct Case {
    const char* text;
    int bottom;
    std::vector<std::string> rows;
  };
  // The box is columns 1..10; for example, "abcd" gets (10 - 4) / 2 = 3, starting at column 4, and
  // "ab\ncd" counts as 5 bytes, giving 2 and column 3.
  const Case cases[] = {
      {"abc", 0, {"|   abc    |"}},
      {"abcd", 0, {"|   abcd   |"}},
      {"abcdefghij", 0, {"|abcdefghij|"}},
      // One byte longer than the box: from the left column, wrapping into
      // the next row of the box, or cut when there is none.
      {"abcdefghijk", 1, {"|abcdefghij|", "|k         |"}},
      {"abcdefghijk", 0, {"|abcdefghij|"}},
      // Centred on the length of the whole text, line breaks included.
      {"ab\ncd", 1, {"|  ab      |", "|  cd      |"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PanelSpec table[] = {
        {0, 0, 1, 11, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr},
        {0, 1, static_cast<uint8_t>(c.bottom), 10, FRAME_NONE, nullptr, 0, TEXT_CENTRED, c.text},
    };
    ASSERT_EQ(compose_panels(ui, table, 2, buffer), 1);
    // Columns 0 and 11 lie outside the box and stay blank, so the bars are put there to show the
    // box's edges.
    for (int row = 0; row < 2; ++row) {
      buffer.rows[row][0] = '|';
      buffer.rows[row][11] = '|';
    }
    std::vector<std::string> rows = rows_text(buffer);
    // Only the rows that the case states are compared.
    rows.resize(c.rows.size());
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(PanelsTest, CentresTheTitleOnTheFrame) {
  // The notice: a 7-byte title on a double frame from column 2 to 77, and
  // its 23-byte prompt centred in columns 1 to 78.
  const PanelSpec table[] = {
      {0, 0, 24, 79, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr},
      {2, 2, 22, 77, FRAME_DOUBLE, " SETUP ", 0, TEXT_NONE, nullptr},
      {23, 1, 23, 78, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "Press ENTER to continue"},
  };
  ASSERT_EQ(compose_panels(ui, table, 3, buffer), 1);
  std::string top(buffer.rows[2].get());
  // The title starts at 2 + (77 - 2 - 7) / 2 = 36 and fills 36..42, between double lines at 35 and
  // 43.
  EXPECT_EQ(top.substr(36, 7), " SETUP ");
  EXPECT_EQ(top[35], '\xCD');
  EXPECT_EQ(top[43], '\xCD');
  // The title goes on after the copy onto the bottom line.
  EXPECT_EQ(std::string(buffer.rows[22].get()).substr(36, 7), std::string(7, '\xCD'));
  // The prompt's offset is (78 - 23 - 1 + 1) / 2 = 27, so it starts at column 28 with a blank at
  // 27.
  EXPECT_EQ(std::string(buffer.rows[23].get()).substr(28, 23), "Press ENTER to continue");
  EXPECT_EQ(buffer.rows[23][27], ' ');
}

// Each drawing style shrinks 1,2,4,17 to 2,5,3,14: one row and three columns on each side.
TEST_F(PanelsTest, ShrinksTheBoxToItsInnerArea) {
  const PanelSpec table[] = {{0, 0, 5, 19, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr}};
  ASSERT_EQ(compose_panels(ui, table, 1, buffer), 1);
  for (int style : {FRAME_SINGLE, FRAME_DOUBLE, FRAME_RULE}) {
    int top = 1, left = 2, bottom = 4, right = 17;
    draw_frame(top, left, bottom, right, nullptr, style, buffer);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(bottom, 3);
    EXPECT_EQ(right, 14);
  }
  int top = 1, left = 2, bottom = 4, right = 17;
  draw_frame(top, left, bottom, right, "title", FRAME_NONE, buffer);
  // FRAME_NONE leaves the box unchanged even when a title is given.
  EXPECT_EQ(top + left + bottom + right, 1 + 2 + 4 + 17);
}

TEST_F(PanelsTest, DrawsFramesRulesAndTwoRowFrames) {
  const PanelSpec table[] = {
      {0, 0, 5, 11, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr},
      {0, 0, 1, 5, FRAME_SINGLE, nullptr, 0, TEXT_NONE, nullptr},
      {0, 6, 2, 11, FRAME_DOUBLE, nullptr, 0, TEXT_NONE, nullptr},
      {3, 0, 3, 11, FRAME_RULE, "gone", 0, TEXT_NONE, nullptr},
      {4, 0, 5, 5, 7, nullptr, 0, TEXT_NONE, nullptr},  // an unknown style draws double
  };
  ASSERT_EQ(compose_panels(ui, table, 5, buffer), 1);
  // Row 2 receives the single frame's top from row 0 through the double frame's bottom-row copy;
  // the rule's title "gone" is never drawn, because only boxed frames take titles.
  const std::vector<std::string> expected = {
      "┌────┐╔════╗",
      "└────┘║    ║",
      "┌────┐╚════╝",  // the double frame's top row, copied whole
      "────────────",
      "╔════╗      ",
      "╚════╝      ",
  };
  EXPECT_EQ(rows_text(buffer), expected);
}

// The frame on rows 1..3 copies row 1 over row 3, so "overwritten row" is lost and "ab" shows
// twice; the title starts at 4 + (12 - 4 - 1) / 2 = 7.
TEST_F(PanelsTest, FrameRepeatsItsWholeTopRowOnItsBottomRow) {
  const PanelSpec table[] = {
      {0, 0, 4, 15, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr},
      {1, 0, 1, 15, FRAME_NONE, nullptr, 0, TEXT_PLACE, "ab"},
      {3, 0, 3, 15, FRAME_NONE, nullptr, 0, TEXT_PLACE, "overwritten row"},
      {1, 4, 3, 12, FRAME_SINGLE, "T", 0, TEXT_NONE, nullptr},
  };
  ASSERT_EQ(compose_panels(ui, table, 4, buffer), 1);
  const std::vector<std::string> expected = {
      "                ",
      "ab  ┌──T────┐   ",
      "    │       │   ",
      "ab  └───────┘   ",
      "                ",
  };
  EXPECT_EQ(rows_text(buffer), expected);
}

TEST_F(PanelsTest, ClipsTitlesAndTextsToTheBuffer) {
  const PanelSpec table[] = {
      {0, 0, 2, 9, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr},
      // A title longer than its frame and a frame past the buffer's edges.
      {0, 2, 30, 7, FRAME_SINGLE, "a long title", 0, TEXT_NONE, nullptr},
      {1, 6, 40, 200, FRAME_DOUBLE, nullptr, 0, TEXT_FLOW, "flowed text past the edge"},
      // A list line whose panel reaches far below the buffer's rows.
      {2, 0, 34, 73, FRAME_NONE, nullptr, 0, TEXT_PLACE, "list line"},
  };
  ASSERT_EQ(compose_panels(ui, table, 4, buffer), 1);
  // The title covers columns -1..10, so its cells replace the corners on row 0. The double frame
  // overwrites the single bar at column 7, and its flowed text begins at column 9, where only "f"
  // fits. Row 2 is then overwritten by the list line.
  const std::vector<std::string> expected = {
      " long titl",  // starts left of the frame, at column -1
      "  │   ╔═══",
      "list linef",
  };
  EXPECT_EQ(rows_text(buffer), expected);
  // No slot past the area's three rows is ever allocated, so panels reaching row 40 write nothing
  // there.
  for (int row = 3; row < ROW_SLOTS; ++row) EXPECT_FALSE(buffer.rows[row]);
}

TEST_F(PanelsTest, RecomposingASmallerTableLeavesTheHigherSlotsAbsent) {
  const PanelSpec full[] = {{0, 0, 24, 79, FRAME_DOUBLE, nullptr, 0, TEXT_NONE, nullptr}};
  const PanelSpec dialog[] = {{0, 0, 14, 49, FRAME_SINGLE, nullptr, 0, TEXT_NONE, nullptr}};
  ASSERT_EQ(compose_panels(ui, full, 1, buffer), 1);
  EXPECT_EQ(rows_text(buffer).size(), 25u);
  ASSERT_EQ(compose_panels(ui, dialog, 1, buffer), 1);
  EXPECT_EQ(buffer.width, 50);
  // Each of the 15 recomposed rows holds exactly 50 bytes before its NUL.
  for (int row = 0; row < 15; ++row) EXPECT_EQ(std::string(buffer.rows[row].get()).size(), 50u);
  for (int row = 15; row < ROW_SLOTS; ++row) EXPECT_FALSE(buffer.rows[row]);
  free_rows(buffer);
  EXPECT_TRUE(rows_text(buffer).empty());
}

TEST_F(PanelsTest, AFailedRowIsReportedAndKeepsTheRowsAlreadyMade) {
  const PanelSpec table[] = {{0, 0, 13, 49, FRAME_SINGLE, nullptr, 0, TEXT_NONE, nullptr}};
  // Three rows are made before the allocation that fails; they are kept, no frame is drawn, and
  // one message is recorded.
  FailingAllocations failing(3);
  EXPECT_EQ(compose_panels(ui, table, 1, buffer), 0);
  failing.end();
  EXPECT_EQ(ui.messages, std::vector<std::string>{MSG_MEMORY});
  EXPECT_EQ(rows_text(buffer).size(), 3u);
}

TEST_F(PanelsTest, AFailedPlaceIsReportedAndTheCompositionGoesOn) {
  const PanelSpec table[] = {
      {0, 0, 1, 9, FRAME_NONE, nullptr, 0, TEXT_NONE, nullptr},
      {0, 0, 0, 9, FRAME_NONE, nullptr, 0, TEXT_PLACE, "placed"},
      {1, 0, 1, 9, FRAME_NONE, nullptr, 0, TEXT_FLOW, "flowed"},
  };
  FailingAllocations failing(2);  // the two rows, then the copy of "placed"
  // Only the copy that place_text makes fails, so "placed" leaves its row blank while
  // compose_panels still returns 1 and flows the next panel, which needs no allocation.
  EXPECT_EQ(compose_panels(ui, table, 3, buffer), 1);
  failing.end();
  EXPECT_EQ(ui.messages, std::vector<std::string>{MSG_MEMORY});
  EXPECT_EQ(rows_text(buffer), (std::vector<std::string>{"          ", "flowed    "}));
}

TEST_F(PanelsTest, ShowsRowsInTheRoleAttribute) {
  const PanelSpec table[] = {{0, 0, 2, 49, FRAME_SINGLE, nullptr, 0, TEXT_NONE, nullptr}};
  ASSERT_EQ(compose_panels(ui, table, 1, buffer), 1);
  terminal.colour = 0;
  show_rows(ui, 4, 14, buffer, 3, ROLE_ERROR);
  std::string line;
  for (int i = 0; i < 48; ++i) line += "─";
  // The 3-by-50 area is shown at row 4, column 14, so row 4 reads 13..64 with untouched blanks at
  // both ends.
  EXPECT_EQ(terminal.cells_text(4, 13, 64), " ┌" + line + "┐ ");
  EXPECT_EQ(terminal.screen.attribute(4, 14), 0x70);
  EXPECT_EQ(terminal.screen.attribute(6, 63), 0x70);
  EXPECT_EQ(terminal.screen.attribute(7, 14), 0x00);
  // A row that would run past the right edge is cut there.
  show_rows(ui, 10, 60, buffer, 3, ROLE_NORMAL);
  // At column 60 only 20 bytes fit, so column 79 ends with a line piece and row 11 gets nothing of
  // the rest.
  EXPECT_EQ(terminal.cells_text(10, 79, 79), "─");
  EXPECT_EQ(terminal.screen.character(11, 0), 0);
}

}  // namespace
}  // namespace bundlet
