#include "screen/text_flow.h"

#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

// Rows wider than this are narrowed; no buffer row is wider than 256 cells.
constexpr int MAX_FLOW_WIDTH = 256;

bool ends_word(char byte) {
  return char_in_set(byte, BLANK_SET) || char_in_set(byte, LINE_BREAK_SET);
}

// The place of a flow_text layout and the cells of its current row. The row
// is kept here besides the buffer so that the walk back at the right edge
// reads what the layout put even where the buffer has no cell: measuring
// into absent rows counts exactly as drawing does.
struct Flow {
  RowBuffer& buffer;
  int left;
  int right;
  int row;
  int col;
  char line[MAX_FLOW_WIDTH];

  void put(char byte) {
    if (col >= left && col <= right) {
      line[col - left] = byte;
      set_cell(buffer, row, col, byte);
    }
    ++col;
  }

  // The row's last column has just been filled. Either the row ends at a
  // word boundary, or the word running over the edge moves whole to the next
  // row (p goes back to the break before it), or a word longer than the row
  // is cut. Returns true for a cut word.
  bool end_row(const char* text, int& p) {
    bool broken = false;
    col = right;
    if (!ends_word(text[p + 1])) {
      int q = p + 1;
      for (;;) {
        --q;
        if (col <= left || line[col - left] == ' ') break;
        // A line break put no cell of its own (or put the blank that stops
        // the walk), so only other bytes step back a column.
        if (!char_in_set(text[q], LINE_BREAK_SET)) --col;
      }
      if (col <= left) {
        broken = true;
      } else {
        p = q;
        for (int column = col; column <= right; ++column) set_cell(buffer, row, column, ' ');
      }
    }
    col = left;
    ++row;
    return broken;
  }
};

}  // namespace

int flow_text(int top, int left, int bottom, int right, const char* text, int start,
              RowBuffer& buffer, int* last_row) {
  if (right - left >= MAX_FLOW_WIDTH) right = left + MAX_FLOW_WIDTH - 1;
  Flow flow{buffer, left, right, top, left, {}};
  int p = start;
  int pending = 0;  // line breaks since the last visible byte
  while (text[p] != '\0') {
    char c = text[p];
    bool broken = false;
    bool held_back = false;  // a visible byte that a paragraph break moved below the box
    if (c == '\n' && p > 0 && text[p - 1] == '\r') {
      if (flow.col != left) flow.put(' ');
    } else if (c == '\n') {
      ++pending;
      while (text[p + 1] == '\n') {
        ++p;
        ++pending;
      }
      if (pending <= 1 && flow.col != left) flow.put(' ');
    } else if (c == '\r') {
      ++pending;
      // CR x CR ...: the byte between two CRs is skipped, whatever it is.
      while (text[p + 1] != '\0' && text[p + 2] == '\r') {
        p += 2;
        ++pending;
      }
    } else if (c == '^') {
      ++flow.row;
      flow.col = left;
      pending = 0;
    } else {
      if (pending > 1) {
        flow.row += pending;
        flow.col = left;
      }
      pending = 0;
      held_back = flow.row > bottom;
      if (!held_back && !(c == ' ' && flow.col == left)) flow.put(c);
    }
    if (flow.col > right) broken = flow.end_row(text, p);
    if (flow.row > bottom) {
      // Rows used up: the count takes in a break that ends the last row, or
      // the part of a cut word, but never the word that moved on, nor a byte
      // that was not put: the next layout begins with it.
      if (!held_back && (ends_word(text[p + 1]) || broken)) ++p;
      break;
    }
    ++p;
  }
  if (last_row != nullptr) *last_row = flow.row > bottom ? bottom : flow.row;
  return p - start;
}

void place_text(ErrorReport& report, int top, int left, int bottom, int right, const char* text,
                RowBuffer& buffer) {
  Text copy = allocate_text(text_length(text) + 1);
  if (!copy) {
    report.error_box(MSG_MEMORY);
    return;
  }
  copy_text(copy.get(), static_cast<size_t>(text_length(text)) + 1, text);
  int row = top;
  int col = left;
  bool wrapped = false;
  for (const char* p = copy.get(); *p != '\0'; ++p) {
    char c = *p;
    bool after_cr = p > copy.get() && p[-1] == '\r';
    if (c == '\n') {
      if (!after_cr && !wrapped) {
        ++row;
        col = left;
      }
    } else if (c == '\r') {
      if (!wrapped) {
        ++row;
        col = left;
      }
    } else {
      wrapped = false;
      set_cell(buffer, row, col, c);
      ++col;
    }
    if (col > right) {
      wrapped = true;
      col = left;
      ++row;
    }
    if (row > bottom) break;
  }
}

int char_in_set(char byte, const char* set) {
  for (const char* s = set; *s != '\0'; ++s) {
    if (*s == byte) return 1;
  }
  return 0;
}

}  // namespace bundlet
