// The checksum of an entry's bytes: XXH3-64 with seed 0, as the extension
// block records it. Taken in one call or fed piece by piece while the bytes
// pass by; both give the same value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bundlet {

uint64_t entry_checksum(const void* bytes, size_t count);

class EntryChecksum {
 public:
  EntryChecksum();
  // The state lives in this object's own room.
  EntryChecksum(const EntryChecksum&) = delete;
  EntryChecksum& operator=(const EntryChecksum&) = delete;

  void add(const void* bytes, size_t count);
  // The checksum of everything added so far; adding may go on.
  uint64_t value() const;

 private:
  // Room for the library's streaming state, so that no allocation is
  // needed; the state is created in it by the constructor.
  alignas(64) unsigned char room_[576];
};

}  // namespace bundlet
