/*
 * Tests the text helpers case by case against fixed expectations: filling templates (also when
 * allocation fails), decimal text over the whole int32_t range, comparing with case folding, and
 * copying, appending, reversing and measuring texts in fixed buffers.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace bundlet {
namespace {

// Adjacent quotes pair up from the left, so in "end'''" the first two enclose the argument and the
// third stays alone, giving "end'x''". An empty argument leaves the template as it was.
TEST(FillTemplate, FillsEveryPlaceholderAndKeepsTheQuotes) {
  struct Case {
    const char* template_text;
    const char* argument;
    const char* expected;
  } cases[] = {
      {"No placeholder here.", "X", "No placeholder here."},
      {"A minimum of '' bytes are required.", "1024", "A minimum of '1024' bytes are required."},
      {"The file '' could not be opened.", "", "The file '' could not be opened."},
      {"'' and ''", "a", "'a' and 'a'"},
      {"end'''", "x", "end'x''"},
      {"end''''", "x", "end'x''x'"},
      {"lone ' quote", "x", "lone ' quote"},
      {"", "x", ""},
  };
  for (const Case& c : cases) {
    Text filled = fill_template(c.template_text, c.argument);
    ASSERT_TRUE(filled) << c.template_text;
    EXPECT_STREQ(filled.get(), c.expected) << c.template_text;
  }
}

TEST(FillTemplate, GivesNullWhenTheHeapHasNoRoom) {
  // end() comes before the check, so only the fill itself runs under the failing allocations.
  FailingAllocations failing(0);
  Text filled = fill_template("x''", "y");
  failing.end();
  EXPECT_FALSE(filled);
}

TEST(FormatLong, WritesSignedDecimalOverTheWholeRange) {
  struct Case {
    int32_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},          {7, "7"},          {-7, "-7"},
      {6144, "6144"},    {-1000, "-1000"},  {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    // Twelve bytes is the least room: "-2147483648" is 11 characters plus the terminator.
    char out[12];
    format_long(c.value, out);
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(CompareNoCase, FoldsOnlyAsciiLettersWithinTheCount) {
  struct Case {
    const char* first;
    const char* second;
    int count;
    bool equal;
  } cases[] = {
      {"abc", "xyz", 0, true},
      {"fit", "FIT002", 3, true},
      {"FiT", "fit", 3, true},
      {"fi", "fit", 3, false},
      {"agree", "AGREE", 5, true},
      {"agree", "AGREX", 5, false},
      {"abc", "abc", 10, true},   // both end before the count runs out
      {"abcX", "abcY", 3, true},  // differ only behind the count
      {"\x82", "\x90", 1, false},  // é and É are not folded
      {"a b", "A B", 3, true},
      {"a ", "AB", 2, false},
  };
  // Only whether the result is 0 is checked. "fi" against "fit" over 3 differs at the third pair,
  // the terminator against 't'; a blank is no letter, so "a " and "AB" differ.
  for (const Case& c : cases) {
    EXPECT_EQ(compare_no_case(c.first, c.second, c.count) == 0, c.equal)
        << c.first << " / " << c.second << " / " << c.count;
  }
}

TEST(TextHelpers, CopyAppendReverseAndLength) {
  char buffer[32];
  EXPECT_TRUE(copy_text(buffer, "memory."));
  EXPECT_TRUE(append_text(buffer, "  The end."));
  EXPECT_STREQ(buffer, "memory.  The end.");
  EXPECT_EQ(text_length(buffer), 17);
  EXPECT_EQ(text_length(""), 0);
  reverse_text(buffer);
  EXPECT_STREQ(buffer, ".dne ehT  .yromem");
  char empty[1] = "";
  reverse_text(empty);
  EXPECT_STREQ(empty, "");
}

// Copies never run past the room they are given: a text too long is cut,
// terminated, and said to be cut.
TEST(TextHelpers, CopyAndAppendStayInTheirRoom) {
  char room[8];
  // Filled with 'x' so that any byte written past the terminator would show. Cut to 5 bytes,
  // "overflow" keeps "over" and leaves room[5] as it was; "ab" plus 5 bytes of "cdefghij" fills
  // all 8 bytes.
  std::memset(room, 'x', sizeof room);
  EXPECT_FALSE(copy_text(room, 5, "overflow"));
  EXPECT_STREQ(room, "over");
  EXPECT_EQ(room[5], 'x');
  EXPECT_TRUE(copy_text(room, "exactly"));  // 7 bytes and the terminator
  EXPECT_FALSE(append_text(room, "!"));
  EXPECT_STREQ(room, "exactly");
  EXPECT_TRUE(copy_text(room, "ab"));
  EXPECT_FALSE(append_text(room, "cdefghij"));
  EXPECT_STREQ(room, "abcdefg");
  EXPECT_TRUE(append_text(room, ""));
}

}  // namespace
}  // namespace bundlet
