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
  void add(const void* bytes, size_t count);
  // The checksum of everything added so far; adding may go on.
  uint64_t value() const;

 private:
  // The library's streaming state, kept here so that no allocation is needed.
  alignas(64) unsigned char state_[576];
};

}  // namespace bundlet
