// The whole payload checked against the extension block before anything is
// written: a damaged download is refused at once instead of part-way
// through the copy. The check goes in slices, so that the run can do it
// while the user reads, and reports nothing itself: its caller says what a
// damaged or unreadable entry means.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/archive.h"
#include "archive/entry_checksum.h"
#include "text/heap.h"

namespace bundlet {

enum PayloadState {
  PAYLOAD_CHECKING,    // work remains
  PAYLOAD_SOUND,       // every entry checked agrees, or the bundle has no block
  PAYLOAD_DAMAGED,     // damaged_entry's bytes are not the ones packed
  PAYLOAD_UNREADABLE,  // a read of the bundle failed (damaged_entry is the entry)
};

class PayloadCheck {
 public:
  // Checks entries `first` up to the last of `archive`, whose index is read
  // and which must outlive the check.
  PayloadCheck(Archive& archive, int first);

  // Hashes at most about `budget` bytes more. Returns true while work remains.
  bool step(uint32_t budget);
  // Does all that remains; the final state.
  PayloadState finish();

  PayloadState state() const { return state_; }
  int damaged_entry() const { return entry_; }

 private:
  // Hashes up to `count` more bytes of entry_; false when a read failed.
  bool hash_piece(uint32_t count);

  Archive& archive_;
  PayloadState state_ = PAYLOAD_CHECKING;
  int entry_;
  uint32_t done_ = 0;  // bytes of entry_ hashed so far
  std::optional<EntryChecksum> checksum_;  // of entry_, made anew for each entry
  Block buffer_;  // allocated at the first read
};

}  // namespace bundlet
