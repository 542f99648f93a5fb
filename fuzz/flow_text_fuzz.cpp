// flow_text over arbitrary text, start positions and boxes: boxes on the
// page, and also empty, inverted (bottom above top, right left of left) and
// partly or wholly off the page. The layout must never write outside its
// box or the page, must count no byte beyond the text's end, must end on a
// row no lower than the box's bottom, and must not depend on what the box
// held before.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "screen/text_flow.h"

namespace bundlet {
namespace {

constexpr int WIDTH = SCREEN_COLUMNS;
constexpr size_t PARAMETER_BYTES = 6;

struct Box {
  int top, left, bottom, right;
  bool holds(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
};

// Every cell gets a byte of `pattern`'s sequence; two patterns differ in
// every cell, so a stray write shows in at least one of them.
char cell_pattern(int pattern, int row, int column) {
  return static_cast<char>(0x80 + pattern * 64 + (row * WIDTH + column) % 61);
}

void fill_rows(RowBuffer& buffer, int pattern) {
  buffer.width = WIDTH;
  for (int row = 0; row < ROW_SLOTS; ++row) {
    buffer.rows[row] = Text(new char[WIDTH + 1]);
    for (int column = 0; column < WIDTH; ++column) {
      buffer.rows[row][column] = cell_pattern(pattern, row, column);
    }
    buffer.rows[row][WIDTH] = '\0';
  }
}

struct Layout {
  RowBuffer buffer;
  int consumed = 0;
  int last_row = -1;
};

void lay_out(Layout& layout, int pattern, const Box& box, const char* text, int start) {
  fill_rows(layout.buffer, pattern);
  layout.last_row = -1;
  layout.consumed = flow_text(box.top, box.left, box.bottom, box.right, text, start,
                              layout.buffer, &layout.last_row);
}

void check_cells(const Layout& a, const Layout& b, const Box& box) {
  for (int row = 0; row < ROW_SLOTS; ++row) {
    require(a.buffer.rows[row][WIDTH] == '\0' && b.buffer.rows[row][WIDTH] == '\0',
            "a row lost its terminator");
    for (int column = 0; column < WIDTH; ++column) {
      char in_a = a.buffer.rows[row][column];
      char in_b = b.buffer.rows[row][column];
      bool untouched = in_a == cell_pattern(0, row, column) && in_b == cell_pattern(1, row, column);
      if (!box.holds(row, column)) {
        require(untouched, "the layout wrote outside its box");
      } else {
        require(untouched || in_a == in_b, "the layout depends on what the box held");
      }
    }
  }
}

// A box edge from one byte: below 0x80 within the page (as a table would
// give it), else anywhere from about a page before it to a page past it.
int edge(uint8_t byte, int size) {
  if (byte < 0x80) return byte % size;
  return static_cast<int>(byte & 0x7F) * 3 * size / 0x80 - size;
}

}  // namespace
}  // namespace bundlet

// Input: top, bottom, left, right, start (two bytes), then the text. A
// byte below 0x80 for bottom or right is a size: the box's rows or columns
// less one, kept on the page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  if (size < PARAMETER_BYTES) return 0;
  Box box;
  box.top = edge(data[0], ROW_SLOTS);
  box.left = edge(data[2], WIDTH);
  box.bottom = data[1] < 0x80 && box.top >= 0 && box.top < ROW_SLOTS
                   ? box.top + data[1] % (ROW_SLOTS - box.top)
                   : edge(data[1], ROW_SLOTS);
  box.right = data[3] < 0x80 && box.left >= 0 && box.left < WIDTH
                  ? box.left + data[3] % (WIDTH - box.left)
                  : edge(data[3], WIDTH);
  std::vector<char> text(data + PARAMETER_BYTES, data + size);
  text.push_back('\0');
  int length = static_cast<int>(std::strlen(text.data()));
  int start = (data[4] | data[5] << 8) % (length + 1);

  Layout a;
  Layout b;
  lay_out(a, 0, box, text.data(), start);
  lay_out(b, 1, box, text.data(), start);
  require(a.consumed == b.consumed && a.last_row == b.last_row,
          "two layouts of the same text measured differently");
  require(a.consumed >= 0 && a.consumed <= length - start,
          "consumed counts bytes beyond the end of the text");
  require(a.last_row <= box.bottom && a.last_row >= std::min(box.top, box.bottom),
          "the last row lies outside the box");
  check_cells(a, b, box);
  return 0;
}
