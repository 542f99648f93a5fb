#include "testing/expected_screens.h"

#include <algorithm>

#include "text/cp437.h"

namespace bundlet {
namespace {

// The sign beside the message, one entry per text row.
const char* const SIGN[] = {"╔═════════╗", "║         ║", "║    !    ║", "║         ║",
                            "╚═════════╝", "           ", "           "};

}  // namespace

const Rows COPY_INCOMPLETE = {
    "┌────────────────────────────────────────────────┐",
    "│              Copy Incomplete                   │",
    "│────────────────────────────────────────────────│",
    "│  The Bundlet software files were not           │",
    "│  copied.                                       │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│────────────────────────────────────────────────│",
    "│  Press ENTER to exit this program.             │",
    "│  Press ESC to cancel.                          │",
    "│                                                │",
    "└────────────────────────────────────────────────┘",
};

const Rows COPY_COMPLETE = {
    "┌────────────────────────────────────────────────┐",
    "│               Copy Complete                    │",
    "│────────────────────────────────────────────────│",
    "│  Bundlet software files have been copied to    │",
    "│  the current directory.  A documentation       │",
    "│  file will be present which will give you      │",
    "│  further directions for completing the         │",
    "│  installation.                                 │",
    "│                                                │",
    "│                                                │",
    "│────────────────────────────────────────────────│",
    "│  Press ENTER to exit this program.             │",
    "│                                                │",
    "│                                                │",
    "└────────────────────────────────────────────────┘",
};

const Rows COPYING = {
    "┌────────────────────────────────────────────────┐",
    "│            Copying in Progress                 │",
    "│────────────────────────────────────────────────│",
    "│  Please Wait... Files are being copied to      │",
    "│  the current directory.                        │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│────────────────────────────────────────────────│",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "└────────────────────────────────────────────────┘",
};

const Rows MEMORY_ERROR_BOX = error_box_rows(
    {"An error was encountered", "while trying to allocate", "memory.  The copy program",
     "cannot continue."});

const Rows REDUCED_MEMORY_BOX = {
    "┌────────────────────────────────────────────────┐",
    "│                   Error                        │",
    "│────────────────────────────────────────────────│",
    "│  An error was encountered while trying to      │",
    "│  allocate memory.  The copy program cannot     │",
    "│  continue.                                     │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│                                                │",
    "│────────────────────────────────────────────────│",
    "│  Press ENTER to exit this program.             │",
    "│                                                │",
    "└────────────────────────────────────────────────┘",
};

int cells_of(const std::string& utf8) {
  int cells = 0;
  for (char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return cells;
}

Rows error_box_rows(const Rows& text) {
  Rows box = {
      "┌────────────────────────────────────────────────┐",
      "│                   Error                        │",
      "│────────────────────────────────────────────────│",
  };
  for (size_t i = 0; i < 7; ++i) {
    std::string line = i < text.size() ? text[i] : "";
    line += std::string(static_cast<size_t>(std::max(0, 28 - cells_of(line))), ' ');
    box.push_back("│  " + std::string(SIGN[i]) + "   " + line + "    │");
  }
  box.push_back("│────────────────────────────────────────────────│");
  box.push_back("│  Press ENTER to exit this program.             │");
  box.push_back("│                                                │");
  box.push_back("└────────────────────────────────────────────────┘");
  return box;
}

Rows area(const TextPage& page, int top, int left, int bottom, int right) {
  Rows rows;
  for (int row = top; row <= bottom; ++row) {
    std::string bytes;
    for (int column = left; column <= right; ++column) {
      bytes.push_back(static_cast<char>(page.character(row, column)));
    }
    rows.push_back(cp437_to_utf8(bytes));
  }
  return rows;
}

}  // namespace bundlet
