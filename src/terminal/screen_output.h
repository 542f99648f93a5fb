// What is sent to the terminal to show the page: the page is centred on the
// terminal, and only the cells that differ from what the terminal already
// shows are sent, each in its colours, as UTF-8 glyphs of code page 437 or
// (outside UTF-8) in the terminal's line-drawing set.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/terminal.h"
#include "terminal/terminal_description.h"

namespace bundlet {

// How one cell is shown: colour numbers (0 to 15, ANSI order; not used on a
// terminal shown without colours) and the bold and reverse-video switches.
struct CellLook {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool reverse = false;

  bool operator==(const CellLook& other) const {
    return foreground == other.foreground && background == other.background &&
           bold == other.bold && reverse == other.reverse;
  }
};

// The look of PC attribute `attribute` on a terminal with `colours` colours:
// 16 (or more), 8, or 0 for one shown without colours.
CellLook cell_look(uint8_t attribute, int colours);

// The letter of the VT100 line-drawing set that stands for a CP437
// box-drawing or block byte; 0 for any other byte.
char line_drawing_letter(uint8_t byte);

// The colours a description offers the run: 16, 8 or 0 (none, or NO_COLOR).
int usable_colours(const TerminalDescription& description, bool no_color);

// Where the cursor should be, in page cells, and whether it is shown.
struct PageCursor {
  bool visible = false;
  int row = 0;
  int column = 0;
};

// Whether the description's colour capabilities take an RGB value instead
// of a colour number (the "-direct" entries: more colours than any palette).
bool takes_rgb_colours(const TerminalDescription& description);

class ScreenOutput {
 public:
  // Keeps a reference to `description`, which must outlive this instance.
  // A terminal whose colours are RGB values gets the PC palette's.
  ScreenOutput(const TerminalDescription& description, bool utf8, int colours);

  // Whether a terminal of that size shows the page: at least 80 x 24 (row
  // 24 only ever holds a frame line).
  static bool fits(int lines, int columns);

  // The bytes that bring a terminal of `lines` x `columns` from what it
  // shows to `page` centred, the cursor as asked. The first call, a new
  // size, or forget() redraws the whole terminal.
  std::string show(const TextPage& page, const PageCursor& cursor, int lines, int columns);
  // The one line asking for a larger terminal, on a blank terminal.
  std::string show_size_request(int columns);
  // The terminal's content is no longer known (after a suspension, or
  // after the size request).
  void forget() { known_ = false; }
  // The terminal's attributes and character set are no longer known
  // (another program may have written to it).
  void forget_modes();

 private:
  void move_to(std::string& out, int line, int column);
  void reset_attributes(std::string& out);
  std::string look_bytes(const CellLook& look) const;
  void set_look(std::string& out, uint8_t attribute);
  void put_cell(std::string& out, uint8_t character, uint8_t attribute);
  void set_line_drawing(std::string& out, bool on);
  void set_cursor_visible(std::string& out, bool visible);

  const TerminalDescription& description_;
  bool utf8_;
  int colours_;
  bool rgb_;  // the colour capabilities take 0xRRGGBB
  char line_drawing_[128] = {};  // the terminal's character for each VT100 letter; 0 when none
  // The bytes that reset the attributes; whether they also leave the
  // line-drawing set.
  std::string reset_;
  bool reset_leaves_line_drawing_ = false;
  // The bytes that give a cell each PC attribute's look, made the first
  // time the attribute is shown: a page holds few looks but many changes
  // between them.
  std::string look_bytes_[256];
  bool look_made_[256] = {};

  bool known_ = false;  // the terminal shows shown_ at the size below
  TextPage shown_;
  int lines_ = 0;
  int columns_ = 0;
  // The terminal's state as our output left it; -1 unknown.
  int line_ = -1;
  int column_ = -1;
  bool look_known_ = false;
  CellLook look_;
  int line_drawing_on_ = -1;
  int cursor_visible_ = -1;
};

}  // namespace bundlet
