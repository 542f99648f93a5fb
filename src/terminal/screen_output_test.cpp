/*
 * Checks how PC attributes become terminal colours, the box-byte letters and the colour count a
 * description allows. It then runs ScreenOutput against the builtin xterm description and compares
 * the exact bytes it sends. The Output fixture owns the description, a blank page and a cursor,
 * and each test builds its ScreenOutput from them. The fixture outlives that output, which keeps a
 * reference to the description.
 */
#include "terminal/screen_output.h"

#include <gtest/gtest.h>

namespace bundlet {
namespace {

// The look expected for attribute at colours. foreground and background are only compared when
// colours is above zero.
struct LookCase {
  uint8_t attribute;
  int colours;
  int foreground;
  int background;
  bool bold;
  bool reverse;
};

TEST(CellLook, PcAttributesBecomeTerminalColours) {
  // For 1Fh at 16 colours, foreground F has PC colour 7, which is ANSI 7, and the intensity bit
  // adds 8, giving 15. Background 1 (blue) becomes ANSI 4.
  const LookCase cases[] = {
      // 16 colours: the bright foreground is a colour of its own.
      {0x1F, 16, 15, 4, false, false},  // bright white on blue
      {0x71, 16, 4, 7, false, false},   // blue on light grey
      {0x6F, 16, 15, 3, false, false},  // bright white on brown
      {0x4F, 16, 15, 1, false, false},  // bright white on red
      {0x07, 16, 7, 0, false, false},   // light grey on black
      {0x1F, 256, 15, 4, false, false},
      // 8 colours: a bright foreground is shown bold.
      {0x1F, 8, 7, 4, true, false},
      {0x4F, 8, 7, 1, true, false},
      {0x71, 8, 4, 7, false, false},
      {0x07, 8, 7, 0, false, false},
      // No colours: intense and reverse video.
      {0x0F, 0, 7, 0, true, false},
      {0x70, 0, 7, 0, false, true},
      {0x07, 0, 7, 0, false, false},
  };
  for (const LookCase& c : cases) {
    CellLook look = cell_look(c.attribute, c.colours);
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(c.attribute) << std::dec
                                    << ", " << c.colours << " colours");
    // Without colours, cell_look leaves the colour numbers at their defaults, so only bold and
    // reverse mean anything.
    if (c.colours > 0) {
      EXPECT_EQ(look.foreground, c.foreground);
      EXPECT_EQ(look.background, c.background);
    }
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
  }
}

TEST(CellLook, EveryPcColourHasItsAnsiPlace) {
  // Red and blue swap places: PC 1 is ANSI 4 and PC 3 (cyan) is ANSI 6. The bright half adds 8.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(cell_look(static_cast<uint8_t>(pc), 16).foreground, ansi[pc]) << "PC colour " << pc;
    // Only three background bits exist, so (pc & 7) << 4 puts the colour in bits 4 to 6.
    EXPECT_EQ(cell_look(static_cast<uint8_t>((pc & 7) << 4), 16).background, ansi[pc & 7]);
  }
}

TEST(LineDrawing, BoxBytesUseTheLineDrawingSet) {
  const struct {
    uint8_t byte;
    char letter;
  } cases[] = {
      {0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC4, 'q'}, {0xB3, 'x'},
      {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xCD, 'q'}, {0xBA, 'x'},
      {0xC3, 't'}, {0xB4, 'u'}, {0xC2, 'w'}, {0xC1, 'v'}, {0xC5, 'n'}, {0xDB, '0'},
      {0xB1, 'a'},
  };
  for (const auto& c : cases) EXPECT_EQ(line_drawing_letter(c.byte), c.letter) << int(c.byte);
  EXPECT_EQ(line_drawing_letter('A'), 0);
  EXPECT_EQ(line_drawing_letter(0x82), 0);  // é: shown as "?"
  // The full block DBh maps to '0', but DCh to DFh hold 0 in the table.
  EXPECT_EQ(line_drawing_letter(0xDF), 0);
}

TEST(UsableColours, FollowTheDescriptionAndNoColor) {
  EXPECT_EQ(usable_colours(builtin_xterm_description(true), false), 16);
  EXPECT_EQ(usable_colours(builtin_xterm_description(false), false), 8);
  EXPECT_EQ(usable_colours(builtin_xterm_description(true), true), 0);
  TerminalDescription mono = builtin_xterm_description(true);
  mono.strings.erase(CAP_SET_A_FOREGROUND);
  // Removing only the ANSI foreground breaks that pair, and the expected 0 shows no other pair is
  // complete.
  EXPECT_EQ(usable_colours(mono, false), 0);
  TerminalDescription older = builtin_xterm_description(false);
  older.strings.erase(CAP_SET_A_FOREGROUND);
  older.strings.erase(CAP_SET_A_BACKGROUND);
  older.strings[CAP_SET_FOREGROUND] = "\x1b[3%p1%dm";
  older.strings[CAP_SET_BACKGROUND] = "\x1b[4%p1%dm";
  EXPECT_EQ(usable_colours(older, false), 8);
  // Two colours is below 8, so even a complete pair gives 0.
  older.colours = 2;
  EXPECT_EQ(usable_colours(older, false), 0);
}

constexpr const char* RESET = "\x1b(B\x1b[m";
constexpr const char* CLEAR = "\x1b[H\x1b[2J";

class Output : public testing::Test {
 protected:
  // Every cell is a blank in 07h, light grey on black, which shows as ANSI 37 and 40.
  Output() { page.fill(' ', 0x07); }
  // At 25 x 80 both top and left are 0, so page cells sit at the terminal's origin.
  std::string show(ScreenOutput& output, int lines = 25, int columns = 80) {
    return output.show(page, cursor, lines, columns);
  }

  TerminalDescription xterm = builtin_xterm_description(true);
  TextPage page;
  PageCursor cursor;
};

TEST_F(Output, TheFirstShowDrawsEveryCellAndTheSamePageSendsNothing) {
  ScreenOutput output(xterm, true, 16);
  std::string first = show(output);
  EXPECT_EQ(first.rfind(std::string(RESET) + "\x1b[?25l" + CLEAR, 0), 0u) << testing::PrintToString(first);
  // One move a row, the colours once, every cell a blank.
  std::string expected = std::string(RESET) + "\x1b[?25l" + CLEAR;
  for (int row = 0; row < 25; ++row) {
    expected += "\x1b[" + std::to_string(row + 1) + ";1H";
    // The colours are sent once, since every cell shares the look. Each row still needs a move:
    // after column 79, put_cell sets column_ to -1.
    if (row == 0) expected += std::string(RESET) + "\x1b[37m\x1b[40m";
    expected += std::string(80, ' ');
  }
  EXPECT_EQ(first, expected);
  EXPECT_EQ(show(output), "");
}

TEST_F(Output, OnlyTheCellsThatChangedAreSent) {
  ScreenOutput output(xterm, true, 16);
  show(output);
  page.put_text(5, 10, "X", 0x1F);
  // Cell (5, 10) is row 6, column 11 in the 1-based address. Attribute 1Fh gives 97 on 44.
  EXPECT_EQ(show(output), std::string("\x1b[6;11H") + RESET + "\x1b[97m\x1b[44mX");
  // Two changes three cells apart: the cells between are sent again rather
  // than jumped over; a change further on is reached with a move.
  page.put_text(7, 10, "A", 0x1F);
  page.put_text(7, 13, "B", 0x1F);
  page.put_text(7, 40, "C", 0x1F);
  // X left the colours set for A.
  EXPECT_EQ(show(output), std::string("\x1b[8;11HA") + RESET +
                              "\x1b[37m\x1b[40m  " + RESET + "\x1b[97m\x1b[44mB\x1b[8;41HC");
}

TEST_F(Output, ThePageIsCentredAndCutToTheTerminal) {
  ScreenOutput output(xterm, true, 16);
  show(output, 31, 100);
  page.put_text(0, 0, "X", 0x07);
  // At 31 x 100, top is (31 - 25) / 2 = 3 and left is (100 - 80) / 2 = 10, so cell (0, 0) lands at
  // 4;11.
  EXPECT_EQ(show(output, 31, 100), "\x1b[4;11HX");

  ScreenOutput low(xterm, true, 16);
  show(low, 24, 80);
  page.put_text(24, 0, "Y", 0x07);  // row 24 is not on an 80 x 24 terminal
  // On 24 lines, rows is min(25, 24) = 24, so page row 24 is never visited.
  EXPECT_EQ(show(low, 24, 80), "");
  // A new size redraws everything.
  std::string resized = show(low, 25, 80);
  EXPECT_NE(resized.find(CLEAR), std::string::npos);
  EXPECT_NE(resized.find("\x1b[25;1H"), std::string::npos);
}

TEST_F(Output, GlyphsAreUtf8OrTheLineDrawingSet) {
  // C9h, CDh and BBh are double-line box bytes, 82h is é and 01h is the smiley.
  page.put_text(0, 0, "\xc9\xcd\xbb\x82\x01", 0x07);
  ScreenOutput utf8(xterm, true, 16);
  std::string shown = show(utf8);
  EXPECT_NE(shown.find("\x1b[1;1H" + std::string(RESET) + "\x1b[37m\x1b[40m╔═╗é☺ "), std::string::npos);

  ScreenOutput plain(xterm, false, 16);
  shown = show(plain);
  // The double lines fall back to l, q and k in the line-drawing set. é and the smiley have no
  // letter and show as "?".
  EXPECT_NE(shown.find("\x1b(0lqk\x1b(B?? "), std::string::npos) << testing::PrintToString(shown);

  TerminalDescription no_set = xterm;
  // Without the pairs, line_drawing_ stays all zero, so ascii_for_letter gives "+", "-" and "+".
  no_set.strings.erase(CAP_ACS_CHARS);
  ScreenOutput ascii(no_set, false, 16);
  shown = show(ascii);
  EXPECT_NE(shown.find("+-+?? "), std::string::npos) << testing::PrintToString(shown);
}

TEST_F(Output, EightColoursShowBrightAsBoldAndNoColoursAsReverseVideo) {
  page.put_text(0, 0, "E", 0x4F);
  // The output keeps the description it is given: it must outlive it.
  TerminalDescription no_colour_names = builtin_xterm_description(false);
  ScreenOutput eight(no_colour_names, true, 8);
  // 4Fh at 8 colours is bold, because intensity cannot be a colour, then 37 on red 41.
  EXPECT_NE(show(eight).find(std::string(RESET) + "\x1b[1m\x1b[37m\x1b[41mE"), std::string::npos);
  page.put_text(0, 0, "M", 0x70);
  ScreenOutput mono(xterm, true, 0);
  // Background 7 without colours turns on reverse video.
  EXPECT_NE(show(mono).find(std::string(RESET) + "\x1b[7mM"), std::string::npos);
}

// A "-direct" entry: its colour capabilities take RGB values (below 8 an
// ANSI colour). Bright white on blue must not become rgb(0,0,15) on rgb(0,0,4).
TEST_F(Output, ADirectColourTerminalGetsThePcPalettesRgbValues) {
  TerminalDescription direct = xterm;
  // More than 256 colours makes rgb_ true. Foreground 15 sends FFFFFFh (255:255:255), blue 4 sends
  // 0000AAh (0:0:170) and brown 3 sends AA5500h. Black 0 stays below 8 and the capability sends
  // plain 30.
  direct.colours = 0x1000000;
  direct.strings[CAP_SET_A_FOREGROUND] =
      "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  direct.strings[CAP_SET_A_BACKGROUND] =
      "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  ASSERT_TRUE(takes_rgb_colours(direct));
  EXPECT_FALSE(takes_rgb_colours(xterm));
  EXPECT_EQ(usable_colours(direct, false), 16);
  page.put_text(0, 0, "N", 0x1F);
  page.put_text(0, 1, "W", 0x6F);
  page.put_text(0, 2, "B", 0x00);
  ScreenOutput output(direct, true, 16);
  EXPECT_NE(show(output).find(std::string(RESET) + "\x1b[38:2::255:255:255m\x1b[48:2::0:0:170mN" + RESET +
                              "\x1b[38:2::255:255:255m\x1b[48:2::170:85:0mW" + RESET + "\x1b[30m\x1b[40mB"),
            std::string::npos);
}

TEST_F(Output, TheCursorIsPlacedAndShownOnlyWhenAsked) {
  ScreenOutput output(xterm, true, 16);
  show(output);
  cursor = {true, 21, 17};
  // Cursor (21, 17) with top and left at 0 is address 22;18. Showing it also sends the show-cursor
  // bytes.
  EXPECT_EQ(show(output), "\x1b[22;18H\x1b[?25h");
  EXPECT_EQ(show(output), "");
  cursor.visible = false;
  EXPECT_EQ(show(output), "\x1b[?25l");
  cursor = {true, 24, 0};  // below an 80 x 24 terminal: hidden
  // At 24 lines rows is 24, so row 24 fails cursor.row < rows and the cursor stays hidden.
  EXPECT_EQ(show(output, 24, 80).find("\x1b[?25h"), std::string::npos);
}

TEST_F(Output, TheSizeRequestStandsAloneAndThePageComesBackWhole) {
  ScreenOutput output(xterm, true, 16);
  show(output);
  // Only the reset, clear and move appear: the earlier show left the cursor hidden, and the reset
  // left line drawing off.
  EXPECT_EQ(output.show_size_request(60), std::string(RESET) + CLEAR +
                                              "\x1b[1;1HPlease make this terminal at least 80 × 24 characters.");
  // Characters are counted by their lead bytes, so 20 columns keeps the first 20.
  EXPECT_EQ(output.show_size_request(20), std::string(RESET) + CLEAR + "\x1b[1;1HPlease make this ter");
  ScreenOutput plain(xterm, false, 16);
  EXPECT_NE(plain.show_size_request(60).find("at least 80 x 24 characters."), std::string::npos);
  // The size request clears known_, so the next show redraws everything.
  EXPECT_NE(show(output).find(CLEAR), std::string::npos);
}

TEST_F(Output, ForgettingTheModesSetsThemAgain) {
  ScreenOutput output(xterm, true, 16);
  show(output);
  output.forget();
  output.forget_modes();
  std::string again = show(output);
  // forget forces a whole redraw. forget_modes makes the cursor state unknown, so the hide is sent
  // again before the clear.
  EXPECT_EQ(again.rfind(std::string(RESET) + "\x1b[?25l" + CLEAR, 0), 0u);
}

}  // namespace
}  // namespace bundlet
