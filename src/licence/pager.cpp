#include <string>
#include <utility>

#include "licence/licence.h"
#include "screen/dialogs.h"
#include "screen/key_loop.h"
#include "screen/text_flow.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

constexpr int PAGER_PANELS = 3;

// The frame every licence page shares: the title on row 1 over a rule; the
// header, the text and the instructions are laid out below it per page.
const PanelSpec PAGER_TABLE[PAGER_PANELS] = {
    {0, 0, 24, 79, FRAME_SINGLE, nullptr, 0, TEXT_PLACE, nullptr},
    {1, 1, 1, 78, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "License Agreement"},
    {2, 1, 2, 78, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
};

constexpr const char* READING_HEADER =
    "Please read the license agreement shown below.  You must view the entire agreement "
    "before you may accept it.";
constexpr const char* READING_INSTRUCTIONS =
    "If you decline the agreement, press F3.^To view the next portion of text, press PG DN.";
constexpr const char* BACK_INSTRUCTION = "To review a previous portion, press PG UP.";
constexpr const char* FINAL_HEADER = "Please read the license agreement shown below.";
constexpr const char* FINAL_INSTRUCTIONS =
    "If you decline the license agreement, press F3.^To accept the license agreement, "
    "type '' and press ENTER.";
constexpr const char* ACCEPTANCE_LABEL = "Acceptance:";

// Header and instructions: columns 4 to 76, never below row 23.
constexpr int BLOCK_LEFT = 4;
constexpr int BLOCK_RIGHT = 76;
constexpr int BLOCK_BOTTOM = 23;
constexpr int HEADER_TOP = 3;
constexpr int RULE_LEFT = 1;
constexpr int RULE_RIGHT = 78;
constexpr int LAST_ROW = SCREEN_ROWS - 1;

// Lays out one header or instruction text from `top`; returns its last row.
int flow_block(RowBuffer& buffer, int top, const char* text) {
  int last = top;
  flow_text(top, BLOCK_LEFT, BLOCK_BOTTOM, BLOCK_RIGHT, text, 0, buffer, &last);
  return last;
}

// Moves the `height` rows from `top` down so that the last one lands on row
// 23, above the bottom frame line, by exchanging row references. From the
// lowest row up, so a block that overlaps its new place still arrives whole.
void move_to_bottom(RowBuffer& buffer, int top, int height) {
  for (int k = height - 1; k >= 0; --k) {
    std::swap(buffer.rows[top + k], buffer.rows[LAST_ROW - height + k]);
  }
}

// Lays out the instruction texts from row `top`; returns the row after them.
int flow_instructions(RowBuffer& buffer, int top, const char* const* lines, int count) {
  int row = top;
  for (int i = 0; i < count; ++i) row = flow_block(buffer, row, lines[i]) + 1;
  return row;
}

// Lays out page text from byte `start` of the body into the text area;
// returns the bytes it used.
int lay_out_text(Pager& pager, int start, const TextArea& area) {
  int last = area.top;
  return flow_text(area.top, PAGE_TEXT_LEFT, area.bottom, PAGE_TEXT_RIGHT, pager.body, start,
                   pager.buffer, &last);
}

bool shows_as_glyph(char c) { return c != ' ' && c != '\r' && c != '\n' && c != '^'; }

// Bytes of body[from, to) that the text flow puts on screen as a glyph.
int glyph_bytes(const Pager& pager, int from, int to) {
  int count = 0;
  for (int i = from; i < to; ++i) count += shows_as_glyph(pager.body[i]);
  return count;
}

// The bytes page `page` shows from `start` in the given layout; -1 when the
// layout could not be composed.
int measure_page(Pager& pager, int page, int start, bool final_page) {
  TextArea area;
  if (compose_pager(pager.ui, pager.field.accept_word, pager.buffer, final_page, page == 0,
                    area) < 0) {
    return -1;
  }
  return lay_out_text(pager, start, area);
}

// True when no byte from `from` to the end of the body would show anything:
// blanks, line breaks and "^" only.
bool nothing_left(const Pager& pager, int from) { return glyph_bytes(pager, from, pager.size) == 0; }

int page_action(int key_group) {
  if (key_group == KEY_PAGE_FORWARD) return PAGE_FORWARD;
  if (key_group == KEY_PAGE_BACK) return PAGE_BACK;
  return PAGE_DECLINE;
}

}  // namespace

int compose_pager(Ui& ui, const std::string& accept_word, RowBuffer& buffer, bool final_page,
                  bool first, TextArea& area) {
  Text acceptance;
  if (final_page) {
    acceptance = fill_template(FINAL_INSTRUCTIONS, accept_word.c_str());
    if (!acceptance) {
      ui.error_box(MSG_MEMORY);
      return -1;
    }
  }
  if (!compose_panels(ui, PAGER_TABLE, PAGER_PANELS, buffer)) return -1;

  int header_last = flow_block(buffer, HEADER_TOP, final_page ? FINAL_HEADER : READING_HEADER);
  draw_rule(header_last + 1, RULE_LEFT, RULE_RIGHT, buffer, FRAME_SINGLE);
  int block_top = header_last + 3;
  draw_rule(block_top, RULE_LEFT, RULE_RIGHT, buffer, FRAME_SINGLE);

  const char* lines[3];
  int count = 0;
  int field_column = 0;
  if (final_page) {
    if (!first) lines[count++] = BACK_INSTRUCTION;
    lines[count++] = acceptance.get();
    lines[count++] = ACCEPTANCE_LABEL;
    field_column = text_length(ACCEPTANCE_LABEL) + 6;
  } else {
    lines[count++] = READING_INSTRUCTIONS;
    if (!first) lines[count++] = BACK_INSTRUCTION;
  }
  int height = flow_instructions(buffer, block_top + 1, lines, count) - block_top;
  move_to_bottom(buffer, block_top, height);

  // One blank row below rule 1 and one above rule 2.
  area.top = block_top;
  area.bottom = LAST_ROW - height - 2;
  return field_column;
}

int paginate(Pager& pager) {
  for (int& start : pager.page_starts) start = 0;
  int start = 0;
  for (int page = 0; page < MAX_PAGES; ++page) {
    pager.page_starts[page] = start;
    // A page is the final one only when its final layout shows all that is
    // left, so no licence text is ever hidden behind the acceptance field.
    int used = measure_page(pager, page, start, true);
    if (used < 0) return -1;
    if (nothing_left(pager, start + used) || page == MAX_PAGES - 1) return page;
    used = measure_page(pager, page, start, false);
    if (used < 0) return -1;
    start += used;
  }
  return MAX_PAGES - 1;
}

int show_page(Pager& pager, int page, int last) {
  bool final_page = page >= last;
  TextArea area;
  int field_column = compose_pager(pager.ui, pager.field.accept_word, pager.buffer, final_page,
                                   page == 0, area);
  if (field_column < 0) return PAGE_DECLINE;
  lay_out_text(pager, pager.page_starts[page], area);
  pager.ui.report_screen(final_page ? ScreenKind::LICENCE_FINAL_PAGE : ScreenKind::LICENCE_PAGE,
                         "licence page " + std::to_string(page + 1), page + 1);
  if (!final_page) return page_keys(pager.ui, pager.buffer);
  pager.field.field_column = field_column;
  return accept_keys(pager.ui, pager.field, pager.buffer);
}

int page_keys(Ui& ui, const RowBuffer& buffer) {
  show_rows(ui, 0, 0, buffer, SCREEN_ROWS, ROLE_NORMAL);
  return page_action(key_loop(ui, KEY_ENTER | KEY_ESCAPE | KEY_F3, KEY_MODE_PAGING));
}

int accept_keys(Ui& ui, AcceptanceField& field, const RowBuffer& buffer) {
  show_rows(ui, 0, 0, buffer, SCREEN_ROWS, ROLE_NORMAL);
  int key_group = key_loop(ui, KEY_ENTER | KEY_ESCAPE | KEY_F3, KEY_MODE_FIELD, &field);
  ui.terminal.hide_cursor();
  return page_action(key_group);
}

int run_pager(Ui& ui, AcceptanceField& field, const char* body, int size, RowBuffer& buffer) {
  free_rows(buffer);
  if (body == nullptr) body = "";
  // The body ends at its NUL whatever size it is said to have.
  int length = text_length(body);
  if (size < 0 || size > length) size = length;
  Pager pager{ui, field, buffer, body, size};

  // Pages that cannot be measured are declined like a page that cannot be
  // shown: ENTER in the dialog ends the pager, ESC tries again.
  int last;
  while ((last = paginate(pager)) < 0) {
    if (confirm_incomplete(ui) == KEY_ENTER) return 0;
  }
  int page = 0;
  for (;;) {
    int action = show_page(pager, page, last);
    if (action == PAGE_FORWARD) {
      if (page == last) return 1;
      ++page;
    } else if (action == PAGE_BACK) {
      if (page > 0) --page;
    } else if (confirm_incomplete(ui) == KEY_ENTER) {
      return 0;
    }
  }
}

}  // namespace bundlet
