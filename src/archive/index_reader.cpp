// Loading the index from the end of the program's own file.
#include "archive/archive.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {
namespace {

// Reads the 25 bytes at the current position into `record`. A read that
// meets the end of the file early succeeds and leaves the bytes behind those
// delivered as they were.
int read_record(Archive& archive, IndexRecord& record) {
  uint8_t bytes[INDEX_RECORD_SIZE];
  encode_record(record, bytes);
  if (!archive.files.read_file(archive.handle, INDEX_RECORD_SIZE, bytes)) return 0;
  record = decode_record(bytes);
  return 1;
}

int report_read(Archive& archive) {
  report_filled(archive.report, MSG_READ, shown_program_name(archive.program_name).c_str());
  return 0;
}

int refuse(Archive& archive, IndexFault fault, int entry) {
  archive.fault = fault;
  archive.fault_entry = entry;
  archive.report.error_box(MSG_INDEX);
  return 0;
}

// The size of the file: the position of its end. 0 when it cannot be had.
int measure_file(Archive& archive) {
  int64_t end = 0;
  if (!archive.files.seek_file(archive.handle, 0, SEEK_FROM_END, &end)) return 0;
  archive.file_size = static_cast<uint64_t>(end);
  return 1;
}

// Steps of the table read: the trailer from the last 25 bytes, then the
// records from the position it gives until a name beginning with "fit".
int load_table(Archive& archive) {
  ArchiveIndex& index = archive.index;
  archive.files.seek_file(archive.handle, -INDEX_RECORD_SIZE, SEEK_FROM_END);
  if (!read_record(archive, index.records[0])) return report_read(archive);
  archive.table_offset = index.records[0].offset;
  archive.files.seek_file(archive.handle, archive.table_offset, SEEK_FROM_START);
  for (int i = 0; i < MAX_INDEX_RECORDS; ++i) {
    if (!read_record(archive, index.records[i])) return report_read(archive);
    if (compare_no_case(index.records[i].name, "fit", 3) == 0) {
      index.entry_count = i;
      return 1;
    }
  }
  return refuse(archive, INDEX_NO_TRAILER, -1);
}

bool holds_control_byte(const char* name) {
  for (const char* c = name; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return true;
  }
  return false;
}

// Refuses what a damaged or hostile bundle would make of the run: missing
// texts, entries cut off by a truncated download, names that would write
// outside the current directory, and names no shell lists sanely.
int check_index(Archive& archive) {
  const ArchiveIndex& index = archive.index;
  if (index.entry_count < FIRST_FILE_ENTRY) return refuse(archive, INDEX_TOO_FEW_ENTRIES, -1);
  if (!measure_file(archive)) return report_read(archive);
  for (int i = 0; i < index.entry_count; ++i) {
    const IndexRecord& record = index.records[i];
    if (uint64_t{record.offset} + record.size > archive.file_size) {
      return refuse(archive, INDEX_ENTRY_OUTSIDE, i);
    }
  }
  for (int i = FIRST_FILE_ENTRY; i < index.entry_count; ++i) {
    if (!safe_file_name(index.records[i].name)) return refuse(archive, INDEX_UNSAFE_NAME, i);
    if (holds_control_byte(index.records[i].name)) return refuse(archive, INDEX_CONTROL_NAME, i);
  }
  return 1;
}

// The block just before the table, where there is one. It is looked for
// before the table's start, never before the record that ended the index: a
// damaged name that ends the index early then meets a block describing more
// entries, and the bundle is refused instead of losing its last files.
int load_extension_block(Archive& archive) {
  archive.block_fault = load_block(archive.files, archive.handle, archive.table_offset,
                                   archive.index.entry_count, archive.block);
  if (archive.block_fault == BLOCK_SOUND) return 1;
  if (archive.block_fault == BLOCK_UNREADABLE) return report_read(archive);
  return refuse(archive, INDEX_DAMAGED_BLOCK, -1);
}

}  // namespace

int check_entry(Archive& archive, int entry, uint64_t checksum) {
  const ExtensionBlock& block = archive.block;
  if (!block.present || entry < 0 || entry >= block.entry_count ||
      block.entries[entry].checksum == checksum) {
    return 1;
  }
  return report_read(archive);
}

int read_index(Archive& archive, const char* own_path, const char* start_path) {
  archive.program_name = program_name_of(start_path, own_path);
  archive.index = ArchiveIndex();
  archive.file_size = 0;
  archive.table_offset = 0;
  archive.fault = INDEX_SOUND;
  archive.fault_entry = -1;
  archive.block = ExtensionBlock();
  archive.block_fault = BLOCK_SOUND;
  archive.handle = archive.files.open_file(own_path, 0);
  if (archive.handle == 0) {
    report_filled(archive.report, MSG_OPEN, shown_program_name(archive.program_name).c_str());
    return 0;
  }
  if (!load_table(archive)) return 0;
  if (!check_index(archive)) return 0;
  return load_extension_block(archive);
}

}  // namespace bundlet
