#include "driver/main_sequence.h"

#include "archive/archive.h"
#include "copy/copy.h"
#include "licence/licence.h"
#include "screen/panels.h"
#include "screen/ui.h"
#include "text/messages.h"

namespace bundlet {

namespace {

// The phases after the index: each runs only when every one before it
// succeeded. Returns the run status.
int run_phases(Archive& archive, FileLayer& files, Ui& ui) {
  LicenceTexts texts;
  AcceptanceField field;
  RowBuffer screen;  // shared by the notice and the pager
  uint64_t payload_total = 0;
  if (!load_texts(archive, ui, texts, field)) return 1;
  if (!show_notice(ui, archive.program_name.c_str(), texts, screen)) return 1;
  if (!check_disk_space(archive, files, ui, payload_total)) return 1;
  if (!run_pager(ui, field, texts.body, texts.body_size, screen)) return 1;
  return copy_phase(archive, files, ui, payload_total);
}

}  // namespace

int main_sequence(FileLayer& files, Terminal& terminal, const char* own_path,
                  const char* start_path) {
  terminal.init_video();
  terminal.save_cursor();
  Ui ui(terminal);
  Archive archive(files, ui);

  int status = 1;
  if (read_index(archive, own_path, start_path)) {
    // The limit applies to the entry as stored, acceptance-word header included.
    if (archive.index.records[ENTRY_LICENCE].size > LICENCE_SIZE_LIMIT) {
      ui.error_box(MSG_LICENCE_SIZE);
      terminal.restore_console();
      return 0;
    }
    status = run_phases(archive, files, ui);
    files.close_file(archive.handle);
  }
  terminal.restore_console();
  return status;
}

}  // namespace bundlet
