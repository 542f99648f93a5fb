#include <string>

#include "licence/licence.h"
#include "screen/key_loop.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

constexpr int TITLE_PANEL = 1;
constexpr int COPYRIGHT_PANEL = 2;
constexpr int NOTICE_PANEL = 3;
constexpr int NOTICE_PANELS = 6;

// The opening screen: the program's name over the description, the
// copyright below it, the redistribution notice, and the way on.
const PanelSpec NOTICE_TABLE[NOTICE_PANELS] = {
    {0, 0, 24, 79, FRAME_SINGLE, nullptr, 0, TEXT_PLACE, nullptr},
    {2, 2, 6, 77, FRAME_DOUBLE, nullptr, 0, TEXT_PLACE, nullptr},   // title, description
    {8, 5, 13, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},    // copyright
    {15, 5, 20, 74, FRAME_NONE, nullptr, 0, TEXT_FLOW, nullptr},    // notice
    {22, 1, 22, 78, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {23, 1, 23, 78, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "Press ENTER to continue"},
};

// The notice: its lead, the publisher's name, then the template.
constexpr const char* NOTICE_LEAD = "You are authorized by ";
constexpr const char* NOTICE_TEMPLATE =
    " to copy and distribute '' only.  The files created by '' "
    "may be subject to preexisting license agreements which continue to apply.  You must also "
    "reproduce and include the copyright notice on any copy, modification or portion merged "
    "into another program.";

// The title keeps at least one line character on each side of it between
// the corners of the double frame (columns 2 to 77).
constexpr size_t MAX_TITLE = 72;

// " NAME ": the program name up to its first "." between two blanks, a
// name too long for the frame shortened with "...".
std::string notice_title(const char* program_name) {
  std::string name(program_name);
  name = name.substr(0, name.find('.'));
  return " " + shown_program_name(name, MAX_TITLE - 2) + " ";
}

// The first of rows 8 to 13 whose columns 5 to 76 are all blank, or -1.
int first_blank_copyright_row(const RowBuffer& buffer) {
  for (int row = 8; row <= 13; ++row) {
    const char* text = buffer.rows[row].get();
    bool blank = true;
    for (int column = 5; column <= 76 && blank; ++column) blank = text[column] == ' ';
    if (blank) return row;
  }
  return -1;
}

const char* or_empty(const char* text) { return text ? text : ""; }

// The inner box of a panel of the notice: its box less the frame.
NoticeBox inner_box(int panel) {
  const PanelSpec& spec = NOTICE_TABLE[panel];
  int top = spec.top, left = spec.left, bottom = spec.bottom, right = spec.right;
  RowBuffer nothing;  // no rows: only the box shrinks
  draw_frame(top, left, bottom, right, nullptr, spec.frame, nothing);
  return {bottom - top + 1, right - left + 1};
}

}  // namespace

NoticeBox description_box() { return inner_box(TITLE_PANEL); }

NoticeBox copyright_box() { return inner_box(COPYRIGHT_PANEL); }

int show_notice(Ui& ui, const char* program_name, const LicenceTexts& texts, RowBuffer& buffer) {
  free_rows(buffer);
  std::string title = notice_title(program_name);
  Text rest = fill_template(NOTICE_TEMPLATE, shown_program_name(program_name).c_str());
  std::string notice = rest ? NOTICE_LEAD + std::string(ui.publisher_name()) + rest.get() : "";
  if (!rest) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }

  PanelSpec table[NOTICE_PANELS];
  for (int p = 0; p < NOTICE_PANELS; ++p) table[p] = NOTICE_TABLE[p];
  table[TITLE_PANEL].title = title.c_str();
  table[TITLE_PANEL].text = or_empty(texts.description.get());
  table[COPYRIGHT_PANEL].text = or_empty(texts.copyright.get());
  table[NOTICE_PANEL].text = notice.c_str();
  if (!compose_panels(ui, table, NOTICE_PANELS, buffer)) return 0;

  // A short copyright lets the notice move up to one blank row below it.
  int blank_row = first_blank_copyright_row(buffer);
  if (blank_row >= 0) {
    table[NOTICE_PANEL].top = static_cast<uint8_t>(blank_row + 2);
    if (!compose_panels(ui, table, NOTICE_PANELS, buffer)) return 0;
  }

  show_rows(ui, 0, 0, buffer, SCREEN_ROWS, ROLE_NORMAL);
  free_rows(buffer);
  ui.report_screen(ScreenKind::NOTICE, "notice");
  return key_loop(ui, KEY_ENTER, KEY_MODE_PLAIN);
}

}  // namespace bundlet
