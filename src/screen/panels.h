// Screens as tables of framed panels, composed off-screen into a RowBuffer
// and then written to the display in one colour role.
#pragma once

#include <cstdint>

#include "screen/ui.h"
#include "text/heap.h"

namespace bundlet {

enum FrameStyle { FRAME_NONE = 0, FRAME_SINGLE = 1, FRAME_DOUBLE = 2, FRAME_RULE = 3 };
enum TextMode { TEXT_PLACE = 0, TEXT_CENTRED = 1, TEXT_NONE = 2, TEXT_FLOW = 3 };

// One panel: its box (inclusive, relative to the composed area), frame,
// title and text. Panel 0 of a table starts at 0,0 and gives the area's size.
struct PanelSpec {
  uint8_t top;
  uint8_t left;
  uint8_t bottom;
  uint8_t right;
  uint8_t frame;
  const char* title;
  uint8_t reserved;
  uint8_t text_mode;
  const char* text;
};

inline constexpr int ROW_SLOTS = 25;

// Row slots of a composed area. A present row holds exactly `width` bytes and
// a NUL; an absent row is null. Owners may swap rows between slots.
struct RowBuffer {
  Text rows[ROW_SLOTS];
  int width = 0;
};

// Writes one cell. A cell of an absent row, or outside the row's width, is
// not written, so no layout can reach memory the buffer does not own.
void set_cell(RowBuffer& buffer, int row, int column, char byte);

// 1 when composed; 0 when a row could not be allocated (already reported).
int compose_panels(Ui& ui, const PanelSpec* table, int count, RowBuffer& buffer);

// Draws the frame and title and shrinks the box to its inner area.
void draw_frame(int& top, int& left, int& bottom, int& right, const char* title, int style,
                RowBuffer& buffer);

// Columns left..right of `row` become a single (style 1) or double line.
void draw_rule(int row, int left, int right, RowBuffer& buffer, int style);

// Releases every present row and marks every slot absent.
void free_rows(RowBuffer& buffer);

// Writes rows 0..count-1 at (row, column) in the role's attribute.
void show_rows(Ui& ui, int row, int column, const RowBuffer& buffer, int count, int role);

}  // namespace bundlet
