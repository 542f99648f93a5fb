// A terminal that shows nothing: the page lives in memory, every key comes
// from a key source, and the calls are logged and counted. The publisher's
// preview, the fuzz targets and the tests drive the run's screens on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace bundlet {

class PageTerminal : public Terminal {
 public:
  // Answers one wait; it sees the terminal as the user would at that moment
  // (pages_at_read already holds the page waited on).
  using KeySource = std::function<KeyEvent(const PageTerminal&)>;

  void init_video() override;
  int colour_class() const override { return colour; }
  void save_cursor() override;
  void restore_console() override;
  void clear_screen(int role) override;
  void set_cursor(int row, int column) override;
  void show_cursor() override;
  void hide_cursor() override;
  void put_text(int row, int column, const char* text, uint8_t attribute) override;
  // Keeps the page, then takes the key source's answer (ENTER without one).
  // The idle work is finished first: this user reads slower than any work.
  void read_key(KeyEvent& event) override;
  void flush_keyboard() override;
  void beep() override;
  void present() override;
  const TextPage& page() const override { return screen; }

  // Cells left..right of a row as UTF-8 of their CP437 glyphs.
  std::string cells_text(int row, int left, int right) const;
  // The whole page, one line per row, trailing blanks removed.
  std::string screen_text() const { return screen.text(); }

  KeySource key_source;
  // Off: neither the call log nor the pages at each wait are kept (a long
  // fuzz run).
  bool keep_log = true;

  TextPage screen;
  int colour = 3;
  int beeps = 0;
  int clears = 0;
  int last_clear_role = -1;
  int presents = 0;
  int keys_read = 0;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = true;
  bool restored = false;
  // The page as it stood at each read_key, the screen the user looked at.
  std::vector<TextPage> pages_at_read;
  // The calls in order: "beep", "clear", "put", "read", "flush", "present", ...
  std::vector<std::string> calls;

 protected:
  void log(const char* call) {
    if (keep_log) calls.push_back(call);
  }
};

}  // namespace bundlet
