/*
 * Builds, as UTF-8 rows, the boxes the screens are expected to draw, for comparing with the rows
 * that area cuts out of a TextPage. box_rows frames every box the same way: top line, centred
 * title, rule, seven body rows, rule, prompt rows, bottom line. body_rows and error_box_rows make
 * the body rows, and cells_of counts display cells so the padding stays right for multi-byte frame
 * characters.
 */
#include "testing/expected_screens.h"

#include <algorithm>

#include "text/cp437.h"

namespace bundlet {
namespace {

// The sign beside the message, one entry per text row.
const char* const SIGN[] = {"╔═════════╗", "║         ║", "║    !    ║", "║         ║",
                            "╚═════════╝", "           ", "           "};

}  // namespace

namespace {

const char* const RULE = "│────────────────────────────────────────────────│";

// `text` from column 2 of a box row, padded to the right frame line.
std::string box_row(const std::string& text) {
  // 46 is the 48 inner cells less the two-blank indent: "copied." (7 cells) gets 39 blanks; a text
  // of 46 cells or more gets none.
  return "│  " + text + std::string(static_cast<size_t>(std::max(0, 46 - cells_of(text))), ' ') +
         "│";
}

// A 50-column box: the title centred as the frame draws it, 7 body rows
// and the prompt rows below the second rule.
Rows box_rows(const std::string& title, const Rows& body, const Rows& prompts) {
  // Behind the "│  " of box_row.
  std::string indent(static_cast<size_t>((43 - cells_of(title)) / 2 - 2), ' ');
  // The title gets (43 - cells) / 2 - 2 blanks after "│  ": "Error" (5 cells) gets 17, "Copy
  // Complete" (13) gets 13.
  Rows box = {"┌────────────────────────────────────────────────┐", box_row(indent + title), RULE};
  // Body rows past the seventh are dropped; missing ones are empty box rows.
  for (size_t i = 0; i < 7; ++i) box.push_back(i < body.size() ? body[i] : box_row(""));
  box.push_back(RULE);
  // As many prompt rows as given: three for the copy boxes, two for the error boxes.
  for (const std::string& prompt : prompts) box.push_back(box_row(prompt));
  box.push_back("└────────────────────────────────────────────────┘");
  return box;
}

Rows body_rows(const Rows& lines) {
  Rows rows;
  for (const std::string& line : lines) rows.push_back(box_row(line));
  return rows;
}

}  // namespace

const Rows COPY_INCOMPLETE =
    box_rows("Copy Incomplete", body_rows({"The Bundlet software files were not", "copied."}),
             {"Press ENTER to exit this program.", "Press ESC to cancel.", ""});

const Rows COPY_COMPLETE = box_rows(
    "Copy Complete",
    body_rows({"Bundlet software files have been copied to", "the current directory.  A documentation",
               "file will be present which will give you", "further directions for completing the",
               "installation."}),
    {"Press ENTER to exit this program.", "", ""});

const Rows COPYING = box_rows(
    "Copying in Progress",
    body_rows({"Please Wait... Files are being copied to", "the current directory."}), {"", "", ""});

const Rows MEMORY_ERROR_BOX = error_box_rows(
    {"An error was encountered", "while trying to allocate", "memory.  The copy program",
     "cannot continue."});

const Rows REDUCED_MEMORY_BOX = box_rows(
    "Error",
    body_rows({"An error was encountered while trying to", "allocate memory.  The copy program cannot",
               "continue."}),
    {"Press ENTER to exit this program.", ""});

int cells_of(const std::string& utf8) {
  int cells = 0;
  // Counts the bytes that are not UTF-8 continuation bytes, so the three-byte "─" is one cell;
  // every character is taken as one cell wide.
  for (char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return cells;
}

Rows error_box_rows(const Rows& text) {
  Rows body;
  for (size_t i = 0; i < 7; ++i) {
    std::string line = i < text.size() ? text[i] : "";
    // Each of the seven rows pairs the 11-cell sign row with three blanks and the text; the last
    // two sign rows are blank.
    body.push_back(box_row(std::string(SIGN[i]) + "   " + line));
  }
  return box_rows("Error", body, {"Press ENTER to exit this program.", ""});
}

// Both bounds are inclusive: top 5 and bottom 19 give 15 rows, each decoded from CP437.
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
