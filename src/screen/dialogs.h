// The message dialog, the three status dialogs built on it, and the error box.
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

// "Copy Incomplete": 1 after ENTER (screen cleared), 2 after ESC.
int confirm_incomplete(Ui& ui);
void show_copy_complete(Ui& ui);
// Stands on screen while the files are written.
void show_copying(Ui& ui);

// The error box; Ui::error_box calls this.
void error_box(Ui& ui, const char* message);

inline constexpr int ERROR_TEXT_SIZE = 256;
// The text the error box shows: the message when it has at most 255
// characters, then the closing sentence when the text holds at most 220.
void assemble_error_text(const char* message, char (&text)[ERROR_TEXT_SIZE]);

}  // namespace bundlet
