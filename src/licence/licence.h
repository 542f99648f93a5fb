// The licence phases: loading the texts, the distribution notice and the
// licence pager.
#pragma once

#include "archive/archive.h"
#include "screen/panels.h"
#include "screen/ui.h"
#include "text/heap.h"

namespace bundlet {

inline constexpr int MAX_ACCEPT_WORD = 45;
inline constexpr int MAX_PAGES = 50;

// The three texts of the archive, each NUL-terminated, and the licence body
// behind its acceptance-word header.
struct LicenceTexts {
  Text description;
  Text licence;
  Text copyright;
  const char* body = nullptr;  // inside `licence`
  int body_size = 0;
};

// Loads the texts, cuts the acceptance word out of the licence header into
// ui.field and makes the blank input field. 1 when ready, 0 after an error box.
int load_texts(Archive& archive, Ui& ui, LicenceTexts& texts);

// The opening screen; 1 after ENTER, 0 when it cannot be composed.
int show_notice(Ui& ui, const char* program_name, const LicenceTexts& texts, RowBuffer& buffer);

// Pages through the licence body; 1 when accepted, 0 when declined.
int run_pager(Ui& ui, const char* body, int size, RowBuffer& buffer);

}  // namespace bundlet
