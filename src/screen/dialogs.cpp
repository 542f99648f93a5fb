/*
 * Builds a framed message box by putting the title, body and prompt into a copy of a fixed
 * six-panel table. It composes the table into rows, draws them at row 3, column 16, and waits on
 * the key loop for the given keys. Each status dialog adds its own clears and beeps: Copy
 * Incomplete beeps first and clears only when left with ENTER, Copy Complete sits between two
 * clears and waits for ENTER alone, and Copying returns at once.
 */
#include "screen/dialogs.h"

#include <algorithm>
#include <string>

#include "screen/key_loop.h"
#include "screen/panels.h"

namespace bundlet {

namespace {

// The message dialog, 15 rows by 50 columns: title, rule, body, rule, prompt.
constexpr PanelSpec MESSAGE_DIALOG[] = {
    {0, 0, 14, 49, FRAME_SINGLE, nullptr, 0, TEXT_PLACE, nullptr},
    {1, 1, 1, 44, FRAME_NONE, nullptr, 0, TEXT_CENTRED, nullptr},  // title
    {2, 1, 2, 48, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {3, 3, 9, 44, FRAME_NONE, nullptr, 0, TEXT_FLOW, nullptr},  // body
    {10, 1, 10, 48, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {11, 3, 13, 44, FRAME_NONE, nullptr, 0, TEXT_FLOW, nullptr},  // prompt
};
// There is one entry per row of MESSAGE_DIALOG, and 15 rows, matching rows 0 to 14 of its outer
// frame.
constexpr int DIALOG_PANELS = 6;
constexpr int DIALOG_ROWS = 15;
constexpr int DIALOG_ROW = 3;
constexpr int DIALOG_COLUMN = 16;

constexpr const char* EXIT_PROMPT = "Press ENTER to exit this program.";

}  // namespace

int message_dialog(Ui& ui, ScreenKind kind, const char* title, const char* body,
                   const char* prompt, int key_set, int role) {
  // The constexpr table cannot take texts, so each call fills its own copy at panels 1, 3 and 5.
  PanelSpec table[DIALOG_PANELS];
  std::copy(MESSAGE_DIALOG, MESSAGE_DIALOG + DIALOG_PANELS, table);
  table[1].text = title;
  table[3].text = body;
  table[5].text = prompt;
  RowBuffer buffer;
  // A table that cannot be composed ends the dialog as if ESC was pressed, so confirm_incomplete
  // goes back.
  if (!compose_panels(ui, table, DIALOG_PANELS, buffer)) return KEY_ESCAPE;
  show_rows(ui, DIALOG_ROW, DIALOG_COLUMN, buffer, DIALOG_ROWS, role);
  free_rows(buffer);
  ui.report_screen(kind, title);
  if (key_set == 0) {
    // Nothing waits, so the box has to be made visible here.
    ui.terminal.present();
    return 0;
  }
  return key_loop(ui, key_set, KEY_MODE_PLAIN);
}

int confirm_incomplete(Ui& ui) {
  ui.terminal.beep();
  std::string body = "The " + std::string(ui.product_name()) + " software files were not copied.";
  int result = message_dialog(ui, ScreenKind::DIALOG_INCOMPLETE, "Copy Incomplete", body.c_str(),
                              "Press ENTER to exit this program.^Press ESC to cancel.",
                              KEY_ENTER | KEY_ESCAPE, ROLE_WARNING);
  // After ESC the box stays over the screen it was raised on.
  if (result == KEY_ENTER) ui.terminal.clear_screen(ROLE_PLAIN);
  return result;
}

void show_copy_complete(Ui& ui) {
  ui.terminal.clear_screen(ROLE_PLAIN);
  ui.terminal.beep();
  std::string body = std::string(ui.product_name()) +
                     " software files have been copied to the current directory.  "
                     "A documentation file will be present which will give you further "
                     "directions for completing the installation.";
  message_dialog(ui, ScreenKind::DIALOG_COMPLETE, "Copy Complete", body.c_str(), EXIT_PROMPT,
                 KEY_ENTER, ROLE_NORMAL);
  ui.terminal.clear_screen(ROLE_PLAIN);
}

void show_copying(Ui& ui) {
  ui.terminal.clear_screen(ROLE_PLAIN);
  message_dialog(ui, ScreenKind::DIALOG_COPYING, "Copying in Progress",
                 "Please Wait... Files are being copied to the current directory.", nullptr, 0,
                 ROLE_NORMAL);
}

}  // namespace bundlet
