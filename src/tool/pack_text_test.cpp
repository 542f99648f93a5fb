#include "tool/pack_text.h"

#include <gtest/gtest.h>

namespace bundlet {
namespace {

TEST(PackText, TypographicCharactersBecomePlainAndAreTold) {
  PackText text = convert_pack_text(
      "\u201cQuoted\u201d \u2018it\u2019s\u2019 \u2013 a\u2014b\u2026 \u00a9 \u00ae \u2122 \u00e9");
  EXPECT_TRUE(text.problems.empty());
  EXPECT_EQ(text.bytes, "\"Quoted\" 'it's' - a--b... (c) (R) (TM) \x82");
  EXPECT_EQ(text.notes, std::vector<std::string>{
                            "11 characters stored in plain form: \u201c as \", \u201d as \", \u2018 as ', "
            "\u2019 as ', \u2013 as -, \u2014 as --, \u2026 as ..., \u00a9 as (c), "
            "\u00ae as (R), \u2122 as (TM)"});
  EXPECT_TRUE(convert_pack_text("plain").notes.empty());
}

TEST(PackText, EveryCharacterRefusedIsToldWithItsLineAndColumn) {
  // LF, CR LF and a lone CR each end a line; columns count characters, a
  // TAB to the next multiple of 8.
  PackText text = convert_pack_text("\xEF\xBB\xBF\u20ac one\r\nt\u00e9\u20ac\rx\n\t\u4e2d");
  EXPECT_EQ(text.problems, (std::vector<std::string>{
                               "1:1: character U+20AC is not in code page 437",
                               "2:3: character U+20AC is not in code page 437",
                               "4:9: character U+4E2D is not in code page 437",
                           }));
  EXPECT_EQ(text.problem_count, 3u);
  EXPECT_EQ(text.refusal, "");
}

TEST(PackText, GlyphsOfTheLineEndBytesAreRefused) {
  // ◙ and ♪ share their bytes with LF and CR; ○ (09h) is only drawn.
  PackText text = convert_pack_text("a\u25d9b\u266a\u25cb\n");
  EXPECT_EQ(text.problems,
            (std::vector<std::string>{
                "1:2: character U+25D9 cannot be stored: its code page 437 byte ends a line",
                "1:4: character U+266A cannot be stored: its code page 437 byte ends a line"}));
  EXPECT_EQ(text.bytes, "ab\x09\n");
}

TEST(PackText, TabsBecomeBlanksToTheNextStopOrOneBlankInFlowingText) {
  EXPECT_EQ(convert_pack_text("a\tb\n\tc\n1234567\t8", TABS_TO_STOPS).bytes,
            "a       b\n        c\n1234567 8");
  EXPECT_EQ(convert_pack_text("a\tb\n\tc", TABS_TO_ONE_BLANK).bytes, "a b\n c");
}

TEST(PackText, Utf16IsReadWithOrWithoutItsMark) {
  // Big-endian with a mark, a character beyond 16 bits as a surrogate pair.
  PackText text = convert_pack_text(std::string("\xFE\xFF\0T\0\xE9\xD8\x3D\xDE\x00\0\n", 12));
  EXPECT_EQ(text.bytes, "T\x82\n");
  EXPECT_EQ(text.problems,
            std::vector<std::string>{"1:3: character U+1F600 is not in code page 437"});
  // Without a mark: Latin text has a zero byte in every other place.
  EXPECT_EQ(convert_pack_text(std::string("a\0b\0c\0\n\0", 8)).bytes, "abc\n");
  EXPECT_EQ(convert_pack_text(std::string("\0a\0b\0c\0\n", 8)).bytes, "abc\n");
  // Zero bytes alone are no UTF-16: each is refused.
  EXPECT_EQ(convert_pack_text(std::string(8, '\0')).problem_count, 8u);
}

TEST(PackText, LoneCarriageReturnsGetALineFeed) {
  EXPECT_EQ(convert_pack_text("a\rb\r\nc\n\rd\r").bytes, "a\r\nb\r\nc\n\r\nd\r\n");
  EXPECT_EQ(with_whole_line_ends("\r\r\n"), "\r\n\r\n");
}

}  // namespace
}  // namespace bundlet
