/*
 * Composes a screen area from a table of panels into a RowBuffer and then copies it to the
 * terminal. compose_panels sizes and blanks the rows from panel 0's box, then for each panel draws
 * its frame, which shrinks the box to its inner area, and lays the text into that area by placing,
 * centring or flowing it. Every cell write goes through set_cell, which drops cells of absent rows
 * and columns outside the width, so boxes and titles running past the buffer are clipped rather
 * than written. show_rows writes the rows in one attribute, cut at the screen's right edge.
 */
#include "screen/panels.h"

#include <cstring>

#include "screen/text_flow.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

// Frame characters of code page 437.
struct FrameChars {
  char top_left;
  char top_right;
  char bottom_left;
  char bottom_right;
  char vertical;
};
// Corners and side bars for each style; horizontal lines come from draw_rule.
constexpr FrameChars SINGLE_FRAME = {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3'};
constexpr FrameChars DOUBLE_FRAME = {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA'};

// Null both for slots outside 0..ROW_SLOTS-1 and for absent rows, so callers need a single check.
char* row_at(RowBuffer& buffer, int row) {
  if (row < 0 || row >= ROW_SLOTS) return nullptr;
  return buffer.rows[row].get();
}

void place_centred(ErrorReport& report, int top, int left, int bottom, int right,
                   const char* text, RowBuffer& buffer) {
  // Signed division truncates toward zero; an odd spare column goes right.
  int offset = (right - text_length(text) - left + 1) / 2;
  // For example, "abc" in columns 1..10 gives (10 - 3 - 1 + 1) / 2 = 3, so it starts at column 4.
  // A text longer than the box gives a negative offset, which starts it at the left column
  // instead.
  if (offset < 0) offset = 0;
  place_text(report, top, left + offset, bottom, right, text, buffer);
}

}  // namespace

void set_cell(RowBuffer& buffer, int row, int column, char byte) {
  char* cells = row_at(buffer, row);
  if (cells == nullptr || column < 0 || column >= buffer.width) return;
  cells[column] = byte;
}

int compose_panels(Ui& ui, const PanelSpec* table, int count, RowBuffer& buffer) {
  // Only panel 0 sizes the area; the height is capped at the 25 slots and both sizes are clamped
  // at zero.
  int height = table[0].bottom - table[0].top + 1;
  int width = table[0].right - table[0].left + 1;
  if (height > ROW_SLOTS) height = ROW_SLOTS;
  if (height < 0) height = 0;
  if (width < 0) width = 0;
  // Freeing first means that a smaller table leaves the higher slots absent rather than holding
  // rows of the old width.
  free_rows(buffer);
  buffer.width = width;
  for (int row = 0; row < height; ++row) {
    buffer.rows[row] = allocate_text(width + 1);
    // The rows already made stay in the buffer and no panel is drawn; the caller gets 0.
    if (!buffer.rows[row]) {
      ui.error_box(MSG_MEMORY);
      return 0;
    }
    std::memset(buffer.rows[row].get(), ' ', width);
    buffer.rows[row][width] = '\0';
  }
  for (int i = 0; i < count; ++i) {
    const PanelSpec& panel = table[i];
    int top = panel.top;
    int left = panel.left;
    int bottom = panel.bottom;
    int right = panel.right;
    // draw_frame shrinks the box by reference, so the text below lands inside the frame; with
    // FRAME_NONE the box is unchanged.
    draw_frame(top, left, bottom, right, panel.title, panel.frame, buffer);
    if (panel.text == nullptr) continue;
    switch (panel.text_mode) {
      case TEXT_PLACE:
        place_text(ui, top, left, bottom, right, panel.text, buffer);
        break;
      case TEXT_CENTRED:
        place_centred(ui, top, left, bottom, right, panel.text, buffer);
        break;
      case TEXT_FLOW:
        // Flowing starts at the text's first byte; the count of bytes consumed and the last row
        // are discarded.
        flow_text(top, left, bottom, right, panel.text, 0, buffer, nullptr);
        break;
      default:
        break;
    }
  }
  return 1;
}

void draw_frame(int& top, int& left, int& bottom, int& right, const char* title, int style,
                RowBuffer& buffer) {
  if (style == FRAME_NONE) return;
  // The line spans the full top row, and the corners then overwrite its ends; any style other than
  // FRAME_SINGLE gets double lines and, below, double corners.
  draw_rule(top, left, right, buffer, style == FRAME_RULE ? FRAME_SINGLE : style);
  if (style != FRAME_RULE) {
    const FrameChars& chars = style == FRAME_SINGLE ? SINGLE_FRAME : DOUBLE_FRAME;
    set_cell(buffer, top, left, chars.top_left);
    set_cell(buffer, top, right, chars.top_right);
    // The whole top row, also what stands outside the frame, is repeated
    // on the bottom row before the title goes on.
    char* top_row = row_at(buffer, top);
    char* bottom_row = row_at(buffer, bottom);
    // Skipped for a one-row frame, whose top and bottom are the same row, or when either row is
    // absent.
    if (top_row != nullptr && bottom_row != nullptr && top_row != bottom_row) {
      std::memcpy(bottom_row, top_row, buffer.width);
    }
    set_cell(buffer, bottom, left, chars.bottom_left);
    set_cell(buffer, bottom, right, chars.bottom_right);
    if (title != nullptr) {
      // Unlike place_centred this offset is not clamped: a 12-byte title on columns 2..7 starts at
      // 2 + (5 - 12) / 2 = -1, and set_cell drops the cell left of column 0.
      int start = left + (right - left - text_length(title)) / 2;
      for (const char* p = title; *p != '\0'; ++p) set_cell(buffer, top, start++, *p);
    }
    // Side bars go only on rows strictly between top and bottom, so a two-row frame has none.
    for (int row = top + 1; row < bottom; ++row) {
      set_cell(buffer, row, left, chars.vertical);
      set_cell(buffer, row, right, chars.vertical);
    }
  }
  // The box shrinks by one row and three columns on each side, also for FRAME_RULE, which draws no
  // sides.
  top += 1;
  left += 3;
  bottom -= 1;
  right -= 3;
}

void draw_rule(int row, int left, int right, RowBuffer& buffer, int style) {
  char line = style == FRAME_SINGLE ? '\xC4' : '\xCD';
  for (int column = left; column <= right; ++column) set_cell(buffer, row, column, line);
}

void free_rows(RowBuffer& buffer) {
  for (Text& row : buffer.rows) row.reset();
  buffer.width = 0;
}

void show_rows(Ui& ui, int row, int column, const RowBuffer& buffer, int count, int role) {
  uint8_t attribute = ui.attribute(role);
  // Each row is cut at the right edge of the screen, so a row never runs on
  // into the next screen row.
  int fits = SCREEN_COLUMNS - column;
  // Bytes copied per row: the room left to the right screen edge, capped at the width; for
  // example, a 50-wide area at column 60 copies 20.
  if (fits > buffer.width) fits = buffer.width;
  if (column < 0 || fits <= 0) return;
  // Because column is at least 0 past the check above, fits never exceeds SCREEN_COLUMNS, so it
  // fits this line.
  char line[SCREEN_COLUMNS + 1];
  for (int i = 0; i < count && i < ROW_SLOTS; ++i) {
    // Absent rows and rows off the screen are skipped, leaving the cells already on screen there
    // as they were.
    if (!buffer.rows[i] || row + i < 0 || row + i >= SCREEN_ROWS) continue;
    std::memcpy(line, buffer.rows[i].get(), fits);
    line[fits] = '\0';
    ui.terminal.put_text(row + i, column, line, attribute);
  }
}

}  // namespace bundlet
