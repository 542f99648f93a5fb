// The console, video and keyboard services: the one place where the run
// touches the display, the keyboard and the bell. The page is an 80 x 25
// grid of code page 437 characters with PC text attributes; what is written
// is presented to the terminal before every wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "terminal/text_page.h"

namespace bundlet {

// PC scan code and character code of one key.
struct KeyEvent {
  uint8_t scan = 0;
  uint8_t character = 0;
};

// Scan codes of the keys that carry no character (character code 00h or
// E0h), and the character codes with a meaning of their own.
enum : uint8_t {
  SCAN_F3 = 0x3D,
  SCAN_PG_UP = 0x49,
  SCAN_LEFT = 0x4B,
  SCAN_RIGHT = 0x4D,
  SCAN_PG_DN = 0x51,
  SCAN_DEL = 0x53,
  CHAR_BACKSPACE = 0x08,
  CHAR_ENTER = 0x0D,
  CHAR_ESCAPE = 0x1B,
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Starts the display and fixes the colour class for the run.
  virtual void init_video() = 0;
  virtual int colour_class() const = 0;
  // Keeps the cursor for restore_console and hides it.
  virtual void save_cursor() = 0;
  // Gives the terminal back as it was found.
  virtual void restore_console() = 0;

  // Every cell becomes a blank in the role's attribute.
  virtual void clear_screen(int role) = 0;
  virtual void set_cursor(int row, int column) = 0;
  virtual void show_cursor() = 0;
  virtual void hide_cursor() = 0;
  virtual void put_text(int row, int column, const char* text, uint8_t attribute) = 0;
  // Waits for one key.
  virtual void read_key(KeyEvent& event) = 0;
  // Discards every key already typed.
  virtual void flush_keyboard() = 0;
  // One tone of about 165 ms; returns when it has ended.
  virtual void beep() = 0;
  // Makes what has been written visible without waiting (a screen that
  // stands while work goes on).
  virtual void present() = 0;

  virtual const TextPage& page() const = 0;

  // Work the run does while the user reads (checking the bundle's payload
  // during the licence). `work` does one bounded slice, a few milliseconds,
  // and returns whether more remains. Every wait for a key runs a slice
  // whenever no key is ready, polling without sleep while work remains; the
  // wait sleeps only once the work has said it is done, and the work is
  // then dropped. A new call replaces the work; an empty one clears it. The
  // work must not use the terminal.
  void set_idle_work(std::function<bool()> work) { idle_work_ = std::move(work); }
  bool idle_work_left() const { return static_cast<bool>(idle_work_); }
  // Runs what remains of the idle work at once (the run needs its result).
  void finish_idle_work() {
    while (run_idle_slice()) {
    }
  }

 protected:
  // One slice of the idle work, if any; true when more remains.
  bool run_idle_slice() {
    if (!idle_work_) return false;
    if (idle_work_()) return true;
    idle_work_ = nullptr;
    return false;
  }

 private:
  std::function<bool()> idle_work_;
};

}  // namespace bundlet
