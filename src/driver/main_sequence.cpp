#include "driver/main_sequence.h"

#include "archive/archive.h"
#include "copy/copy.h"
#include "driver/before_copy.h"
#include "screen/ui.h"

namespace bundlet {

RunEnd run_screens(Archive& archive, FileLayer& target, Ui& ui) {
  RunEnd end;
  uint64_t payload_total = 0;
  BeforeCopy before = screens_before_copy(
      archive, ui, [&] { return check_disk_space(archive, target, ui, payload_total); });
  if (before == BEFORE_COPY_LICENCE_TOO_LARGE) {
    end.status = 0;
    end.licence_too_large = true;
  } else if (before == BEFORE_COPY_ACCEPTED) {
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
    RunEnd end = run_screens(archive, files, ui);
    status = end.status;
    // After the licence-size refusal the file is left to the end of the process.
    if (!end.licence_too_large) files.close_file(archive.handle);
  }
  terminal.restore_console();
  return status;
}

}  // namespace bundlet
