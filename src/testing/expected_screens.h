// The dialogs and error boxes as the user sees them, each written out once
// for every test that expects one: rows of UTF-8 with the box-drawing
// characters, 50 columns wide.
#pragma once

#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace bundlet {

using Rows = std::vector<std::string>;

// Where the status dialogs and the error box stand on the page.
inline constexpr int DIALOG_TOP = 3;
inline constexpr int DIALOG_LEFT = 16;
inline constexpr int ERROR_BOX_TOP = 4;
inline constexpr int ERROR_BOX_LEFT = 14;

extern const Rows COPY_INCOMPLETE;
extern const Rows COPY_COMPLETE;
extern const Rows COPYING;

// The error box whose message wraps into `text` (at most 7 rows of at most
// 28 columns) beside the sign.
Rows error_box_rows(const Rows& text);

// The memory message in the error box, and in the reduced box that stands
// in for it when even the box cannot be composed.
extern const Rows MEMORY_ERROR_BOX;
extern const Rows REDUCED_MEMORY_BOX;

// Cells of a UTF-8 text: one per character.
int cells_of(const std::string& utf8);

// Rows top..bottom, columns left..right of `page` as UTF-8.
Rows area(const TextPage& page, int top, int left, int bottom, int right);

}  // namespace bundlet
