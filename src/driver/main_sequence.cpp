#include "driver/main_sequence.h"

#include "archive/archive.h"
#include "copy/copy.h"
#include "driver/before_copy.h"
#include "screen/ui.h"
#include "text/messages.h"

namespace bundlet {

namespace {

// Slices of the payload check done in the waits for keys: about a
// millisecond each from the page cache.
constexpr uint32_t CHECK_SLICE = uint32_t(1) << 20;

// Completes the check; 1 when the payload is sound, else 0 after the error box.
int payload_sound(Archive& archive, PayloadCheck& check, Ui& ui) {
  switch (check.finish()) {
    case PAYLOAD_SOUND:
      return 1;
    case PAYLOAD_DAMAGED:
      ui.error_box(MSG_INDEX);
      return 0;
    default:
      report_filled(ui, MSG_READ, shown_program_name(archive.program_name).c_str());
      return 0;
  }
}

}  // namespace

RunEnd run_screens(Archive& archive, FileLayer& target, Ui& ui, PayloadCheck* check) {
  RunEnd end;
  ui.publisher = archive.block.publisher;
  ui.product = archive.block.product;
  uint64_t payload_total = 0;
  BeforeCopy before = screens_before_copy(
      archive, ui, [&] { return check_disk_space(archive, target, ui, payload_total); });
  if (before == BEFORE_COPY_LICENCE_TOO_LARGE) {
    end.status = 0;
    end.licence_too_large = true;
  } else if (before == BEFORE_COPY_ACCEPTED && (!check || payload_sound(archive, *check, ui))) {
    end.status = copy_phase(archive, target, ui, payload_total);
  }
  return end;
}

int main_sequence(FileLayer& files, Terminal& terminal, const char* own_path,
                  const char* start_path) {
  terminal.init_video();
  terminal.save_cursor();
  Ui ui(terminal);
  Archive archive(files, ui);

  int status = 1;
  if (read_index(archive, own_path, start_path)) {
    PayloadCheck check(archive, FIRST_FILE_ENTRY);
    terminal.set_idle_work([&check] { return check.step(CHECK_SLICE); });
    RunEnd end = run_screens(archive, files, ui, &check);
    terminal.set_idle_work(nullptr);
    status = end.status;
    // After the licence-size refusal the file is left to the end of the process.
    if (!end.licence_too_large) files.close_file(archive.handle);
  }
  terminal.restore_console();
  return status;
}

}  // namespace bundlet
