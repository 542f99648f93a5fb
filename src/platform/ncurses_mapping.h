// The pure parts of the ncurses terminal: how a key that curses delivers
// becomes a PC KeyEvent, how a PC attribute looks with the colours a
// terminal has, and which line-drawing character stands for a box byte.
#pragma once

#include <cstdint>

#include "platform/terminal.h"

namespace bundlet {

// How one cell is shown: curses colour numbers (0 to 15, ANSI order; not
// used on a terminal shown without colours) and the bold and reverse-video
// switches.
struct CellLook {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool reverse = false;
};

// The look of PC attribute `attribute` on a terminal with `colours` colours:
// 16 (or more), 8, or 0 for one shown without colours.
CellLook cell_look(uint8_t attribute, int colours);

// The KeyEvent of a key read by get_wch: a curses key code (KEY_F(3),
// KEY_NPAGE, ...) when `is_key_code`, else a typed character. False when the
// key means nothing to the run: a character that code page 437 lacks.
bool decode_key(bool is_key_code, uint32_t code, KeyEvent& event);

// The letter of the VT100 line-drawing set (the index of curses' ACS map)
// that stands for a CP437 box-drawing or block byte; 0 for any other byte.
char line_drawing_letter(uint8_t byte);

}  // namespace bundlet
