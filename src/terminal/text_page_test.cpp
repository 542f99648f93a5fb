#include "terminal/terminal.h"

#include <gtest/gtest.h>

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

TEST(ColourTable, ClassTimesFivePlusRole) {
  const uint8_t expected[4][5] = {{0x0F, 0x70, 0x70, 0x70, 0x07},
                                  {0x1F, 0x71, 0x6F, 0x4F, 0x07},
                                  {0x1F, 0x71, 0x6F, 0x4F, 0x07},
                                  {0x1F, 0x71, 0x6F, 0x4F, 0x07}};
  for (int colour_class = 0; colour_class < 4; ++colour_class) {
    for (int role = ROLE_NORMAL; role <= ROLE_PLAIN; ++role) {
      EXPECT_EQ(colour_attribute(colour_class, role), expected[colour_class][role])
          << "class " << colour_class << " role " << role;
    }
  }
}

}  // namespace
}  // namespace bundlet
