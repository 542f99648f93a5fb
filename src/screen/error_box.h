// The error box: the run's one way to report a failure, drawn by
// Ui::error_box.
#pragma once

#include "screen/ui.h"

namespace bundlet {

// The error box; Ui::error_box calls this.
void error_box(Ui& ui, const char* message);

inline constexpr int ERROR_TEXT_SIZE = 256;
// The text the error box shows: the message when it has at most 255
// characters, then the closing sentence when the text holds at most 220.
void assemble_error_text(const char* message, char (&text)[ERROR_TEXT_SIZE]);

}  // namespace bundlet
