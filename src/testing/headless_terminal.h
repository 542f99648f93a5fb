// The page terminal with a key script for tests: keys come from the script,
// and a screen that would wait with none left fails its test.
#pragma once

#include <deque>
#include <stdexcept>

#include "terminal/page_terminal.h"

namespace bundlet {

// Thrown by read_key when the script has no key left, so that a screen that
// would wait for ever fails its test instead of hanging it.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

class HeadlessTerminal : public PageTerminal {
 public:
  HeadlessTerminal();
  HeadlessTerminal(const HeadlessTerminal&) = delete;  // the key source points at this one

  // Discards the keys at the front of the script that are marked typed ahead.
  void flush_keyboard() override;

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

  int keys_flushed = 0;

 private:
  struct ScriptedKey {
    KeyEvent event;
    bool typed_ahead;
  };
  KeyEvent next_key();

  std::deque<ScriptedKey> script;
};

}  // namespace bundlet
