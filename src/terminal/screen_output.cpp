#include "terminal/screen_output.h"

#include <algorithm>
#include <cstring>

#include "text/cp437.h"

namespace bundlet {
namespace {

constexpr int MIN_LINES = 24;  // row 24 of the page only ever holds a frame line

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

// What a terminal without a line-drawing set shows for each letter.
char ascii_for_letter(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case '0': case 'g': return '#';
    case 'f': return '\'';
    case '~': return 'o';
    default: return '+';
  }
}

// The PC palette as a VGA shows it, in ANSI order, for terminals whose
// colours are RGB values.
constexpr int ANSI_RGB[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// More colours than a palette holds: the colours are RGB values.
constexpr int PALETTE_LIMIT = 256;

// The colour number of the older set_foreground capability: red and blue
// change places again.
int non_ansi_colour(int ansi) {
  return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) | (ansi & 8);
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

int usable_colours(const TerminalDescription& description, bool no_color) {
  if (no_color) return 0;
  bool settable = (description.has(CAP_SET_A_FOREGROUND) && description.has(CAP_SET_A_BACKGROUND)) ||
                  (description.has(CAP_SET_FOREGROUND) && description.has(CAP_SET_BACKGROUND));
  if (!settable) return 0;
  return description.colours >= 16 ? 16 : description.colours >= 8 ? 8 : 0;
}

bool takes_rgb_colours(const TerminalDescription& description) {
  return description.colours > PALETTE_LIMIT;
}

ScreenOutput::ScreenOutput(const TerminalDescription& description, bool utf8, int colours)
    : description_(description), utf8_(utf8), colours_(colours), rgb_(takes_rgb_colours(description)) {
  const char* pairs = description.get(CAP_ACS_CHARS);
  if (pairs != nullptr && description.has(CAP_ENTER_ALT_CHARSET)) {
    for (size_t i = 0; pairs[i] != '\0' && pairs[i + 1] != '\0'; i += 2) {
      auto letter = static_cast<unsigned char>(pairs[i]);
      if (letter < 128) line_drawing_[letter] = pairs[i + 1];
    }
  }
  if (const char* reset = description.get(CAP_EXIT_ATTRIBUTES)) {
    reset_ = fill_parameters(reset);
    const char* line_drawing_off = description.get(CAP_EXIT_ALT_CHARSET);
    reset_leaves_line_drawing_ =
        line_drawing_off != nullptr && std::strstr(reset, line_drawing_off) != nullptr;
  }
}

bool ScreenOutput::fits(int lines, int columns) {
  return lines >= MIN_LINES && columns >= SCREEN_COLUMNS;
}

void ScreenOutput::forget_modes() {
  line_ = column_ = -1;
  look_known_ = false;
  line_drawing_on_ = -1;
  cursor_visible_ = -1;
}

void ScreenOutput::move_to(std::string& out, int line, int column) {
  if (line == line_ && column == column_) return;
  out += fill_parameters(description_.get(CAP_CURSOR_ADDRESS), line, column);
  line_ = line;
  column_ = column;
}

void ScreenOutput::reset_attributes(std::string& out) {
  out += reset_;
  if (reset_leaves_line_drawing_) line_drawing_on_ = 0;
  // The terminal's own colours now, not one of ours.
  look_known_ = false;
}

// From the terminal's own colours to `look`: the reset, then what differs.
std::string ScreenOutput::look_bytes(const CellLook& look) const {
  std::string out = reset_;
  if (look.bold) out += fill_parameters(description_.get(CAP_ENTER_BOLD));
  if (look.reverse) out += fill_parameters(description_.get(CAP_ENTER_REVERSE));
  if (colours_ > 0) {
    if (description_.has(CAP_SET_A_FOREGROUND)) {
      int foreground = rgb_ ? ANSI_RGB[look.foreground & 15] : look.foreground;
      int background = rgb_ ? ANSI_RGB[look.background & 15] : look.background;
      out += fill_parameters(description_.get(CAP_SET_A_FOREGROUND), foreground);
      out += fill_parameters(description_.get(CAP_SET_A_BACKGROUND), background);
    } else {
      out += fill_parameters(description_.get(CAP_SET_FOREGROUND), non_ansi_colour(look.foreground));
      out += fill_parameters(description_.get(CAP_SET_BACKGROUND), non_ansi_colour(look.background));
    }
  }
  return out;
}

void ScreenOutput::set_look(std::string& out, uint8_t attribute) {
  CellLook look = cell_look(attribute, colours_);
  if (look_known_ && look == look_) return;
  if (!look_made_[attribute]) {
    look_bytes_[attribute] = look_bytes(look);
    look_made_[attribute] = true;
  }
  // The look's bytes begin with the reset.
  out += look_bytes_[attribute];
  if (reset_leaves_line_drawing_) line_drawing_on_ = 0;
  look_known_ = true;
  look_ = look;
}

void ScreenOutput::set_line_drawing(std::string& out, bool on) {
  if (line_drawing_on_ == static_cast<int>(on)) return;
  // Never switched on: nothing to switch off.
  if (!on && line_drawing_on_ < 0 && !description_.has(CAP_ENTER_ALT_CHARSET)) return;
  out += fill_parameters(description_.get(on ? CAP_ENTER_ALT_CHARSET : CAP_EXIT_ALT_CHARSET));
  line_drawing_on_ = on;
}

void ScreenOutput::set_cursor_visible(std::string& out, bool visible) {
  if (cursor_visible_ == static_cast<int>(visible)) return;
  out += fill_parameters(description_.get(visible ? CAP_CURSOR_NORMAL : CAP_CURSOR_INVISIBLE));
  cursor_visible_ = visible;
}

void ScreenOutput::put_cell(std::string& out, uint8_t character, uint8_t attribute) {
  set_look(out, attribute);
  if (utf8_) {
    append_utf8(out, character == 0 ? U' ' : cp437_to_unicode(character));
  } else if (character == 0) {
    set_line_drawing(out, false);
    out += ' ';
  } else if (character >= 0x20 && character <= 0x7E) {
    set_line_drawing(out, false);
    out += static_cast<char>(character);
  } else if (char letter = line_drawing_letter(character)) {
    char shown = line_drawing_[static_cast<unsigned char>(letter)];
    set_line_drawing(out, shown != 0);
    out += shown != 0 ? shown : ascii_for_letter(letter);
  } else {
    set_line_drawing(out, false);
    out += '?';
  }
  // At the last column the terminal waits to wrap: place the next cell anew.
  column_ = column_ + 1 >= columns_ ? -1 : column_ + 1;
}

std::string ScreenOutput::show(const TextPage& page, const PageCursor& cursor, int lines, int columns) {
  std::string out;
  int top = std::max(0, (lines - SCREEN_ROWS) / 2);
  int left = std::max(0, (columns - SCREEN_COLUMNS) / 2);
  int rows = std::min(SCREEN_ROWS, lines - top);
  bool whole = !known_ || lines != lines_ || columns != columns_;
  if (whole) {
    // A new size (or the size request stood there): start from blank.
    lines_ = lines;
    columns_ = columns;
    reset_attributes(out);
    set_cursor_visible(out, false);
    out += fill_parameters(description_.get(CAP_CLEAR_SCREEN));
    line_ = column_ = -1;
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      int cell = (row * SCREEN_COLUMNS + column) * 2;
      bool same = !whole && page.cells[cell] == shown_.cells[cell] &&
                  page.cells[cell + 1] == shown_.cells[cell + 1];
      if (same) continue;
      int line = top + row;
      int at = left + column;
      // A short stretch of unchanged cells is cheaper sent again than
      // jumped over.
      if (line == line_ && column_ >= left && column_ < at && at - column_ <= 4) {
        for (int c = column_ - left; c < column; ++c) {
          put_cell(out, page.cells[(row * SCREEN_COLUMNS + c) * 2], page.cells[(row * SCREEN_COLUMNS + c) * 2 + 1]);
        }
      }
      move_to(out, line, at);
      put_cell(out, page.cells[cell], page.cells[cell + 1]);
    }
  }
  shown_ = page;
  known_ = true;
  bool cursor_shown = cursor.visible && cursor.row >= 0 && cursor.row < rows && cursor.column >= 0 &&
                      cursor.column < SCREEN_COLUMNS;
  if (cursor_shown) move_to(out, top + cursor.row, left + cursor.column);
  set_cursor_visible(out, cursor_shown);
  return out;
}

std::string ScreenOutput::show_size_request(int columns) {
  std::string out;
  reset_attributes(out);
  set_line_drawing(out, false);
  set_cursor_visible(out, false);
  out += fill_parameters(description_.get(CAP_CLEAR_SCREEN));
  line_ = column_ = -1;
  move_to(out, 0, 0);
  const char* request = utf8_ ? "Please make this terminal at least 80 \u00d7 24 characters."
                              : "Please make this terminal at least 80 x 24 characters.";
  int shown = 0;
  for (const char* p = request; *p != '\0'; ++p) {
    bool starts_character = (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    if (starts_character && ++shown > columns) break;
    out += *p;
  }
  line_ = column_ = -1;
  known_ = false;
  return out;
}

}  // namespace bundlet
