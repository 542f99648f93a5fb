// The one place where the run waits for the user.
#pragma once

#include <cstdint>
#include <string>

#include "screen/ui.h"

namespace bundlet {

// Key groups; a waiting screen passes the groups that may end the wait.
enum KeyGroup { KEY_ENTER = 1, KEY_ESCAPE = 2, KEY_F3 = 4 };

// On a licence page the groups are page actions: PG DN ends the wait as
// ENTER does (forward), PG UP as ESC does (back).
inline constexpr int KEY_PAGE_FORWARD = KEY_ENTER;
inline constexpr int KEY_PAGE_BACK = KEY_ESCAPE;

// The one-line input field on screen row 23 in which the acceptance word is
// typed. The main sequence owns it: load_texts fills the word, the final
// licence page places the field, the key loop edits it.
struct AcceptanceField {
  std::string accept_word;  // 0 to 45 characters
  std::string input_field;  // as long as accept_word; blanks until typed
  int field_column = 0;     // screen column of the field's first character
  int cursor_column = 0;    // field_column .. field_column + length
};

inline constexpr int FIELD_ROW = 23;

// What a wait understands besides its key set: PG UP and PG DN on a licence
// page, and on the final page also the acceptance field.
enum KeyMode { KEY_MODE_PLAIN, KEY_MODE_PAGING, KEY_MODE_FIELD };

// Waits until a key of `key_set` (or, in field mode, ENTER on a field that
// matches the acceptance word) ends the wait; returns its group. `field` is
// used, and must be given, only in KEY_MODE_FIELD.
int key_loop(Ui& ui, int key_set, KeyMode mode, AcceptanceField* field = nullptr);

// Blanks the field position under the cursor, in the field and on screen.
void erase_input_char(Ui& ui, AcceptanceField& field, uint8_t attribute);

}  // namespace bundlet
