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

// Input: the entry count of the index (one byte, below 56), then the bytes
// that stand before the index table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  if (size < 1) return 0;
  int entry_count = data[0] % MAX_INDEX_RECORDS;
  const uint8_t* tail = data + 1;
  size_t tail_size = size - 1;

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
