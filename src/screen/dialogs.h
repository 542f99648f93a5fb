// The message dialog and the three status dialogs built on it.
#pragma once

#include "screen/ui.h"

namespace bundlet {

inline constexpr int PROGRESS_THRESHOLD = 1000;

// Title, body and prompt (or null) in a 15 x 50 box at row 3, column 16,
// reported as a screen of `kind` under its title. Returns the key loop's
// result, 2 when the box cannot be composed; with key set 0 it returns at
// once.
int message_dialog(Ui& ui, ScreenKind kind, const char* title, const char* body,
                   const char* prompt, int key_set, int role);

// "Copy Incomplete": KEY_ENTER when the person leaves (the screen is
// cleared), KEY_ESCAPE when they go back, or when the box cannot be
// composed.
int confirm_incomplete(Ui& ui);
void show_copy_complete(Ui& ui);
// Stands on screen while the files are written.
void show_copying(Ui& ui);

}  // namespace bundlet
