#include "text/cp437.h"

#include <gtest/gtest.h>

namespace bundlet {
namespace {

std::string all_bytes(int from, int to) {
  std::string bytes;
  for (int b = from; b <= to; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(Cp437, ShowsThePcGlyphSet) {
  EXPECT_EQ(cp437_to_utf8(all_bytes(0x00, 0x1F)),
            " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
  EXPECT_EQ(cp437_to_utf8(all_bytes(0x20, 0x7E)),
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
            "`abcdefghijklmnopqrstuvwxyz{|}~");
  EXPECT_EQ(cp437_to_utf8(all_bytes(0x7F, 0xFF)),
            "⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
            "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
}

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  for (int byte = 1; byte <= 0xFF; ++byte) {
    char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(byte));
    EXPECT_EQ(unicode_to_cp437(glyph), byte) << std::hex << byte;
  }
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
}

TEST(Cp437, ControlCharactersOfInputText) {
  EXPECT_EQ(unicode_to_cp437(0x09), 0x09);
  EXPECT_EQ(unicode_to_cp437(0x0A), 0x0A);
  EXPECT_EQ(unicode_to_cp437(0x0D), 0x0D);
  // A NUL would end the text early; other raw controls have no place in it.
  EXPECT_EQ(unicode_to_cp437(0x00), -1);
  EXPECT_EQ(unicode_to_cp437(0x1B), -1);
  EXPECT_EQ(unicode_to_cp437(0x7F), -1);
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
  EXPECT_EQ(unicode_to_cp437(0x1F600), -1);
}

TEST(Cp437, ConvertsUtf8Text) {
  std::string out;
  size_t bad = 99;
  ASSERT_TRUE(utf8_to_cp437("Caf\u00e9 \u2554\u2550\u2557\r\n", out, bad));
  EXPECT_EQ(out, "Caf\x82 \xC9\xCD\xBB\r\n");
  EXPECT_EQ(bad, 99u);
  ASSERT_TRUE(utf8_to_cp437("", out, bad));
  EXPECT_EQ(out, "");
}

TEST(Cp437, TellsTheOffsetOfTheFirstBadCharacter) {
  struct Case {
    const char* text;
    size_t offset;
  } cases[] = {
      {"abc\u20ac", 3},            // euro sign: not in the code page
      {"\u00e9\u00e9\xff", 4},     // a byte that never leads UTF-8
      {"ab\xc3", 2},               // cut short at the end
      {"a\xc3(", 1},               // continuation byte missing
      {"a\xe0\x80\xaf", 1},        // overlong
      {"\xed\xa0\x80", 0},         // surrogate
      {"ok\xf4\x90\x80\x80", 2},   // past the last plane
      {"x\xf0\x9f\x98\x80", 1},    // valid, but CP437 lacks it
  };
  for (const Case& c : cases) {
    std::string out;
    size_t bad = 99;
    bool ok = utf8_to_cp437(c.text, out, bad);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(bad, c.offset) << c.text;
  }
  // A NUL inside the text is refused too.
  std::string out;
  size_t bad = 0;
  EXPECT_FALSE(utf8_to_cp437(std::string("a\0b", 3), out, bad));
  EXPECT_EQ(bad, 1u);
}

TEST(Cp437, DecodesOneCharacter) {
  char32_t code_point = 0;
  int length = 0;
  ASSERT_TRUE(decode_utf8("x\u2554", 1, code_point, length));
  EXPECT_EQ(code_point, 0x2554u);
  EXPECT_EQ(length, 3);
  EXPECT_FALSE(decode_utf8("x", 1, code_point, length));
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

TEST(AppendUtf8, EncodesEveryPlane) {
  std::string out;
  for (char32_t code_point : {U'A', U'\u00e9', U'\u2550', U'\U0001F600'}) append_utf8(out, code_point);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x90\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace bundlet
