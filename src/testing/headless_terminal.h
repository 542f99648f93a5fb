// A terminal without a display for tests: the page lives in memory, keys come
// from a script, and every effect the screens rely on is counted.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace bundlet {

// Thrown by read_key when the script has no key left, so that a screen that
// would wait for ever fails its test instead of hanging it.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

class HeadlessTerminal : public Terminal {
 public:
  void init_video() override;
  int colour_class() const override { return colour; }
  void save_cursor() override;
  void restore_console() override;
  void clear_screen(int role) override;
  void set_cursor(int row, int column) override;
  void show_cursor() override;
  void hide_cursor() override;
  void put_text(int row, int column, const char* text, uint8_t attribute) override;
  // Takes the next key of the script; on an empty script the test fails and
  // ScriptExhausted is thrown.
  void read_key(KeyEvent& event) override;
  // Discards the keys at the front of the script that are marked typed ahead.
  void flush_keyboard() override;
  void beep() override;
  void present() override;
  const TextPage& page() const override { return screen; }

  // Script helpers; each appends one key (type: one key per byte).
  HeadlessTerminal& key(uint8_t scan, uint8_t character, bool typed_ahead = false);
  HeadlessTerminal& enter() { return key(0x1C, CHAR_ENTER); }
  HeadlessTerminal& escape() { return key(0x01, CHAR_ESCAPE); }
  HeadlessTerminal& backspace() { return key(0x0E, CHAR_BACKSPACE); }
  HeadlessTerminal& f3() { return key(SCAN_F3, 0); }
  HeadlessTerminal& pg_up() { return key(SCAN_PG_UP, 0); }
  HeadlessTerminal& pg_dn() { return key(SCAN_PG_DN, 0); }
  HeadlessTerminal& left() { return key(SCAN_LEFT, 0); }
  HeadlessTerminal& right() { return key(SCAN_RIGHT, 0); }
  HeadlessTerminal& del() { return key(SCAN_DEL, 0); }
  HeadlessTerminal& type(const char* text);
  // A key already waiting when the next flush_keyboard comes.
  HeadlessTerminal& typed_ahead(KeyEvent event) { return key(event.scan, event.character, true); }
  size_t keys_left() const { return script.size(); }

  // Cells left..right of a row as UTF-8 of their CP437 glyphs.
  std::string cells_text(int row, int left, int right) const;
  // The whole page, one line per row, trailing blanks removed.
  std::string screen_text() const;

  TextPage screen;
  int colour = 3;
  int beeps = 0;
  int clears = 0;
  int last_clear_role = -1;
  int presents = 0;
  int keys_read = 0;
  int keys_flushed = 0;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = true;
  bool restored = false;
  // The page as it stood at each read_key, the screen the user looked at.
  std::vector<TextPage> pages_at_read;
  // The calls in order: "beep", "clear", "put", "read", "flush", "present", ...
  std::vector<std::string> calls;

 private:
  struct ScriptedKey {
    KeyEvent event;
    bool typed_ahead;
  };
  std::deque<ScriptedKey> script;
};

}  // namespace bundlet
