// The screens of a preview as one self-contained HTML page: no scripts, no
// outside files; every cell in its colours, the code page 437 glyphs as
// Unicode, monospace, for the publisher to look at and to put in their
// documentation.
#pragma once

#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace bundlet {

// One screen of the page: its heading, and the cells it shows (which must
// outlive the call).
struct HtmlScreen {
  std::string heading;
  const TextPage* page;
};

// The 16 PC text colours as a VGA adapter shows them, "#rrggbb".
extern const char* const PC_COLOURS[16];

// The page of `screens`, in order, titled after the bundle `name`. A cell's
// foreground is its attribute's low four bits, its background the next
// three, as the terminal shows them.
std::string preview_html(const std::string& name, const std::vector<HtmlScreen>& screens);

}  // namespace bundlet
