#include "screen/error_box.h"

#include <algorithm>
#include <cstring>

#include "screen/key_loop.h"
#include "screen/panels.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

// The error box, 14 rows by 50 columns, with a "!" in a small double frame.
constexpr PanelSpec ERROR_BOX[] = {
    {0, 0, 13, 49, FRAME_SINGLE, nullptr, 0, TEXT_PLACE, nullptr},
    {1, 1, 1, 44, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "Error"},
    {2, 1, 2, 48, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {3, 3, 7, 13, FRAME_DOUBLE, nullptr, 0, TEXT_PLACE, nullptr},
    {5, 3, 5, 13, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "!"},
    {3, 17, 9, 44, FRAME_NONE, nullptr, 0, TEXT_FLOW, nullptr},  // error text
    {10, 1, 10, 48, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {11, 3, 13, 44, FRAME_NONE, nullptr, 0, TEXT_FLOW, "Press ENTER to exit this program."},
};
constexpr int ERROR_PANELS = 8;
constexpr int ERROR_ROWS = 14;
constexpr int ERROR_WIDTH = 50;
constexpr int ERROR_ROW = 4;
constexpr int ERROR_COLUMN = 14;

// The reduced box: the same frame, the text in rows 3 to 9 of the box from
// column 3, 44 columns wide.
constexpr int REDUCED_TEXT_ROW = 3;
constexpr int REDUCED_TEXT_ROWS = 7;
constexpr int REDUCED_TEXT_COLUMN = 3;
constexpr int REDUCED_TEXT_WIDTH = 44;

// One row of the reduced box, written straight to the screen: the three
// `edges` bytes (left end, fill, right end) with `count` bytes of `text` over
// them from box column `column`.
void reduced_row(Ui& ui, int row, const char* edges, const char* text, int count, int column) {
  char line[ERROR_WIDTH + 1];
  line[0] = edges[0];
  std::memset(line + 1, edges[1], ERROR_WIDTH - 2);
  line[ERROR_WIDTH - 1] = edges[2];
  line[ERROR_WIDTH] = '\0';
  std::memcpy(line + column, text, count);
  ui.terminal.put_text(ERROR_ROW + row, ERROR_COLUMN, line, ui.attribute(ROLE_ERROR));
}

// Bytes of `text` that go on one row of `width`: whole words where they
// fit, a word longer than the row cut at its edge.
int row_length(const char* text, int width) {
  int length = text_length(text);
  if (length <= width) return length;
  for (int cut = width; cut > 0; --cut) {
    if (text[cut] == ' ') return cut;
  }
  return width;
}

// The error box for a failure met while an error box was being composed:
// drawn without panels or memory from the heap, so it cannot fail again.
void reduced_error_box(Ui& ui, const char* text) {
  ui.terminal.beep();
  ui.terminal.beep();
  const char* side = "\xB3 \xB3";
  const char* rule = "\xB3\xC4\xB3";
  reduced_row(ui, 0, "\xDA\xC4\xBF", "", 0, 0);
  reduced_row(ui, 1, side, "Error", 5, 20);
  reduced_row(ui, 2, rule, "", 0, 0);
  const char* rest = text;
  for (int row = REDUCED_TEXT_ROW; row < REDUCED_TEXT_ROW + REDUCED_TEXT_ROWS; ++row) {
    while (*rest == ' ') ++rest;
    int count = row_length(rest, REDUCED_TEXT_WIDTH);
    reduced_row(ui, row, side, rest, count, REDUCED_TEXT_COLUMN);
    rest += count;
  }
  reduced_row(ui, 10, rule, "", 0, 0);
  reduced_row(ui, 11, side, "Press ENTER to exit this program.", 33, 3);
  reduced_row(ui, 12, side, "", 0, 0);
  reduced_row(ui, 13, "\xC0\xC4\xD9", "", 0, 0);
  ui.report_screen(ScreenKind::ERROR_BOX, "Error");
  key_loop(ui, KEY_ENTER, KEY_MODE_PLAIN);
  ui.terminal.clear_screen(ROLE_PLAIN);
}

}  // namespace

void assemble_error_text(const char* message, char (&text)[ERROR_TEXT_SIZE]) {
  text[0] = '\0';
  if (message != nullptr && text_length(message) < ERROR_TEXT_SIZE) copy_text(text, message);
  if (text_length(text) + text_length(CLOSING_SENTENCE) < ERROR_TEXT_SIZE) {
    append_text(text, CLOSING_SENTENCE);
  }
}

void error_box(Ui& ui, const char* message) {
  char text[ERROR_TEXT_SIZE];
  assemble_error_text(message, text);
  if (ui.error_depth > 0) {
    // Asked for while an error box is being composed: memory has run out,
    // and composing once more would only come back here. The user is told
    // once; the box being composed is not shown after it.
    if (!ui.error_reduced) reduced_error_box(ui, text);
    ui.error_reduced = true;
    return;
  }
  PanelSpec table[ERROR_PANELS];
  std::copy(ERROR_BOX, ERROR_BOX + ERROR_PANELS, table);
  table[5].text = text;
  RowBuffer buffer;
  ++ui.error_depth;
  ui.error_reduced = false;
  int composed = compose_panels(ui, table, ERROR_PANELS, buffer);
  --ui.error_depth;
  bool told = ui.error_reduced;
  ui.error_reduced = false;
  if (!composed || told) return;
  ui.terminal.beep();
  ui.terminal.beep();
  show_rows(ui, ERROR_ROW, ERROR_COLUMN, buffer, ERROR_ROWS, ROLE_ERROR);
  ui.report_screen(ScreenKind::ERROR_BOX, "Error");
  key_loop(ui, KEY_ENTER, KEY_MODE_PLAIN);
  ui.terminal.clear_screen(ROLE_PLAIN);
  free_rows(buffer);
}

void Ui::error_box(const char* message) { bundlet::error_box(*this, message); }

}  // namespace bundlet
