// Reads back the page preview_html writes, for tests: each screen's heading
// and, for every cell, the glyph and the colours its style gives it.
#pragma once

#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace bundlet {

struct HtmlCell {
  char32_t glyph = 0;
  std::string colours;  // "#rrggbb on #rrggbb"
};

struct HtmlPage {
  std::string heading;
  std::vector<HtmlCell> cells;  // row-major; SCREEN_ROWS x SCREEN_COLUMNS when well formed
  const HtmlCell& cell(int row, int column) const { return cells.at(row * SCREEN_COLUMNS + column); }
};

// Every screen of `html`, in order.
std::vector<HtmlPage> read_preview_html(const std::string& html);

// The first cell where `html_page` differs from `page` (its glyph, or the
// colours its attribute gives on a VGA adapter), described; "" when none.
std::string html_mismatch(const HtmlPage& html_page, const TextPage& page);

}  // namespace bundlet
