/*
 * Checks the pure mappings the curses terminal applies to each page cell and each key, with
 * expected values traced by hand from the PC attribute layout: low nibble foreground, high nibble
 * background. cell_look gives ANSI colours plus bold and reverse flags. decode_key gives a PC scan
 * code and a code page 437 byte. line_drawing_letter gives the alternate character set letter for
 * box-drawing bytes.
 */
#include "platform/ncurses_mapping.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <set>

namespace bundlet {
namespace {

struct LookCase {
  uint8_t attribute;
  int colours;
  int foreground;
  int background;
  bool bold;
  bool reverse;
};

// With 8 colours the foreground's intensity bit becomes bold: 0x1F gives foreground 15 with 16
// colours but 7 plus bold with 8, while 0x71 has no bright foreground and looks the same in both.
TEST(CellLook, PcAttributesBecomeTerminalColours) {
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
    // Without colours the colour numbers are not checked; bold (0x0F, intense) and reverse (0x70,
    // grey background) alone carry the look.
    if (c.colours > 0) {
      EXPECT_EQ(look.foreground, c.foreground);
      EXPECT_EQ(look.background, c.background);
    }
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
  }
}

TEST(CellLook, EveryPcColourHasItsAnsiPlace) {
  // The index is the PC colour and the value the ANSI one: the blue and red bits trade places, so
  // PC 1 (blue) is ANSI 4, PC 4 (red) is ANSI 1, and bit 8 stays.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(cell_look(static_cast<uint8_t>(pc), 16).foreground, ansi[pc]) << "PC colour " << pc;
    // Shifting pc & 7 into the high nibble gives that background over a black foreground; bit 7 of
    // the attribute stays clear.
    EXPECT_EQ(cell_look(static_cast<uint8_t>((pc & 7) << 4), 16).background, ansi[pc & 7]);
  }
}

struct KeyCase {
  bool is_key_code;
  uint32_t code;
  uint8_t scan;
  uint8_t character;
};

// Enter, line feed and carriage return all give scan 0x1C with 0x0D; BS and DEL both give 0x0E
// with 0x08; ordinary characters get scan 0 and their code page 437 byte, so é becomes 0x82.
TEST(DecodeKey, KeysOfTheRunGetTheirPcCodes) {
  const KeyCase cases[] = {
      {true, static_cast<uint32_t>(KEY_F(3)), 0x3D, 0x00},
      {true, KEY_PPAGE, 0x49, 0x00},
      {true, KEY_NPAGE, 0x51, 0x00},
      {true, KEY_LEFT, 0x4B, 0x00},
      {true, KEY_RIGHT, 0x4D, 0x00},
      {true, KEY_DC, 0x53, 0x00},
      {true, KEY_ENTER, 0x1C, 0x0D},
      {true, KEY_BACKSPACE, 0x0E, 0x08},
      {false, 10, 0x1C, 0x0D},
      {false, 13, 0x1C, 0x0D},
      {false, 8, 0x0E, 0x08},
      {false, 127, 0x0E, 0x08},
      {false, 27, 0x01, 0x1B},
      {false, 9, 0x0F, 0x09},
      {false, 'a', 0x00, 'a'},
      {false, 'Z', 0x00, 'Z'},
      {false, 1, 0x00, 0x01},        // Ctrl-A
      {false, 0x00E9, 0x00, 0x82},   // é
      {false, 0x2591, 0x00, 0xB0},   // light shade
      {false, 0x263A, 0x00, 0x01},   // smiling face
  };
  for (const KeyCase& c : cases) {
    KeyEvent event;
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    ASSERT_TRUE(decode_key(c.is_key_code, c.code, event));
    EXPECT_EQ(event.scan, c.scan);
    EXPECT_EQ(event.character, c.character);
  }
}

// Other curses keys are still accepted, with character 0 and a scan code none of F3, paging, the
// arrows or Delete use.
TEST(DecodeKey, OtherSpecialKeysAreExtendedKeysWithoutMeaning) {
  const std::set<int> meaningful = {0x3D, 0x49, 0x4B, 0x4D, 0x51, 0x53};
  const int others[] = {KEY_UP, KEY_DOWN, KEY_HOME, KEY_END, KEY_IC, KEY_F(1), KEY_F(12),
                        KEY_MOUSE, KEY_BTAB, KEY_SLEFT};
  for (int key : others) {
    KeyEvent event;
    ASSERT_TRUE(decode_key(true, static_cast<uint32_t>(key), event));
    EXPECT_EQ(event.character, 0x00) << key;
    EXPECT_EQ(meaningful.count(event.scan), 0u) << key;
  }
}

// Returning false makes read_key keep waiting instead of handing back an event.
TEST(DecodeKey, CharactersCodePage437LacksAreIgnored) {
  KeyEvent event;
  EXPECT_FALSE(decode_key(false, 0x20AC, event));   // euro sign
  EXPECT_FALSE(decode_key(false, 0x4E2D, event));   // a CJK character
  EXPECT_FALSE(decode_key(false, 0x1F600, event));  // an emoji
}

// draw_cell passes these letters to NCURSES_ACS on a terminal without UTF-8; single and double
// lines share one letter, and 0 means the byte is drawn as itself if printable ASCII, else as '?'.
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
  EXPECT_EQ(line_drawing_letter(0xDF), 0);
}

}  // namespace
}  // namespace bundlet
