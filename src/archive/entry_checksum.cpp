#include "archive/entry_checksum.h"

#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace bundlet {
namespace {

static_assert(sizeof(XXH3_state_t) <= sizeof(EntryChecksum) &&
                  alignof(XXH3_state_t) <= 64,
              "the library's state no longer fits its room");

XXH3_state_t* state_of(unsigned char* room) { return reinterpret_cast<XXH3_state_t*>(room); }

}  // namespace

uint64_t entry_checksum(const void* bytes, size_t count) { return XXH3_64bits(bytes, count); }

EntryChecksum::EntryChecksum() {
  // A state that did not come from the library's allocator starts zeroed.
  std::memset(state_, 0, sizeof state_);
  XXH3_64bits_reset(state_of(state_));
}

void EntryChecksum::add(const void* bytes, size_t count) {
  if (count > 0) XXH3_64bits_update(state_of(state_), bytes, count);
}

uint64_t EntryChecksum::value() const {
  return XXH3_64bits_digest(reinterpret_cast<const XXH3_state_t*>(state_));
}

}  // namespace bundlet
