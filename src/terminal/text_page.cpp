#include "terminal/text_page.h"

#include "text/cp437.h"

namespace bundlet {

namespace {

constexpr int PAGE_CELLS = SCREEN_ROWS * SCREEN_COLUMNS;

// Rows are class 0 to 3, columns the roles ROLE_NORMAL .. ROLE_PLAIN.
constexpr uint8_t COLOUR_TABLE[4 * 5] = {
    0x0F, 0x70, 0x70, 0x70, 0x07,  // monochrome: intense, reverse video, normal
    0x1F, 0x71, 0x6F, 0x4F, 0x07,
    0x1F, 0x71, 0x6F, 0x4F, 0x07,
    0x1F, 0x71, 0x6F, 0x4F, 0x07,
};

}  // namespace

void TextPage::put_text(int row, int column, const char* text, uint8_t attribute) {
  int cell = row * SCREEN_COLUMNS + column;
  for (const char* p = text; *p != '\0' && cell < PAGE_CELLS; ++p, ++cell) {
    // A text that starts left of the page shows only from its first cell on.
    if (cell < 0) continue;
    cells[cell * 2] = static_cast<uint8_t>(*p);
    cells[cell * 2 + 1] = attribute;
  }
}

void TextPage::fill(uint8_t character, uint8_t attribute) {
  for (int cell = 0; cell < PAGE_CELLS; ++cell) {
    cells[cell * 2] = character;
    cells[cell * 2 + 1] = attribute;
  }
}

std::string TextPage::row_text(int row) const {
  std::string bytes;
  if (row < 0 || row >= SCREEN_ROWS) return bytes;
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    bytes.push_back(static_cast<char>(character(row, column)));
  }
  return cp437_to_utf8(bytes);
}

std::string TextPage::text() const {
  std::string lines;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    std::string line = row_text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    lines += line + "\n";
  }
  return lines;
}

uint8_t colour_attribute(int colour_class, int role) {
  // Out of range only through a programming error: plain light grey on black.
  if (colour_class < 0 || colour_class > 3 || role < 0 || role > 4) return 0x07;
  return COLOUR_TABLE[colour_class * 5 + role];
}

}  // namespace bundlet
