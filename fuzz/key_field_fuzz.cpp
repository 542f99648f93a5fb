// What a terminal sends, decoded by the key decoder and typed into the
// acceptance field on the final licence page. Whatever the bytes: the field
// keeps the word's length and shows what it holds, the cursor stays within
// it, no NUL (which would end the word early) is typed into it, and ENTER
// ends the wait only when the field holds the word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "terminal/key_decoder.h"
#include "screen/key_loop.h"

namespace bundlet {
namespace {

constexpr int FIELD_COLUMN = 16;

bool same_word(const std::string& typed, const std::string& word) {
  if (typed.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = typed[i], b = word[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

void check_field(const AcceptanceField& field, const PageTerminal& terminal) {
  require(field.input_field.size() == field.accept_word.size(), "the field changed its length");
  require(field.cursor_column >= FIELD_COLUMN &&
              field.cursor_column <= FIELD_COLUMN + static_cast<int>(field.input_field.size()),
          "the cursor left the field");
  for (size_t i = 0; i < field.input_field.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(field.input_field[i]);
    require(byte != 0, "a NUL was typed into the field");
    require(terminal.screen.character(FIELD_ROW, FIELD_COLUMN + static_cast<int>(i)) == byte,
            "the field on screen differs from what it holds");
  }
}

}  // namespace
}  // namespace bundlet

// Input: the word's length (one byte, below 8), the word (letters), then
// the bytes the terminal sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  if (size < 1) return 0;
  size_t length = data[0] % 8;
  if (size < 1 + length) return 0;
  AcceptanceField field;
  for (size_t i = 0; i < length; ++i) field.accept_word += static_cast<char>('A' + data[1 + i] % 26);

  std::vector<KeyEvent> keys;
  KeyDecoder decoder(true);
  for (size_t at = 1 + length; at < size;) {
    KeyEvent event;
    size_t used = 0;
    Decoded decoded = decoder.decode(data + at, size - at, true, event, used);
    if (decoded == Decoded::KEY) keys.push_back(event);
    at += used > 0 ? used : 1;
  }

  AnsweringTerminal terminal;
  Ui ui{terminal};
  field.field_column = FIELD_COLUMN;
  field.cursor_column = FIELD_COLUMN;
  field.input_field.assign(field.accept_word.size(), ' ');
  size_t next = 0;
  terminal.key_source = [&](const PageTerminal& seen) {
    check_field(field, seen);
    // When the bytes run out the user declines.
    return next < keys.size() ? keys[next++] : KeyEvent{SCAN_F3, 0};
  };
  while (next < keys.size()) {
    int group = key_loop(ui, KEY_ENTER | KEY_F3, KEY_MODE_FIELD, &field);
    check_field(field, terminal);
    if (group == KEY_ENTER) {
      require(same_word(field.input_field, field.accept_word),
              "ENTER was taken without the word in the field");
    }
  }
  return 0;
}
