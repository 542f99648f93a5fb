#include "testing/headless_terminal.h"

#include <gtest/gtest.h>

#include "text/cp437.h"

namespace bundlet {

void HeadlessTerminal::init_video() {
  calls.push_back("init_video");
  screen.fill(' ', colour_attribute(colour, ROLE_PLAIN));
}

void HeadlessTerminal::save_cursor() {
  calls.push_back("save_cursor");
  cursor_visible = false;
}

void HeadlessTerminal::restore_console() {
  calls.push_back("restore_console");
  restored = true;
  cursor_visible = true;
}

void HeadlessTerminal::clear_screen(int role) {
  calls.push_back("clear");
  ++clears;
  last_clear_role = role;
  screen.fill(' ', colour_attribute(colour, role));
}

void HeadlessTerminal::set_cursor(int row, int column) {
  cursor_row = row;
  cursor_column = column;
}

void HeadlessTerminal::show_cursor() { cursor_visible = true; }

void HeadlessTerminal::hide_cursor() { cursor_visible = false; }

void HeadlessTerminal::put_text(int row, int column, const char* text, uint8_t attribute) {
  calls.push_back("put");
  screen.put_text(row, column, text, attribute);
}

void HeadlessTerminal::read_key(KeyEvent& event) {
  calls.push_back("read");
  pages_at_read.push_back(screen);
  if (script.empty()) {
    ADD_FAILURE() << "read_key with no key left in the script";
    throw ScriptExhausted();
  }
  event = script.front().event;
  script.pop_front();
  ++keys_read;
}

void HeadlessTerminal::flush_keyboard() {
  calls.push_back("flush");
  while (!script.empty() && script.front().typed_ahead) {
    script.pop_front();
    ++keys_flushed;
  }
}

void HeadlessTerminal::beep() {
  calls.push_back("beep");
  ++beeps;
}

void HeadlessTerminal::present() {
  calls.push_back("present");
  ++presents;
}

HeadlessTerminal& HeadlessTerminal::key(uint8_t scan, uint8_t character, bool typed_ahead) {
  KeyEvent event;
  event.scan = scan;
  event.character = character;
  script.push_back({event, typed_ahead});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::type(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) key(0, static_cast<uint8_t>(*p));
  return *this;
}

std::string HeadlessTerminal::cells_text(int row, int left, int right) const {
  std::string bytes;
  for (int column = left; column <= right; ++column) {
    bytes.push_back(static_cast<char>(screen.character(row, column)));
  }
  return cp437_to_utf8(bytes);
}

std::string HeadlessTerminal::screen_text() const { return screen.text(); }

}  // namespace bundlet
