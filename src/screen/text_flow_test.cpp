/*
 * Tests flow_text, place_text and char_in_set against a dotted RowBuffer whose box is blanked, so
 * any write outside the box shows as a lost dot. box_buffer builds that buffer and box_rows reads
 * the box back as trimmed strings while checking the dots. Table-driven cases give the expected
 * rows, the bytes consumed and the last row. Further tests cover paging a text in steps, measuring
 * into a buffer without rows, clipping to absent rows and the buffer width, and a failed copy
 * reported through a recording ErrorReport.
 */
#include "screen/text_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/heap.h"
#include "text/messages.h"

namespace bundlet {
namespace {

// Every box in the cases must fit in these 8 rows and 32 columns; the clipping tests reach past
// them on purpose.
constexpr int BUFFER_ROWS = 8;
constexpr int BUFFER_WIDTH = 32;

// A buffer of dots with the box blanked, so that a write outside the box
// shows as a missing dot.
RowBuffer box_buffer(int top, int bottom, int left, int right) {
  RowBuffer buffer;
  buffer.width = BUFFER_WIDTH;
  for (int row = 0; row < BUFFER_ROWS; ++row) {
    // Each row gets a NUL at BUFFER_WIDTH, so a row can be read as a C string from any column.
    buffer.rows[row] = allocate_text(BUFFER_WIDTH + 1);
    std::memset(buffer.rows[row].get(), '.', BUFFER_WIDTH);
    buffer.rows[row][BUFFER_WIDTH] = '\0';
    // The row test sits in the loop condition, so rows outside top..bottom keep all their dots.
    for (int column = left; row >= top && row <= bottom && column <= right; ++column) {
      buffer.rows[row][column] = ' ';
    }
  }
  return buffer;
}

// Rows top..bottom of the box, trailing blanks removed, and whether every
// cell outside the box still holds its dot.
std::vector<std::string> box_rows(const RowBuffer& buffer, int top, int bottom, int left,
                                  int right, bool* outside_untouched) {
  std::vector<std::string> rows;
  *outside_untouched = true;
  for (int row = 0; row < BUFFER_ROWS; ++row) {
    // Reads exactly BUFFER_WIDTH bytes, leaving out the terminator.
    std::string cells(buffer.rows[row].get(), BUFFER_WIDTH);
    for (int column = 0; column < BUFFER_WIDTH; ++column) {
      bool inside = row >= top && row <= bottom && column >= left && column <= right;
      if (!inside && cells[column] != '.') *outside_untouched = false;
    }
    if (row < top || row > bottom) continue;
    std::string inner = cells.substr(left, right - left + 1);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and an empty row compares as "".
    inner.erase(inner.find_last_not_of(' ') + 1);
    rows.push_back(inner);
  }
  return rows;
}

// Fields are ordered top, bottom, left, right, but flow_text takes top, left, bottom, right; the
// call below reorders them.
struct FlowCase {
  const char* text;
  int start;
  int top, bottom, left, right;
  std::vector<std::string> rows;  // from the top row; the box's other rows stay empty
  int consumed;
  int last_row;
};

// In the first case the box is 10 columns wide: "Hello world" is 11 bytes, so "Hello" stands
// alone. "flow." does not fit after "of the", and consumed is 33, ending right after "the". The
// cases show a lone CR, LF or CR LF joining rows, a doubled break leaving an empty row and '^'
// forcing a new row.
const FlowCase FLOW_CASES[] = {
    {"Hello world this is a test of the flow.", 0, 0, 3, 0, 9,
     {"Hello", "world this", "is a test", "of the"}, 33, 3},
    {"abcdefghijklmnopqrstuvwxyz", 0, 0, 5, 0, 9, {"abcdefghij", "klmnopqrst", "uvwxyz"}, 26, 2},
    {"one two\r\nthree four", 0, 0, 3, 0, 29, {"one two three four"}, 19, 0},
    {"one two\nthree four", 0, 0, 3, 0, 29, {"one two three four"}, 18, 0},
    {"one two\r\n\r\nthree four", 0, 0, 5, 0, 29, {"one two", "", "three four"}, 21, 2},
    {"one two\n\nthree four", 0, 0, 5, 0, 29, {"one two", "", "three four"}, 19, 2},
    {"abcdefgh\r\n\r\nnext", 0, 0, 5, 0, 9, {"abcdefgh", "", "next"}, 16, 2},
    {"abcdefghi\r\n\r\nnext", 0, 0, 5, 0, 9, {"abcdefghi", "", "", "next"}, 17, 3},
    {"abcdefghij\r\n\r\nnext", 0, 0, 5, 0, 9, {"abcdefghij", "", "", "next"}, 18, 3},
    {"abcdefghi\n\nnext", 0, 0, 5, 0, 9, {"abcdefghi", "", "next"}, 15, 2},
    {"abcdefghij\n\nnext", 0, 0, 5, 0, 9, {"abcdefghij", "", "", "next"}, 16, 3},
    {"first^second^^third", 0, 0, 5, 0, 9, {"first", "second", "", "third"}, 19, 3},
    {"a^\r\n\r\nb", 0, 0, 5, 0, 9, {"a", "", "", "b"}, 7, 3},
    {"a\r\n\r\n^b", 0, 0, 5, 0, 9, {"a", "b"}, 7, 1},
    {"   indented text", 0, 0, 5, 0, 9, {"indented", "text"}, 16, 1},
    {"abcdefghij klm", 0, 0, 5, 0, 9, {"abcdefghij", "klm"}, 14, 1},
    {"ab\rcd ef", 0, 0, 5, 0, 29, {"abcd ef"}, 8, 0},
    {"ab \r\n cd", 0, 0, 5, 0, 29, {"ab   cd"}, 8, 0},
    // The end of the text is not a break.
    {"abcdefg", 0, 0, 5, 0, 6, {"abcdefg"}, 7, 1},
    {"ab defg", 0, 0, 1, 0, 6, {"ab", "defg"}, 7, 1},
    {"ab defg", 0, 0, 0, 0, 6, {"ab"}, 2, 0},
    // Rows running out.
    {"aaaaaaa bbb", 0, 0, 0, 0, 6, {"aaaaaaa"}, 7, 0},
    {"aaaaaaaaaa", 0, 0, 0, 0, 6, {"aaaaaaa"}, 7, 0},
    {"aaa^bbb", 0, 0, 0, 0, 6, {"aaa"}, 3, 0},
    {"aaa^ bbb", 0, 0, 0, 0, 6, {"aaa"}, 4, 0},
    {"^bbb", 0, 0, 0, 0, 6, {""}, 0, 0},
    {"aaa bbb ccc ddd", 0, 0, 1, 0, 6, {"aaa bbb", "ccc"}, 11, 1},
    {"aaa\r\n\r\nbbb", 0, 0, 1, 0, 6, {"aaa"}, 7, 1},
    {"aaa\n\nbbb", 0, 0, 1, 0, 6, {"aaa"}, 5, 1},
    // A one-byte word that a paragraph break moves below the box is not
    // counted: the next layout begins with it.
    {"aaa\r\n\r\nb cc", 0, 0, 1, 0, 6, {"aaa"}, 7, 1},
    {"aaa\n\nb\ncc", 0, 0, 1, 0, 6, {"aaa"}, 5, 1},
    {"", 0, 2, 4, 0, 9, {}, 0, 2},
    // A leading LF: a lone LF at the start of the text, the second half of
    // a CR LF pair at a start inside the text; neither puts anything.
    {"\nabc", 0, 0, 3, 0, 9, {"abc"}, 4, 0},
    {"x\r\nabc", 2, 0, 3, 0, 9, {"abc"}, 4, 0},
    {"\n\nabc", 0, 0, 3, 0, 9, {"", "", "abc"}, 5, 2},
    {"x\r\n\nabc", 2, 0, 3, 0, 9, {"abc"}, 5, 0},
    {"abc\r", 0, 0, 3, 0, 9, {"abc"}, 4, 0},
    // A box away from the buffer's edges: nothing is written outside it.
    {"Hello world this is a test", 0, 2, 4, 5, 14, {"Hello", "world this", "is a test"}, 26, 4},
    {"abcdefghijklmnopqrstuvwxyz", 0, 3, 4, 20, 24, {"abcde", "fghij"}, 10, 4},
};

TEST(FlowText, LaysOutAndCountsEveryCase) {
  for (const FlowCase& c : FLOW_CASES) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' from " << c.start);
    RowBuffer buffer = box_buffer(c.top, c.bottom, c.left, c.right);
    // Starts at -1, so a flow_text that never writes last_row fails the check.
    int last_row = -1;
    int consumed = flow_text(c.top, c.left, c.bottom, c.right, c.text, c.start, buffer, &last_row);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(last_row, c.last_row);
    std::vector<std::string> expected = c.rows;
    // Pads the expected rows with empty strings for the rows of the box the text never reached.
    expected.resize(c.bottom - c.top + 1);
    // Set false first, so the check proves box_rows set it.
    bool outside_untouched = false;
    EXPECT_EQ(box_rows(buffer, c.top, c.bottom, c.left, c.right, &outside_untouched), expected);
    EXPECT_TRUE(outside_untouched);
  }
}

TEST(FlowText, PagesJoinWithoutLosingOrRepeatingBytes) {
  // Cut a text into pages of two rows, as the pager does, and see every word
  // once, in order.
  const char* text =
      "Words of the licence\r\n\r\nrun on over several pages, with a "
      "paragraph^and a forced row, until the very end.";
  std::string words;
  int start = 0;
  int pages = 0;
  // The cap of 50 pages ends the loop should flow_text ever consume 0 bytes without reaching the
  // NUL.
  while (text[start] != '\0' && pages < 50) {
    RowBuffer buffer = box_buffer(0, 1, 0, 11);
    int last_row = 0;
    // Each call resumes at the running start, so the byte before it decides how a leading LF is
    // read.
    start += flow_text(0, 0, 1, 11, text, start, buffer, &last_row);
    bool untouched = false;
    for (const std::string& row : box_rows(buffer, 0, 1, 0, 11, &untouched)) {
      // Empty rows from paragraph breaks are skipped, so the joined words carry one blank each.
      if (!row.empty()) words += row + " ";
    }
    ++pages;
  }
  EXPECT_EQ(words,
            "Words of the licence run on over several pages, with a paragraph and a forced "
            "row, until the very end. ");
}

TEST(FlowText, MeasuresIntoAbsentRowsAsItDraws) {
  const char* texts[] = {"Hello world this is a test of the flow.", "abcdefghij klmnop qr",
                         "aaa\r\n\r\nbbb ccc ddd eee", "ab \r\n cd efghijk l"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    RowBuffer drawn = box_buffer(0, 3, 0, 9);
    // This buffer has its width but no rows allocated, so flow_text can only measure; its count
    // and last row must match the drawn layout.
    RowBuffer absent;
    absent.width = BUFFER_WIDTH;
    int drawn_row = 0;
    int measured_row = 0;
    EXPECT_EQ(flow_text(0, 0, 3, 9, text, 0, absent, &measured_row),
              flow_text(0, 0, 3, 9, text, 0, drawn, &drawn_row));
    EXPECT_EQ(measured_row, drawn_row);
  }
}

TEST(FlowText, ClipsToTheBufferRowsAndWidth) {
  RowBuffer buffer = box_buffer(0, 1, 0, 9);
  // Row 1 is absent, so the words that fall there ("ijklmnop") are counted but not drawn.
  buffer.rows[1].reset();
  buffer.width = 6;  // the box reaches past the rows' width
  int last_row = 0;
  // The layout still wraps at column 9, not at the buffer width of 6. "abcdefgh" stays whole on
  // row 0 and is cut to "abcdef", and all 20 bytes are consumed.
  EXPECT_EQ(flow_text(0, 0, 2, 9, "abcdefgh ijklmnop qr", 0, buffer, &last_row), 20);
  EXPECT_EQ(last_row, 2);
  EXPECT_EQ(std::string(buffer.rows[0].get(), 10), "abcdef    ");
  // Row 2 lies outside the blanked box, so the dots after "qr" show that nothing was written past
  // the text.
  EXPECT_EQ(std::string(buffer.rows[2].get(), 6), "qr....");
}

TEST(CharInSet, FindsMembersButNeverTheTerminator) {
  EXPECT_EQ(char_in_set(' ', BLANK_SET), 1);
  EXPECT_EQ(char_in_set('\r', LINE_BREAK_SET), 1);
  EXPECT_EQ(char_in_set('\n', LINE_BREAK_SET), 1);
  EXPECT_EQ(char_in_set('x', LINE_BREAK_SET), 0);
  // The terminator is never a member, although every set string ends in one.
  EXPECT_EQ(char_in_set('\0', LINE_BREAK_SET), 0);
}

// Records what reaches the error box.
struct RecordingReport : ErrorReport {
  void error_box(const char* message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

struct PlaceCase {
  const char* text;
  int top, bottom, left, right;
  std::vector<std::string> rows;
};

// A row filled to its right column and a line break right after it make one new row: 10 letters
// then two CR LF leave no empty row, while 9 letters leave one.
const PlaceCase PLACE_CASES[] = {
    {"abcdefghij\r\n\r\nxyz", 0, 4, 0, 9, {"abcdefghij", "xyz"}},
    {"abcdefghi\r\n\r\nxyz", 0, 4, 0, 9, {"abcdefghi", "", "xyz"}},
    {"ab\ncd\n\nef", 0, 4, 0, 9, {"ab", "cd", "", "ef"}},
    {"\r\nab", 0, 4, 0, 9, {"", "ab"}},
    {"a^b c", 0, 4, 0, 9, {"a^b c"}},
    {"ab\rcd", 0, 4, 0, 9, {"ab", "cd"}},
    {"abcdefghijklmnopqrstuvwxyz", 0, 1, 0, 9, {"abcdefghij", "klmnopqrst"}},
    {"abcdefghijklmnopqrstuvwxyz", 1, 2, 3, 7, {"abcde", "fghij"}},
};

TEST(PlaceText, SetsTheTextDownAsItStands) {
  for (const PlaceCase& c : PLACE_CASES) {
    SCOPED_TRACE(c.text);
    RowBuffer buffer = box_buffer(c.top, c.bottom, c.left, c.right);
    RecordingReport report;
    place_text(report, c.top, c.left, c.bottom, c.right, c.text, buffer);
    std::vector<std::string> expected = c.rows;
    expected.resize(c.bottom - c.top + 1);
    bool outside_untouched = false;
    EXPECT_EQ(box_rows(buffer, c.top, c.bottom, c.left, c.right, &outside_untouched), expected);
    EXPECT_TRUE(outside_untouched);
    EXPECT_TRUE(report.messages.empty());
  }
}

TEST(PlaceText, KeepsLeadingBlanks) {
  RowBuffer buffer = box_buffer(0, 0, 0, 9);
  // The row is dotted again so that the blanks written at columns 2 and 3 show against the dots.
  std::memset(buffer.rows[0].get(), '.', BUFFER_WIDTH);
  RecordingReport report;
  place_text(report, 0, 2, 0, 9, "  ab", buffer);
  EXPECT_EQ(std::string(buffer.rows[0].get(), 8), "..  ab..");
}

TEST(PlaceText, ClipsToTheBuffer) {
  RowBuffer buffer = box_buffer(0, 2, 0, 9);
  buffer.rows[1].reset();
  RecordingReport report;
  // The box spans columns 28..35, past the width of 32. Each row takes 8 bytes, so rows 0 and 2
  // show their first four: "abcd" and "qrst". Row 1 is absent.
  place_text(report, 0, 28, 2, 35, "abcdefghijklmnopqrstuvwx", buffer);
  // The view starts at column 26 and runs to the NUL at 32; columns 26 and 27 keep their dots.
  EXPECT_EQ(std::string(buffer.rows[0].get() + 26), "..abcd");
  EXPECT_EQ(std::string(buffer.rows[2].get() + 26), "..qrst");
}

TEST(PlaceText, ReportsAFailedCopyAndPlacesNothing) {
  RowBuffer buffer = box_buffer(0, 0, 0, 9);
  RecordingReport report;
  FailingAllocations failing(0);
  place_text(report, 0, 0, 0, 9, "abc", buffer);
  // end() is called before the checks, after place_text has run with `failing` in force.
  failing.end();
  EXPECT_EQ(report.messages, std::vector<std::string>{MSG_MEMORY});
  // The row still holds the box's blanks: nothing was placed after the failed copy.
  EXPECT_EQ(std::string(buffer.rows[0].get(), 10), std::string(10, ' '));
}

}  // namespace
}  // namespace bundlet
