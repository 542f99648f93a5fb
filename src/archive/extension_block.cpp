// Writing, decoding and loading the extension block.
#include "archive/extension_block.h"

#include <cstring>

#include "archive/entry_checksum.h"
#include "archive/little_endian.h"

namespace bundlet {
namespace {

// Footer fields, from the footer's first byte.
constexpr int FOOTER_COUNT = 0;        // u16 entries described
constexpr int FOOTER_RECORD_SIZE = 2;  // u16 bytes per entry record
constexpr int FOOTER_LENGTH = 4;       // u32 bytes of the whole block
constexpr int FOOTER_CHECKSUM = 8;     // u64 checksum of the block's bytes before this field
constexpr int FOOTER_SIGNATURE = 16;   // 8 bytes

// Record fields, from the record's first byte.
constexpr int RECORD_CHECKSUM = 0;  // u64
constexpr int RECORD_MODE = 8;      // u16
// Bytes 10 and 11 are 0; readers ignore them.

bool signed_footer(const uint8_t* footer) {
  return std::memcmp(footer + FOOTER_SIGNATURE, BLOCK_SIGNATURE, BLOCK_SIGNATURE_SIZE) == 0;
}

bool storable_byte(uint8_t byte) { return byte >= 0x20 && byte != 0x7F; }

// Reads the named records filling the `size` bytes at `area`. False when
// they do not fill it exactly or a known name is not storable.
bool decode_names(const uint8_t* area, uint64_t size, ExtensionBlock& block) {
  for (uint64_t at = 0; at < size;) {
    if (size - at < 2 || size - at - 2 < area[at + 1]) return false;
    uint8_t kind = area[at];
    uint8_t length = area[at + 1];
    const uint8_t* name = area + at + 2;
    at += 2 + length;
    char* into = kind == NAMED_PUBLISHER ? block.publisher
                 : kind == NAMED_PRODUCT ? block.product
                                         : nullptr;
    if (into == nullptr) continue;  // a kind of a later writer
    if (length == 0 || length > MAX_BUNDLE_NAME) return false;
    for (int i = 0; i < length; ++i) {
      if (!storable_byte(name[i])) return false;
    }
    std::memcpy(into, name, length);
    into[length] = '\0';
  }
  return true;
}

}  // namespace

bool storable_name(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(MAX_BUNDLE_NAME)) return false;
  for (char c : name) {
    if (!storable_byte(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

std::string encode_block(const std::vector<EntryFacts>& entries, const BundleNames& names) {
  std::string named;
  for (auto [kind, name] : {std::pair{NAMED_PUBLISHER, &names.publisher},
                            std::pair{NAMED_PRODUCT, &names.product}}) {
    if (name->empty()) continue;
    named += static_cast<char>(kind);
    named += static_cast<char>(name->size());
    named += *name;
  }
  std::string bytes = named;
  bytes.resize(named.size() + entries.size() * BLOCK_RECORD_SIZE + BLOCK_FOOTER_SIZE, '\0');
  uint8_t* out = reinterpret_cast<uint8_t*>(&bytes[named.size()]);
  for (const EntryFacts& entry : entries) {
    write_le(entry.checksum, out + RECORD_CHECKSUM, 8);
    write_le(entry.mode & MODE_BITS, out + RECORD_MODE, 2);
    out += BLOCK_RECORD_SIZE;
  }
  write_le(entries.size(), out + FOOTER_COUNT, 2);
  write_le(BLOCK_RECORD_SIZE, out + FOOTER_RECORD_SIZE, 2);
  write_le(bytes.size(), out + FOOTER_LENGTH, 4);
  uint64_t own = entry_checksum(bytes.data(), bytes.size() - BLOCK_FOOTER_SIZE + FOOTER_CHECKSUM);
  write_le(own, out + FOOTER_CHECKSUM, 8);
  std::memcpy(out + FOOTER_SIGNATURE, BLOCK_SIGNATURE, BLOCK_SIGNATURE_SIZE);
  return bytes;
}

BlockFault decode_block(const uint8_t* bytes, uint64_t size, int entry_count,
                        ExtensionBlock& block) {
  block = ExtensionBlock{};
  if (size < BLOCK_FOOTER_SIZE) return BLOCK_SOUND;
  const uint8_t* footer = bytes + size - BLOCK_FOOTER_SIZE;
  if (!signed_footer(footer)) return BLOCK_SOUND;
  block.present = true;
  uint64_t count = read_le(footer + FOOTER_COUNT, 2);
  uint64_t record_size = read_le(footer + FOOTER_RECORD_SIZE, 2);
  uint64_t length = read_le(footer + FOOTER_LENGTH, 4);
  uint64_t records = count * record_size + BLOCK_FOOTER_SIZE;
  if (count >= MAX_INDEX_RECORDS || record_size < BLOCK_RECORD_SIZE ||
      record_size > MAX_BLOCK_RECORD_SIZE || length < records ||
      length - records > MAX_NAMED_AREA || length > size) {
    return BLOCK_BAD_LENGTH;
  }
  const uint8_t* start = bytes + size - length;
  uint64_t covered = length - BLOCK_FOOTER_SIZE + FOOTER_CHECKSUM;
  if (entry_checksum(start, covered) != read_le(footer + FOOTER_CHECKSUM, 8)) {
    return BLOCK_BAD_CHECKSUM;
  }
  if (count != static_cast<uint64_t>(entry_count)) return BLOCK_BAD_COUNT;
  uint64_t named = length - records;
  if (!decode_names(start, named, block)) return BLOCK_BAD_NAMES;
  block.entry_count = entry_count;
  for (int i = 0; i < entry_count; ++i) {
    const uint8_t* record = start + named + i * record_size;
    block.entries[i].checksum = read_le(record + RECORD_CHECKSUM, 8);
    block.entries[i].mode = static_cast<uint16_t>(read_le(record + RECORD_MODE, 2) & MODE_BITS);
  }
  return BLOCK_SOUND;
}

BlockFault load_block(FileLayer& files, FileHandle handle, uint64_t table_offset,
                      int entry_count, ExtensionBlock& block) {
  block = ExtensionBlock{};
  uint8_t room[MAX_BLOCK_SIZE] = {};
  auto read_tail = [&](uint64_t count, uint32_t& done) {
    return files.seek_file(handle, static_cast<int64_t>(table_offset - count), SEEK_FROM_START) &&
           files.read_file(handle, static_cast<uint32_t>(count), room, &done);
  };
  if (table_offset < BLOCK_FOOTER_SIZE) return BLOCK_SOUND;
  uint32_t done = 0;
  if (!read_tail(BLOCK_FOOTER_SIZE, done)) return BLOCK_UNREADABLE;
  // A table said to lie past the end of the file has no block before it.
  if (done < BLOCK_FOOTER_SIZE || !signed_footer(room)) return BLOCK_SOUND;
  uint64_t length = read_le(room + FOOTER_LENGTH, 4);
  // A length no block can have is told by decoding the footer alone.
  if (length > BLOCK_FOOTER_SIZE && length <= MAX_BLOCK_SIZE && length <= table_offset) {
    if (!read_tail(length, done)) return BLOCK_UNREADABLE;
    if (done < length) return BLOCK_UNREADABLE;
  } else {
    length = BLOCK_FOOTER_SIZE;
  }
  return decode_block(room, length, entry_count, block);
}

}  // namespace bundlet
