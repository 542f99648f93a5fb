#include "screen/key_loop.h"

#include "text/text_helpers.h"

namespace bundlet {

namespace {

// The wait of one key_loop run.
struct KeyLoop {
  Ui& ui;
  AcceptanceField& field;
  int key_set;
  bool field_mode;
  bool page_mode;
  uint8_t attribute;
  int length;

  int field_end() const { return field.field_column + length; }

  void show_field() {
    field.cursor_column = field.field_column;
    ui.terminal.put_text(FIELD_ROW, field.field_column - 1, "[", attribute);
    ui.terminal.put_text(FIELD_ROW, field.field_column, field.input_field.c_str(), attribute);
    ui.terminal.put_text(FIELD_ROW, field_end(), "]", attribute);
    ui.terminal.show_cursor();
  }

  // Keys without a character: known by the scan code alone. 0 goes on.
  int extended_key(uint8_t scan) {
    int& cursor = field.cursor_column;
    switch (scan) {
      case SCAN_F3:
        return key_set & KEY_F3;
      case SCAN_PG_UP:
        return (field_mode || page_mode) ? key_set & KEY_PAGE_BACK : 0;
      case SCAN_PG_DN:
        return (page_mode && !field_mode) ? key_set & KEY_PAGE_FORWARD : 0;
      case SCAN_LEFT:
        if (field_mode && cursor > field.field_column) --cursor;
        return 0;
      case SCAN_RIGHT:
        if (field_mode && cursor < field_end() - 1) ++cursor;
        return 0;
      case SCAN_DEL:
        if (field_mode && cursor < field_end()) erase_input_char(ui, field, attribute);
        return 0;
      default:
        return 0;
    }
  }

  // Keys known by their character code. 0 goes on.
  int character_key(uint8_t character) {
    switch (character) {
      case CHAR_ENTER:
        if (!field_mode) return key_set & KEY_ENTER;
        // A matching word ends the wait whatever the key set holds.
        if (compare_no_case(field.input_field.c_str(), field.accept_word.c_str(),
                            text_length(field.input_field.c_str())) == 0) {
          return KEY_ENTER;
        }
        ui.terminal.beep();
        return 0;
      case CHAR_ESCAPE:
        return key_set & KEY_ESCAPE;
      case CHAR_BACKSPACE:
        if (field_mode && field.cursor_column > field.field_column) {
          --field.cursor_column;
          erase_input_char(ui, field, attribute);
        }
        return 0;
      default:
        if (field_mode && field.cursor_column < field_end()) {
          // Typing overwrites; nothing is filtered.
          field.input_field[field.cursor_column - field.field_column] = static_cast<char>(character);
          const char shown[2] = {static_cast<char>(character), '\0'};
          ui.terminal.put_text(FIELD_ROW, field.cursor_column, shown, attribute);
          ++field.cursor_column;
        }
        return 0;
    }
  }
};

}  // namespace

int key_loop(Ui& ui, int key_set, KeyMode mode, AcceptanceField* field_in) {
  // Outside field mode the field is neither shown nor touched.
  AcceptanceField unused;
  AcceptanceField& field = field_in ? *field_in : unused;
  bool field_mode = mode == KEY_MODE_FIELD;
  bool page_mode = mode != KEY_MODE_PLAIN;
  if (field_mode && field.input_field.size() != field.accept_word.size()) {
    // The field is always exactly as long as the word it is compared with.
    field.input_field.resize(field.accept_word.size(), ' ');
  }
  KeyLoop loop{ui, field, key_set, field_mode, page_mode, ui.attribute(ROLE_FIELD),
               static_cast<int>(field.input_field.size())};
  // A key pressed before this screen was ready must not end its wait.
  ui.terminal.flush_keyboard();
  if (field_mode) loop.show_field();
  for (;;) {
    ui.terminal.set_cursor(FIELD_ROW, field.cursor_column);
    KeyEvent event;
    ui.terminal.read_key(event);
    bool extended = event.character == 0x00 || event.character == 0xE0;
    int result = extended ? loop.extended_key(event.scan) : loop.character_key(event.character);
    if (result != 0) return result;
  }
}

void erase_input_char(Ui& ui, AcceptanceField& field, uint8_t attribute) {
  int position = field.cursor_column - field.field_column;
  // On the closing bracket there is no field character to blank.
  if (position < 0 || position >= static_cast<int>(field.input_field.size())) return;
  field.input_field[position] = ' ';
  ui.terminal.put_text(FIELD_ROW, field.cursor_column, " ", attribute);
}

}  // namespace bundlet
