#include <algorithm>
#include <cstdint>

#include "archive/entry_checksum.h"
#include "copy/copy.h"
#include "screen/dialogs.h"
#include "screen/key_loop.h"
#include "text/messages.h"

namespace bundlet {

namespace {

// Reads entry `entry` piece by piece into the created file `handle`, adding
// each piece to `checksum`. The bytes are read into a buffer of our own, so a
// bundle that shrinks or fails underneath is a failed read, never a fault.
// 0 after the memory, read or write message.
int write_pieces(Archive& archive, FileLayer& files, Ui& ui, int entry, FileHandle handle,
                 EntryChecksum& checksum) {
  uint32_t size = archive.index.records[entry].size;
  if (size == 0) return 1;
  uint32_t piece = std::min(COPY_PIECE, size);
  Block buffer = allocate_block(piece);
  if (!buffer) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }
  for (uint32_t done = 0; done < size;) {
    uint32_t count = std::min(piece, size - done);
    if (!read_entry(archive, entry, done, count, buffer.get())) return 0;
    checksum.add(buffer.get(), count);
    if (!files.write_file(handle, count, buffer.get())) {
      ui.error_box(MSG_WRITE);
      return 0;
    }
    done += count;
  }
  return 1;
}

}  // namespace

int copy_entry(Archive& archive, FileLayer& files, Ui& ui, int entry, Placing placing) {
  const IndexRecord& record = archive.index.records[entry];
  // An old file of that name, read-only or not, is replaced by a rename once
  // the new one is complete; until then it is not touched at all, so a hard
  // link to it elsewhere keeps its mode, and not even SIGKILL can change it.
  FileHandle handle = files.create_file(record.name, placing);
  if (handle == 0) {
    ui.error_box(MSG_CREATE);
    return 0;
  }
  EntryChecksum checksum;
  if (!write_pieces(archive, files, ui, entry, handle, checksum) ||
      !check_entry(archive, entry, checksum.value())) {
    files.abandon_file(handle);
    return 0;
  }
  if (archive.block.present) files.set_file_mode(handle, archive.block.entries[entry].mode);
  files.set_file_time(handle, record.date, record.time);
  // Putting the finished file in place is its last write.
  if (!files.close_file(handle)) {
    ui.error_box(MSG_WRITE);
    return 0;
  }
  return 1;
}

int copy_entries(Archive& archive, FileLayer& files, Ui& ui, uint64_t payload_total) {
  if (payload_total > static_cast<uint64_t>(PROGRESS_THRESHOLD)) show_copying(ui);
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    if (!copy_entry(archive, files, ui, entry)) return 0;
  }
  return 1;
}

int copy_phase(Archive& archive, FileLayer& files, Ui& ui, uint64_t payload_total) {
  RowBuffer buffer;
  ExistingScreen screen;
  int found = 0;
  if (!scan_existing(archive, files, ui, buffer, found, screen)) {
    free_rows(buffer);
    confirm_incomplete(ui);
    return 0;
  }
  while (found && !confirm_overwrite(ui, buffer)) {
    if (confirm_incomplete(ui) == KEY_ENTER) {
      free_rows(buffer);
      return 0;
    }
  }
  free_rows(buffer);
  if (copy_entries(archive, files, ui, payload_total)) {
    show_copy_complete(ui);
    return 1;
  }
  confirm_incomplete(ui);
  return 0;
}

}  // namespace bundlet
