// The archive appended to the program image: entries, then an index table of
// 25-byte records ending with a trailer record at the very end of the file.
// The byte format is described in archive/FORMAT.md.
#pragma once

#include <cstdint>
#include <string>

#include "archive/extension_block.h"
#include "archive/format.h"
#include "platform/file_layer.h"
#include "text/error_report.h"
#include "text/heap.h"

namespace bundlet {

struct IndexRecord {
  char name[13] = {};  // blank-padded to 12, NUL at 12; trimmed in place later
  uint32_t size = 0;
  uint32_t offset = 0;
  uint16_t date = 0;  // DOS date, 0 when not meaningful
  uint16_t time = 0;  // DOS time, 0 when not meaningful
};

// Decodes and encodes the 25 bytes of a record, little-endian.
IndexRecord decode_record(const uint8_t* bytes);
void encode_record(const IndexRecord& record, uint8_t* bytes);

struct ArchiveIndex {
  IndexRecord records[MAX_INDEX_RECORDS];
  int entry_count = 0;  // position of the trailer record
};

// Why read_index refused an index, for the publisher's tool to name; the
// run itself shows only the index message.
enum IndexFault {
  INDEX_SOUND = 0,
  INDEX_NO_TRAILER,       // no trailer record among the first 56 records
  INDEX_TOO_FEW_ENTRIES,  // fewer than the image and the three texts
  INDEX_ENTRY_OUTSIDE,    // an entry's bytes reach past the end of the file
  INDEX_UNSAFE_NAME,      // a file name that would leave the current directory
  INDEX_CONTROL_NAME,     // a file name holding a control byte (below 20h, or 7Fh)
  INDEX_DAMAGED_BLOCK,    // the extension block is there but damaged (block_fault says how)
};

// The open archive of the run: the program's own file and its index. It
// reads itself through `files` and tells its failures to `report`; nothing
// else goes through them here, so whoever writes the user's files passes its
// own file layer.
struct Archive {
  Archive(FileLayer& file_layer, ErrorReport& error_report)
      : files(file_layer), report(error_report) {}

  FileLayer& files;
  ErrorReport& report;
  FileHandle handle = 0;
  ArchiveIndex index;
  std::string program_name;  // base name of the path the program was started by
  uint64_t file_size = 0;            // measured once the table is read
  uint64_t table_offset = 0;         // where the trailer says the table starts
  IndexFault fault = INDEX_SOUND;    // set when read_index refuses the index
  int fault_entry = -1;              // the entry the fault was found at
  ExtensionBlock block;              // not present: the bundle has none
  BlockFault block_fault = BLOCK_SOUND;
};

// The base name of `start_path` (after its last "/"); when that is empty,
// the base name of `own_path`.
std::string program_name_of(const char* start_path, const char* own_path);

// Opens `own_path` read-only, records the program name from `start_path`,
// and loads the index afresh, then the extension block before the table. 1
// when loaded, 0 after an error box. Refuses an index whose file names would
// leave the current directory or hold control bytes, one whose entries reach
// past the end of the file, and one with a damaged extension block.
int read_index(Archive& archive, const char* own_path, const char* start_path);

// Compares `checksum`, taken over the whole of `entry`, with the one the
// extension block records. 1 when they agree or the bundle has no block;
// else 0 after the read message: the entry's bytes are not the ones packed.
int check_entry(Archive& archive, int entry, uint64_t checksum);

// A new block of `count` bytes from (entry offset + delta). With count 0:
// no block, nothing read, 1. A read that delivers fewer bytes than asked is
// a failure. 1 on success, 0 after an error box.
int load_entry(Archive& archive, int entry, uint32_t delta, uint32_t count, Block& buffer);

// Reads `count` bytes from (entry offset + delta) into `buffer`, which holds
// at least that many. A read that delivers fewer bytes than asked is a
// failure. 1, or 0 after the read message.
int read_entry(Archive& archive, int entry, uint64_t delta, uint32_t count, uint8_t* buffer);

// True when `name` (trimmed) is safe to create in the current directory:
// not empty, not "." or "..", no "/" and no NUL inside.
bool safe_file_name(const char* name);

}  // namespace bundlet
