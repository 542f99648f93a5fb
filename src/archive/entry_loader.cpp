// Reading a byte range of one entry.
#include "archive/archive.h"
#include "text/messages.h"

namespace bundlet {

int read_entry(Archive& archive, int entry, uint64_t delta, uint32_t count, uint8_t* buffer) {
  bool known = entry >= 0 && entry < MAX_INDEX_RECORDS;
  uint32_t done = 0;
  if (known) {
    // 64-bit, so that an offset near 4 GiB plus a delta cannot wrap around.
    uint64_t start = uint64_t{archive.index.records[entry].offset} + delta;
    archive.files.seek_file(archive.handle, static_cast<int64_t>(start), SEEK_FROM_START);
  }
  // A short read would hand back leftover bytes as file contents.
  if (!known || !archive.files.read_file(archive.handle, count, buffer, &done) || done < count) {
    report_filled(archive.report, MSG_READ, shown_program_name(archive.program_name).c_str());
    return 0;
  }
  return 1;
}

int load_entry(Archive& archive, int entry, uint32_t delta, uint32_t count, Block& buffer) {
  if (count == 0) return 1;
  if (count > MAX_ENTRY_READ) {
    archive.report.error_box(MSG_MEMORY);
    return 0;
  }
  buffer = allocate_block(count);
  if (!buffer) {
    archive.report.error_box(MSG_MEMORY);
    return 0;
  }
  if (!read_entry(archive, entry, delta, count, buffer.get())) {
    buffer.reset();
    return 0;
  }
  return 1;
}

}  // namespace bundlet
