#include "archive/entry_checksum.h"

#include <new>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace bundlet {
namespace {

static_assert(sizeof(XXH3_state_t) <= 576 && alignof(XXH3_state_t) <= 64,
              "the library's state no longer fits its room");

// The state the constructor created in `room`.
XXH3_state_t* state_in(unsigned char* room) { return std::launder(reinterpret_cast<XXH3_state_t*>(room)); }
const XXH3_state_t* state_in(const unsigned char* room) {
  return std::launder(reinterpret_cast<const XXH3_state_t*>(room));
}

}  // namespace

uint64_t entry_checksum(const void* bytes, size_t count) { return XXH3_64bits(bytes, count); }

// The state is created value-initialised, that is zeroed, as a state that
// did not come from the library's allocator must start.
EntryChecksum::EntryChecksum() { XXH3_64bits_reset(::new (static_cast<void*>(room_)) XXH3_state_t()); }

void EntryChecksum::add(const void* bytes, size_t count) {
  if (count > 0) XXH3_64bits_update(state_in(room_), bytes, count);
}

uint64_t EntryChecksum::value() const { return XXH3_64bits_digest(state_in(room_)); }

}  // namespace bundlet
