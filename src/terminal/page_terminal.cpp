/*
 * Keeps the page in memory instead of on a display. Each call logs its name through log when
 * keep_log is on, bumps a counter or cursor field, and writes cells into screen. read_key finishes
 * pending idle work and snapshots the page before it asks key_source.
 */
#include "terminal/page_terminal.h"

#include "text/cp437.h"

namespace bundlet {

void PageTerminal::init_video() {
  log("init_video");
  screen.fill(' ', colour_attribute(colour, ROLE_PLAIN));
}

void PageTerminal::save_cursor() {
  log("save_cursor");
  cursor_visible = false;
}

void PageTerminal::restore_console() {
  log("restore_console");
  restored = true;
  cursor_visible = true;
}

void PageTerminal::clear_screen(int role) {
  log("clear");
  ++clears;
  last_clear_role = role;
  screen.fill(' ', colour_attribute(colour, role));
}

void PageTerminal::set_cursor(int row, int column) {
  cursor_row = row;
  cursor_column = column;
}

void PageTerminal::show_cursor() { cursor_visible = true; }

void PageTerminal::hide_cursor() { cursor_visible = false; }

void PageTerminal::put_text(int row, int column, const char* text, uint8_t attribute) {
  log("put");
  screen.put_text(row, column, text, attribute);
}

void PageTerminal::read_key(KeyEvent& event) {
  log("read");
  finish_idle_work();
  if (keep_log) pages_at_read.push_back(screen);
  // With no key source, every wait answers ENTER, scan 1Ch.
  event = key_source ? key_source(*this) : KeyEvent{0x1C, CHAR_ENTER};
  ++keys_read;
}

void PageTerminal::flush_keyboard() { log("flush"); }

void PageTerminal::beep() {
  log("beep");
  ++beeps;
}

void PageTerminal::present() {
  log("present");
  ++presents;
}

std::string PageTerminal::cells_text(int row, int left, int right) const {
  std::string bytes;
  for (int column = left; column <= right; ++column) {
    bytes.push_back(static_cast<char>(screen.character(row, column)));
  }
  // Each cell holds one CP437 byte. right is inclusive, so left 0 to right 79 gives 80 cells.
  return cp437_to_utf8(bytes);
}

}  // namespace bundlet
