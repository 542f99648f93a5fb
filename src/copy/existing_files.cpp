/*
 * Builds the warning screen that lists the bundle's files already present on disk, and waits for
 * the answer to it, before anything is written. scan_existing trims each index name in place and
 * copies the fixed panel table into an ExistingScreen. It points each slot panel either at a name
 * in the index or at a sentence allocated into the screen's own texts. When more files exist than
 * there are slots, the last slot counts the rest. The panels are composed into the row buffer,
 * which confirm_overwrite paints before reading ENTER or F3.
 */
#include <cstdint>

#include "copy/copy.h"
#include "screen/key_loop.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

// The warning screen over the whole page: one existing file per row on rows
// 6 to 20 (slot k in panel 4 + k), the rule on row 21 and the prompt below.
// The slots' boxes reach past row 24; their one-line texts never get there.
const PanelSpec EXISTING_FILES_TABLE[EXISTING_PANELS] = {
    {0, 0, 24, 79, FRAME_SINGLE, nullptr, 0, TEXT_PLACE, nullptr},
    {1, 2, 1, 77, FRAME_NONE, nullptr, 0, TEXT_CENTRED, "Warning"},
    {2, 1, 2, 78, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {3, 3, 5, 76, FRAME_NONE, nullptr, 0, TEXT_FLOW, "The following files exist on the drive:"},
    {6, 3, 20, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {7, 3, 21, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {8, 3, 22, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {9, 3, 23, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {10, 3, 24, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {11, 3, 25, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {12, 3, 26, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {13, 3, 27, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {14, 3, 28, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {15, 3, 29, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {16, 3, 30, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {17, 3, 31, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {18, 3, 32, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {19, 3, 33, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {20, 3, 34, 76, FRAME_NONE, nullptr, 0, TEXT_PLACE, nullptr},
    {21, 1, 21, 78, FRAME_RULE, nullptr, 0, TEXT_PLACE, nullptr},
    {22, 3, 23, 76, FRAME_NONE, nullptr, 0, TEXT_FLOW,
     "Press ENTER to overwrite the displayed files.^Press F3 to exit the program."},
};

// Slot k is panel 4 + k, covering the table's rows 6 to 20.
constexpr int FIRST_SLOT_PANEL = 4;
constexpr uint8_t ATTENTION_BITS = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM;
// fill_template puts the name between the quotes. For RO.TXT the screen shows "'RO.TXT' : This
// file has one or more file attributes set."
constexpr const char* ATTRIBUTE_SENTENCE = "'' : This file has one or more file attributes set.";

void start_screen(ExistingScreen& screen) {
  // The static table is copied so it is never changed. The texts are reset so that texts from an
  // earlier scan into the same screen are dropped.
  for (int p = 0; p < EXISTING_PANELS; ++p) screen.table[p] = EXISTING_FILES_TABLE[p];
  for (Text& text : screen.texts) text.reset();
}

void set_slot(ExistingScreen& screen, int slot, const char* text) {
  screen.table[FIRST_SLOT_PANEL + slot].text = text;
}

// Lists an existing file in `slot`: its bare name, or the attribute sentence
// when it is read-only, hidden or system. 0 after the memory message.
int list_file(FileLayer& files, Ui& ui, ExistingScreen& screen, int slot, const char* name) {
  uint8_t attribute = files.file_attributes(name);
  if ((attribute & ATTENTION_BITS) == 0) {
    // A plain name points straight into the index, so the archive must outlive the composed table.
    set_slot(screen, slot, name);
    return 1;
  }
  screen.texts[slot] = fill_template(ATTRIBUTE_SENTENCE, name);
  if (!screen.texts[slot]) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }
  set_slot(screen, slot, screen.texts[slot].get());
  return 1;
}

// The last slot tells how many existing files the list has no room for.
int list_more(Ui& ui, ExistingScreen& screen, int more) {
  const int slot = LIST_SLOTS - 1;
  // "... and " and " more files." take 20 bytes, and an int's decimal text takes at most 11, so 40
  // bytes always suffice.
  constexpr size_t LINE_SIZE = 40;
  screen.texts[slot] = allocate_text(LINE_SIZE);
  if (!screen.texts[slot]) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }
  char number[24];
  format_long(more, number);
  char* line = screen.texts[slot].get();
  copy_text(line, LINE_SIZE, "... and ");
  append_text(line, LINE_SIZE, number);
  append_text(line, LINE_SIZE, " more files.");
  set_slot(screen, slot, line);
  return 1;
}

}  // namespace

int scan_existing(Archive& archive, FileLayer& files, Ui& ui, RowBuffer& buffer, int& found,
                  ExistingScreen& screen) {
  start_screen(screen);
  found = 0;
  int existing = 0;
  for (int i = FIRST_FILE_ENTRY; i < archive.index.entry_count; ++i) {
    char* name = archive.index.records[i].name;
    // The name is trimmed in place, so copy_entry later creates the same trimmed name that was
    // checked here.
    trim_name(name);
    if (!files.file_exists(name)) continue;
    found = 1;
    // Every existing file is counted, but only the first LIST_SLOTS are listed.
    if (existing < LIST_SLOTS && !list_file(files, ui, screen, existing, name)) return 0;
    ++existing;
  }
  // When nothing exists, no screen is composed, and found stays 0, so copy_phase skips the
  // confirmation.
  if (!found) return 1;
  // With 20 existing files, slots 0 to 14 are listed first. Slot 14 is then overwritten with "...
  // and 6 more files.", because 20 − 14 = 6.
  if (existing > LIST_SLOTS && !list_more(ui, screen, existing - (LIST_SLOTS - 1))) return 0;
  return compose_panels(ui, screen.table, EXISTING_PANELS, buffer);
}

int confirm_overwrite(Ui& ui, RowBuffer& buffer) {
  show_rows(ui, 0, 0, buffer, SCREEN_ROWS, ROLE_WARNING);
  ui.terminal.beep();
  ui.report_screen(ScreenKind::EXISTING_FILES, "existing files");
  // key_loop accepts only ENTER or F3, so any result other than ENTER means F3.
  return key_loop(ui, KEY_ENTER | KEY_F3, KEY_MODE_PLAIN) == KEY_ENTER ? 1 : 0;
}

}  // namespace bundlet
