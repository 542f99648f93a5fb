/*
 * Feeds the page terminal from a script of keys: the constructor routes key_source to next_key,
 * which pops the front key, or fails the test and throws when none is left, while flush_keyboard
 * drops only the typed-ahead keys at the front.
 */
#include "testing/headless_terminal.h"

#include <gtest/gtest.h>

namespace bundlet {

HeadlessTerminal::HeadlessTerminal() {
  key_source = [this](const PageTerminal&) { return next_key(); };
}

KeyEvent HeadlessTerminal::next_key() {
  if (script.empty()) {
    ADD_FAILURE() << "read_key with no key left in the script";
    throw ScriptExhausted();
  }
  KeyEvent event = script.front().event;
  script.pop_front();
  return event;
}

void HeadlessTerminal::flush_keyboard() {
  PageTerminal::flush_keyboard();
  while (!script.empty() && script.front().typed_ahead) {
    script.pop_front();
    ++keys_flushed;
  }
}

HeadlessTerminal& HeadlessTerminal::key(uint8_t scan, uint8_t character, bool typed_ahead) {
  KeyEvent event;
  event.scan = scan;
  event.character = character;
  script.push_back({event, typed_ahead});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::type(const char* text) {
  // Each byte becomes one key with scan code 0.
  for (const char* p = text; *p != '\0'; ++p) key(0, static_cast<uint8_t>(*p));
  return *this;
}

}  // namespace bundlet
