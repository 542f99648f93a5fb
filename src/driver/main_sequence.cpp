#include "driver/main_sequence.h"

#include "archive/archive.h"
#include "copy/copy.h"
#include "driver/before_copy.h"
#include "screen/ui.h"

namespace bundlet {

int main_sequence(FileLayer& files, Terminal& terminal, const char* own_path,
                  const char* start_path) {
  terminal.init_video();
  terminal.save_cursor();
  Ui ui(terminal);
  Archive archive(files, ui);

  int status = 1;
  if (read_index(archive, own_path, start_path)) {
    uint64_t payload_total = 0;
    BeforeCopy before = screens_before_copy(
        archive, ui, [&] { return check_disk_space(archive, files, ui, payload_total); });
    if (before == BEFORE_COPY_LICENCE_TOO_LARGE) {
      terminal.restore_console();
      return 0;
    }
    if (before == BEFORE_COPY_ACCEPTED) status = copy_phase(archive, files, ui, payload_total);
    files.close_file(archive.handle);
  }
  terminal.restore_console();
  return status;
}

}  // namespace bundlet
