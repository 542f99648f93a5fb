#include "terminal/text_page.h"

#include <gtest/gtest.h>

#include <string>

namespace bundlet {
namespace {

TEST(TextPage, TextPastTheLastColumnGoesOnInTheNextRow) {
  TextPage page;
  page.fill(' ', 0x07);
  page.put_text(5, 75, "abcdefghij", 0x1F);
  EXPECT_EQ(page.row_text(5).substr(75), "abcde");
  EXPECT_EQ(page.row_text(6).substr(0, 6), "fghij ");
  EXPECT_EQ(page.attribute(6, 4), 0x1F);
  EXPECT_EQ(page.attribute(6, 5), 0x07);
}

TEST(TextPage, WritingStopsAtTheEndOfThePage) {
  TextPage page;
  page.fill('.', 0x07);
  page.put_text(24, 78, "xyz", 0x4F);
  EXPECT_EQ(page.row_text(24).substr(76), "..xy");
  EXPECT_EQ(page.character(0, 0), '.');
}

TEST(TextPage, RowTextShowsTheCp437Glyphs) {
  TextPage page;
  page.put_text(0, 0, "\xDA\xC4\xBF\x01", 0x07);
  std::string row = page.row_text(0);
  EXPECT_EQ(row, "┌─┐☺" + std::string(76, ' '));
  // A fresh page holds NUL cells, which show as blanks.
  EXPECT_EQ(page.row_text(1), std::string(80, ' '));
}

// Whatever the colour class, every role can be read and stands apart from
// the text around it; the plain role is the terminal's own grey on black,
// and so is a class or role out of range.
TEST(ColourTable, EveryRoleIsReadableAndApartFromTheText) {
  auto foreground = [](uint8_t attribute) { return attribute & 0x0F; };
  auto background = [](uint8_t attribute) { return (attribute >> 4) & 0x07; };
  for (int colour_class = 0; colour_class < 4; ++colour_class) {
    SCOPED_TRACE("class " + std::to_string(colour_class));
    uint8_t normal = colour_attribute(colour_class, ROLE_NORMAL);
    for (int role = ROLE_NORMAL; role <= ROLE_PLAIN; ++role) {
      uint8_t attribute = colour_attribute(colour_class, role);
      EXPECT_NE(foreground(attribute), background(attribute)) << "role " << role;
      if (role == ROLE_FIELD || role == ROLE_WARNING || role == ROLE_ERROR) {
        EXPECT_NE(attribute, normal) << "role " << role;
      }
    }
    EXPECT_EQ(colour_attribute(colour_class, ROLE_PLAIN), 0x07);
  }
  EXPECT_EQ(colour_attribute(4, ROLE_NORMAL), 0x07);
  EXPECT_EQ(colour_attribute(-1, ROLE_NORMAL), 0x07);
  EXPECT_EQ(colour_attribute(1, 5), 0x07);
}

}  // namespace
}  // namespace bundlet
