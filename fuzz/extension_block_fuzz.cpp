// The extension block's reader over arbitrary bytes as the bytes before the
// index table. Whatever the bytes: no crash; the pure decoder and the loader
// over the file layer agree; a block taken as sound describes exactly the
// index's entries, carries only permission bits, and is what the writer
// would write for the facts read from it when its records are of the
// writer's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/entry_checksum.h"
#include "archive/extension_block.h"
#include "fuzz_support.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

bool same_block(const ExtensionBlock& a, const ExtensionBlock& b) {
  if (a.present != b.present || a.entry_count != b.entry_count) return false;
  for (int i = 0; i < a.entry_count; ++i) {
    if (a.entries[i].checksum != b.entries[i].checksum || a.entries[i].mode != b.entries[i].mode) {
      return false;
    }
  }
  return true;
}

void check_sound(const ExtensionBlock& block, const uint8_t* data, size_t size, int entry_count) {
  require(block.entry_count == entry_count, "a sound block describes other entries than the index");
  std::vector<EntryFacts> facts(block.entries, block.entries + block.entry_count);
  for (const EntryFacts& entry : facts) {
    require((entry.mode & ~MODE_BITS) == 0, "a mode bit beyond rwx was read");
  }
  std::string written = encode_block(facts);
  ExtensionBlock again;
  require(decode_block(reinterpret_cast<const uint8_t*>(written.data()), written.size(),
                       entry_count, again) == BLOCK_SOUND && same_block(again, block),
          "the facts read do not survive writing and reading again");
  uint32_t record_size = static_cast<uint32_t>(data[size - 22] | data[size - 21] << 8);
  if (record_size == BLOCK_RECORD_SIZE) {
    // Reserved bytes and mode bits beyond rwx may differ; the checksums may not.
    for (int i = 0; i < entry_count; ++i) {
      const uint8_t* record = data + size - written.size() + i * BLOCK_RECORD_SIZE;
      require(std::memcmp(record, written.data() + i * BLOCK_RECORD_SIZE, 8) == 0,
              "a checksum was read from the wrong place");
    }
  }
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

// Gives the block that ends at the end of `bytes` the checksum of its own
// bytes, as the writer would, so that the fuzzer reaches what lies behind
// that check; a length that leaves no block is left as it is.
void sign_block(std::string& bytes) {
  if (bytes.size() < BLOCK_FOOTER_SIZE) return;
  uint8_t* footer = reinterpret_cast<uint8_t*>(&bytes[bytes.size() - BLOCK_FOOTER_SIZE]);
  uint64_t length = uint64_t(footer[4]) | uint64_t(footer[5]) << 8 | uint64_t(footer[6]) << 16 |
                    uint64_t(footer[7]) << 24;
  if (length < BLOCK_FOOTER_SIZE || length > bytes.size()) return;
  const char* start = bytes.data() + bytes.size() - length;
  uint64_t own = entry_checksum(start, length - BLOCK_FOOTER_SIZE + 8);
  for (int i = 0; i < 8; ++i) footer[8 + i] = uint8_t(own >> (8 * i));
}

}  // namespace
}  // namespace bundlet

// Input: one byte, the entry count of the index (its low 7 bits, modulo 56)
// and whether the block's own checksum is made right first (its high bit),
// then the bytes that stand before the index table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  if (size < 1) return 0;
  int entry_count = (data[0] & 0x7F) % MAX_INDEX_RECORDS;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 0x80) sign_block(bytes);
  const uint8_t* tail = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t tail_size = bytes.size();

  ExtensionBlock decoded;
  BlockFault fault = decode_block(tail, tail_size, entry_count, decoded);
  require(fault != BLOCK_UNREADABLE, "decoding bytes cannot fail to read");
  require(fault == BLOCK_SOUND || decoded.present, "a fault was found in a block that is not there");
  require(fault == BLOCK_SOUND || decoded.entry_count == 0, "a refused block handed out facts");
  if (fault == BLOCK_SOUND && decoded.present) check_sound(decoded, tail, tail_size, entry_count);

  // The same bytes as a file whose index table follows them.
  MemoryFileLayer files;
  files.add_file("BUNDLE", std::string(reinterpret_cast<const char*>(tail), tail_size) +
                               std::string(25, 'T'));
  FileHandle handle = files.open_file("BUNDLE", 0);
  ExtensionBlock loaded;
  BlockFault load_fault = load_block(files, handle, tail_size, entry_count, loaded);
  files.close_file(handle);
  require(load_fault == fault, "the loader and the decoder disagree on the fault");
  require(same_block(loaded, decoded), "the loader and the decoder read different facts");
  return 0;
}
