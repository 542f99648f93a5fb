// The extension block: one block between the last entry and the index table
// that no index record covers. It holds each entry's checksum and each
// delivered file's permission bits, and ends with a footer (entry count,
// record size, length, its own checksum, signature) so that it is found by
// looking just before the table. A bundle without it is read as before.
// The byte format is described in archive/FORMAT.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/format.h"
#include "platform/file_layer.h"

namespace bundlet {

inline constexpr char BLOCK_SIGNATURE[] = "\x89" "BUNDLET";  // 8 bytes, no NUL stored
inline constexpr int BLOCK_SIGNATURE_SIZE = 8;
inline constexpr uint32_t BLOCK_FOOTER_SIZE = 24;
// Bytes of one entry's record as written; readers take records from 12 up to
// MAX_BLOCK_RECORD_SIZE bytes and read only their first 12.
inline constexpr uint32_t BLOCK_RECORD_SIZE = 12;
inline constexpr uint32_t MAX_BLOCK_RECORD_SIZE = 64;
// Named records before the entry records: kind (u8), length (u8), bytes.
// Readers skip kinds they do not know; the whole run of them is at most
// MAX_NAMED_AREA bytes.
inline constexpr uint8_t NAMED_PUBLISHER = 1;  // the grantor the notice names
inline constexpr uint8_t NAMED_PRODUCT = 2;    // what the messages call the files
inline constexpr uint32_t MAX_NAMED_AREA = 256;
// A publisher's or product's name: code page 437, printable, no NUL.
inline constexpr int MAX_BUNDLE_NAME = 40;
inline constexpr uint32_t MAX_BLOCK_SIZE =
    MAX_NAMED_AREA + BLOCK_FOOTER_SIZE + MAX_BLOCK_RECORD_SIZE * (MAX_INDEX_RECORDS - 1);
// The only mode bits stored or applied: read, write, execute for user,
// group and other. Set-id and sticky bits are never carried.
inline constexpr uint16_t MODE_BITS = 0777;

// What the block records of one entry.
struct EntryFacts {
  uint64_t checksum = 0;  // entry_checksum of the entry's bytes
  uint16_t mode = 0;      // permission bits of a file to deliver; 0 for the texts and image
};

// The names a publisher gives their bundle; empty: not given.
struct BundleNames {
  std::string publisher;
  std::string product;
};

struct ExtensionBlock {
  bool present = false;  // false: the bundle has no block (not a fault)
  int entry_count = 0;
  EntryFacts entries[MAX_INDEX_RECORDS];
  // The named records, NUL-terminated; empty when the block has none.
  char publisher[MAX_BUNDLE_NAME + 1] = {};
  char product[MAX_BUNDLE_NAME + 1] = {};
};

// Why a block that is present was refused.
enum BlockFault {
  BLOCK_SOUND = 0,
  BLOCK_BAD_LENGTH,   // length, record size or count do not make a block before the table
  BLOCK_BAD_CHECKSUM, // the block's own checksum differs
  BLOCK_BAD_COUNT,    // it describes another number of entries than the index has
  BLOCK_BAD_NAMES,    // its named records do not fill their room, or a name is not one
  BLOCK_UNREADABLE,   // a read of the file failed (only load_block)
};

// Whether `name` (code page 437) may be stored as a publisher's or product's
// name: 1 to MAX_BUNDLE_NAME bytes, none of them a control byte (below 20h,
// or 7Fh).
bool storable_name(const std::string& name);

// The whole block for `entries` (one per index entry, in entry order), with
// a named record for each name given (each storable).
std::string encode_block(const std::vector<EntryFacts>& entries,
                         const BundleNames& names = BundleNames());

// Decodes the block that ends at the end of `bytes`: the `size` bytes just
// before the index table (more than the block is fine). `entry_count` is the
// index's. No signature at the end: BLOCK_SOUND with block.present false.
BlockFault decode_block(const uint8_t* bytes, uint64_t size, int entry_count,
                        ExtensionBlock& block);

// Reads and decodes the block that ends at `table_offset` in the open file
// `handle`, through at most two reads and no heap.
BlockFault load_block(FileLayer& files, FileHandle handle, uint64_t table_offset,
                      int entry_count, ExtensionBlock& block);

}  // namespace bundlet
