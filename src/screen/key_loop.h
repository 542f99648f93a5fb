// The one place where the run waits for the user.
#pragma once

#include <cstdint>

#include "screen/ui.h"

namespace bundlet {

// Key groups; a waiting screen passes the groups that may end the wait.
enum KeyGroup { KEY_ENTER = 1, KEY_ESCAPE = 2, KEY_F3 = 4 };

// Waits until a key of `key_set` (or, in field mode, ENTER on a field that
// matches the acceptance word) ends the wait; returns its group.
int key_loop(Ui& ui, int key_set, bool field_mode, bool page_mode);

// Blanks the field position under the cursor, in the field and on screen.
void erase_input_char(Ui& ui, uint8_t attribute);

}  // namespace bundlet
