// The state the screens share for the whole run: the terminal, and the error
// box as the run's one way to report a failure.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "terminal/terminal.h"
#include "text/error_report.h"
#include "text/messages.h"

namespace bundlet {

// The screens of a run, by what they ask of the person in front of them.
enum class ScreenKind {
  NOTICE,              // ENTER goes on
  LICENCE_PAGE,        // a reading page: PG DN or ENTER on, PG UP back, F3 declines
  LICENCE_FINAL_PAGE,  // the page with the acceptance field
  EXISTING_FILES,      // ENTER overwrites, F3 stops
  DIALOG_INCOMPLETE,   // ENTER leaves, ESC goes back
  DIALOG_COPYING,      // stands without a wait while the files are written
  DIALOG_COMPLETE,     // ENTER leaves
  ERROR_BOX,           // ENTER leaves
};

// A screen as it reports itself: what it is, and the title it goes by
// ("notice", "licence page 2", a dialog's own title, "Error").
struct ShownScreen {
  ScreenKind kind;
  std::string title;
  int licence_page = 0;  // from 1 on a licence page, else 0
};

// Told of every screen of a run as it is put up: before the run waits on it,
// or before it is presented when it stands without a wait.
class ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  virtual void screen_shown(const ShownScreen& screen) = 0;
};

class Ui : public ErrorReport {
 public:
  explicit Ui(Terminal& screen_terminal) : terminal(screen_terminal) {}

  // The error box: the message with the closing sentence, two beeps, a wait
  // for ENTER, then a cleared screen.
  void error_box(const char* message) override;

  // The attribute of `role` for the run's colour class.
  uint8_t attribute(int role) const { return colour_attribute(terminal.colour_class(), role); }

  // Every screen calls this as it is put up, before its wait.
  void report_screen(ScreenKind kind, std::string title, int licence_page = 0) {
    if (watcher != nullptr) watcher->screen_shown(ShownScreen{kind, std::move(title), licence_page});
  }

  // The grantor the notice names and what the messages call the files: the
  // bundle's own names where it gives them.
  const char* publisher_name() const { return publisher.empty() ? DEFAULT_PUBLISHER : publisher.c_str(); }
  const char* product_name() const { return product.empty() ? DEFAULT_PRODUCT : product.c_str(); }

  Terminal& terminal;
  std::string publisher;  // code page 437; empty: DEFAULT_PUBLISHER
  std::string product;    // code page 437; empty: DEFAULT_PRODUCT
  // Who is told which screen stands (the publisher's preview); none in a run.
  ScreenWatcher* watcher = nullptr;
  // Nesting of error boxes: a box asked for while one is being composed is
  // shown in a reduced form, never recursively.
  int error_depth = 0;
  // Set once the reduced box has been shown during the composition of an
  // error box: later reports of that composition are dropped, and the box
  // itself is not shown after it.
  bool error_reduced = false;
};

}  // namespace bundlet
