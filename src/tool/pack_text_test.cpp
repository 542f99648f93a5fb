#include "tool/pack_text.h"

#include <gtest/gtest.h>

namespace bundlet {
namespace {

TEST(PackText, TypographicCharactersBecomePlainAndAreTold) {
  PackText text = convert_pack_text(
      "\u201cQuoted\u201d \u2018it\u2019s\u2019 \u2013 a\u2014b\u2026 \u00a9 \u00ae \u2122 \u00e9");
  EXPECT_TRUE(text.problems.empty());
  EXPECT_EQ(text.bytes, "\"Quoted\" 'it's' - a--b... (c) (R) (TM) \x82");
  EXPECT_EQ(text.replaced,
            "11 characters stored in plain form: \u201c as \", \u201d as \", \u2018 as ', "
            "\u2019 as ', \u2013 as -, \u2014 as --, \u2026 as ..., \u00a9 as (c), "
            "\u00ae as (R), \u2122 as (TM)");
  EXPECT_EQ(convert_pack_text("plain").replaced, "");
}

TEST(PackText, EveryCharacterRefusedIsToldWithItsLineAndColumn) {
  // LF, CR LF and a lone CR each end a line; columns count characters.
  PackText text = convert_pack_text("\xEF\xBB\xBF\u20ac one\r\nt\u00e9\u20ac\rx\n\xff\u4e2d");
  EXPECT_EQ(text.problems, (std::vector<std::string>{
                               "1:1: character U+20AC is not in code page 437",
                               "2:3: character U+20AC is not in code page 437",
                               "4:1: not valid UTF-8 (byte FF)",
                               "4:2: character U+4E2D is not in code page 437",
                           }));
}

TEST(PackText, LoneCarriageReturnsGetALineFeed) {
  EXPECT_EQ(convert_pack_text("a\rb\r\nc\n\rd\r").bytes, "a\r\nb\r\nc\n\r\nd\r\n");
  EXPECT_EQ(with_whole_line_ends("\r\r\n"), "\r\n\r\n");
}

}  // namespace
}  // namespace bundlet
