// What the fuzz targets share: a terminal that answers every wait with
// ENTER, and the check that ends a run with a finding.
#pragma once

#include <cstdint>

#include "platform/terminal.h"

namespace bundlet {

// Ends the process with `what` on standard error when `holds` is false, so
// that libFuzzer keeps the input as a crash.
void require(bool holds, const char* what);

// A display-less terminal: error boxes and dialogs return at once because
// every key is ENTER. A run that waits more than MAX_KEYS times is taken
// for one that would never end.
class AnsweringTerminal : public Terminal {
 public:
  static constexpr int MAX_KEYS = 1000;

  void init_video() override {}
  int colour_class() const override { return 3; }
  void save_cursor() override {}
  void restore_console() override {}
  void clear_screen(int role) override { screen.fill(' ', colour_attribute(3, role)); }
  void set_cursor(int row, int column) override {}
  void show_cursor() override {}
  void hide_cursor() override {}
  void put_text(int row, int column, const char* text, uint8_t attribute) override {
    screen.put_text(row, column, text, attribute);
  }
  void read_key(KeyEvent& event) override;
  void flush_keyboard() override {}
  void beep() override {}
  void present() override {}
  const TextPage& page() const override { return screen; }

  TextPage screen;
  int keys_read = 0;
};

}  // namespace bundlet
