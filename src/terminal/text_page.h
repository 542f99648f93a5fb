// The page of cells the run draws on: 80 x 25 code page 437 characters,
// each with its PC text attribute, and the colours the screens' roles take.
#pragma once

#include <cstdint>
#include <string>

namespace bundlet {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;

// Character then attribute for each cell, row-major.
struct TextPage {
  uint8_t cells[SCREEN_ROWS * SCREEN_COLUMNS * 2] = {};

  uint8_t character(int row, int column) const { return cells[(row * SCREEN_COLUMNS + column) * 2]; }
  uint8_t attribute(int row, int column) const { return cells[(row * SCREEN_COLUMNS + column) * 2 + 1]; }
  // Writes from (row, column) on, running into the next rows; stops at the
  // end of the page.
  void put_text(int row, int column, const char* text, uint8_t attribute);
  void fill(uint8_t character, uint8_t attribute);
  // Row as UTF-8, the CP437 glyphs decoded; trailing blanks kept.
  std::string row_text(int row) const;
  // The whole page as UTF-8, one line a row, trailing blanks removed.
  std::string text() const;
};

enum ColourRole { ROLE_NORMAL = 0, ROLE_FIELD = 1, ROLE_WARNING = 2, ROLE_ERROR = 3, ROLE_PLAIN = 4 };

// The attribute of `role` in the colour table of `colour_class` (0 to 3).
uint8_t colour_attribute(int colour_class, int role);

}  // namespace bundlet
