// Laying texts out into a box of a RowBuffer. flow_text wraps words and
// measures what it used; place_text sets a text down as it stands.
#pragma once

#include "screen/panels.h"
#include "text/error_report.h"

namespace bundlet {

// The break sets of the layouts.
inline constexpr const char* BLANK_SET = " ";
inline constexpr const char* LINE_BREAK_SET = "\r\n";

// Lays out `text` from byte `start` into rows top..bottom, columns
// left..right. Returns the bytes consumed from `start`; `last_row` receives
// the row on which the layout ended (at most bottom). The byte before
// `start`, when start > 0, is part of the text and decides whether a leading
// LF ends a CR LF pair. Writes nothing outside the box.
int flow_text(int top, int left, int bottom, int right, const char* text, int start,
              RowBuffer& buffer, int* last_row);

// Places `text` unchanged from (top, left), a new row at each line break and
// at the right column, stopping after the bottom row.
void place_text(ErrorReport& report, int top, int left, int bottom, int right, const char* text,
                RowBuffer& buffer);

// 1 when `byte` is one of the bytes of `set`; NUL is never found.
int char_in_set(char byte, const char* set);

}  // namespace bundlet
