// The licence phases: loading the texts, the distribution notice and the
// licence pager.
#pragma once

#include "archive/archive.h"
#include "screen/key_loop.h"
#include "screen/panels.h"
#include "screen/ui.h"
#include "text/heap.h"

namespace bundlet {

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
// `field` and makes its blank input field. 1 when ready, 0 after an error box.
int load_texts(Archive& archive, Ui& ui, LicenceTexts& texts, AcceptanceField& field);

// A box of the notice in rows and columns of text.
struct NoticeBox {
  int rows;
  int columns;
};

// The boxes of the notice that the description and the copyright are placed in.
NoticeBox description_box();
NoticeBox copyright_box();

// The opening screen; 1 after ENTER, 0 when it cannot be composed.
int show_notice(Ui& ui, const char* program_name, const LicenceTexts& texts, RowBuffer& buffer);

// Pages through the licence body, the word typed into `field`; 1 when
// accepted, 0 when declined.
int run_pager(Ui& ui, AcceptanceField& field, const char* body, int size, RowBuffer& buffer);

// The pages of one pager run: the licence body and where each page's text
// begins in it (byte offsets).
struct Pager {
  Ui& ui;
  AcceptanceField& field;
  RowBuffer& buffer;
  const char* body;
  int size;
  int page_starts[MAX_PAGES] = {};
};

// The rows of a composed page into which its share of the licence goes.
struct TextArea {
  int top = 0;
  int bottom = 0;
};

inline constexpr int PAGE_TEXT_LEFT = 6;
inline constexpr int PAGE_TEXT_RIGHT = 73;

// Page actions of show_page, page_keys and accept_keys.
enum PageAction { PAGE_FORWARD = 0, PAGE_BACK = 1, PAGE_DECLINE = 2 };

// Composes the frame, header, rules and instructions of a reading page or
// (`final_page`) of the final page, which asks for `accept_word`; `first`
// leaves the back instruction out. Returns the screen column of the
// acceptance field on the final page, 0 on a reading page, -1 after an error
// box.
int compose_pager(Ui& ui, const std::string& accept_word, RowBuffer& buffer, bool final_page,
                  bool first, TextArea& area);

// Cuts the body into pages and fills page_starts. Returns the last page's
// index (0 to MAX_PAGES - 1), -1 when a page could not be composed.
int paginate(Pager& pager);

// Composes and shows page `page`, then waits for its keys; a PageAction.
int show_page(Pager& pager, int page, int last);

// Shows the composed page and waits on a reading page / on the final page
// with the input field; a PageAction.
int page_keys(Ui& ui, const RowBuffer& buffer);
int accept_keys(Ui& ui, AcceptanceField& field, const RowBuffer& buffer);

}  // namespace bundlet
