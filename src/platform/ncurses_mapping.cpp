#include "platform/ncurses_mapping.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "text/cp437.h"

namespace bundlet {
namespace {

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI ones the
// other way round (PC 1 blue is ANSI 4, PC 4 red is ANSI 1, PC 6 brown is
// ANSI 3 yellow).
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Line-drawing letters for CP437 B0h-DFh: double lines fall back to single
// ones, shades to the checkerboard.
constexpr char BOX_LETTERS[0x30 + 1] =
    "aaaxuuukkuxkjjjk"   // B0-BF
    "mvwtqnttmlvwtqnv"   // C0-CF
    "vwwmmllnnjl0\0\0\0\0";  // D0-DF

// Scan codes of the keys that carry no character and mean nothing to the
// run; they stay distinct so that nothing else mistakes them.
struct KeyScan {
  int key;
  uint8_t scan;
};
constexpr KeyScan OTHER_KEYS[] = {
    {KEY_F(1), 0x3B}, {KEY_F(2), 0x3C},  {KEY_F(4), 0x3E},  {KEY_F(5), 0x3F},
    {KEY_F(6), 0x40}, {KEY_F(7), 0x41},  {KEY_F(8), 0x42},  {KEY_F(9), 0x43},
    {KEY_F(10), 0x44}, {KEY_F(11), 0x85}, {KEY_F(12), 0x86}, {KEY_HOME, 0x47},
    {KEY_UP, 0x48},   {KEY_END, 0x4F},   {KEY_DOWN, 0x50},  {KEY_IC, 0x52},
};

void set_event(KeyEvent& event, uint8_t scan, uint8_t character) {
  event.scan = scan;
  event.character = character;
}

bool decode_key_code(uint32_t code, KeyEvent& event) {
  switch (code) {
    case KEY_F(3): set_event(event, SCAN_F3, 0); return true;
    case KEY_PPAGE: set_event(event, SCAN_PG_UP, 0); return true;
    case KEY_NPAGE: set_event(event, SCAN_PG_DN, 0); return true;
    case KEY_LEFT: set_event(event, SCAN_LEFT, 0); return true;
    case KEY_RIGHT: set_event(event, SCAN_RIGHT, 0); return true;
    case KEY_DC: set_event(event, SCAN_DEL, 0); return true;
    case KEY_ENTER: set_event(event, 0x1C, CHAR_ENTER); return true;
    case KEY_BACKSPACE: set_event(event, 0x0E, CHAR_BACKSPACE); return true;
    default: break;
  }
  // Any other special key is an extended key the loop passes over.
  set_event(event, 0, 0);
  for (const KeyScan& other : OTHER_KEYS) {
    if (static_cast<uint32_t>(other.key) == code) event.scan = other.scan;
  }
  return true;
}

}  // namespace

CellLook cell_look(uint8_t attribute, int colours) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  CellLook look;
  if (colours < 8) {
    // A monochrome adapter: a background shows as reverse video, the
    // intensity bit as intense.
    look.bold = (foreground & 0x08) != 0;
    look.reverse = background != 0;
    return look;
  }
  look.background = PC_TO_ANSI[background];
  look.foreground = PC_TO_ANSI[foreground & 0x07];
  if (foreground & 0x08) {
    if (colours >= 16) {
      look.foreground += 8;
    } else {
      look.bold = true;
    }
  }
  return look;
}

bool decode_key(bool is_key_code, uint32_t code, KeyEvent& event) {
  if (is_key_code) return decode_key_code(code, event);
  switch (code) {
    case 10:
    case 13: set_event(event, 0x1C, CHAR_ENTER); return true;
    case 8:
    case 127: set_event(event, 0x0E, CHAR_BACKSPACE); return true;
    case 27: set_event(event, 0x01, CHAR_ESCAPE); return true;
    case 9: set_event(event, 0x0F, 0x09); return true;
    default: break;
  }
  // Control characters are typed as on the PC (Ctrl-A gives 01h).
  if (code < 0x80) {
    set_event(event, 0, static_cast<uint8_t>(code));
    return true;
  }
  int byte = unicode_to_cp437(code);
  if (byte < 0) return false;
  set_event(event, 0, static_cast<uint8_t>(byte));
  return true;
}

char line_drawing_letter(uint8_t byte) {
  if (byte >= 0xB0 && byte <= 0xDF) return BOX_LETTERS[byte - 0xB0];
  switch (byte) {
    case 0xF8: return 'f';  // degree
    case 0xF1: return 'g';  // plus-minus
    case 0xF9:
    case 0xFA: return '~';  // bullet
    default: return 0;
  }
}

}  // namespace bundlet
