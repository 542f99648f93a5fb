/*
 * Hashes the payload entries of an opened bundle in budgeted slices and compares each entry's
 * checksum with its extension-block record. step drives hash_piece, which reads from the entry's
 * offset plus the bytes done into one reused buffer; count and checksum restart for each entry
 * that passes, and the first mismatch or failed read ends the check.
 */
#include "archive/payload_check.h"

#include <algorithm>

namespace bundlet {
namespace {

// Bytes read at a time, into one buffer of the check's own.
constexpr uint32_t READ_PIECE = uint32_t(1) << 20;

}  // namespace

PayloadCheck::PayloadCheck(Archive& archive, int first) : archive_(archive), entry_(first) {
  checksum_.emplace();
  // Without a block there is nothing to compare, so the check is sound before any read.
  if (!archive.block.present) state_ = PAYLOAD_SOUND;
}

bool PayloadCheck::hash_piece(uint32_t count) {
  count = std::min(count, READ_PIECE);
  if (!buffer_) buffer_ = allocate_block(READ_PIECE);
  FileLayer& files = archive_.files;
  uint64_t start = uint64_t{archive_.index.records[entry_].offset} + done_;
  uint32_t got = 0;
  if (!buffer_ || !files.seek_file(archive_.handle, static_cast<int64_t>(start), SEEK_FROM_START) ||
      !files.read_file(archive_.handle, count, buffer_.get(), &got) || got < count) {
    return false;
  }
  checksum_->add(buffer_.get(), count);
  done_ += count;
  return true;
}

bool PayloadCheck::step(uint32_t budget) {
  while (state_ == PAYLOAD_CHECKING && budget > 0) {
    if (entry_ >= archive_.index.entry_count) {
      state_ = PAYLOAD_SOUND;
      break;
    }
    uint32_t size = archive_.index.records[entry_].size;
    if (done_ < size) {
      uint32_t before = done_;
      if (!hash_piece(std::min(budget, size - done_))) {
        state_ = PAYLOAD_UNREADABLE;
        break;
      }
      // Budget is charged only for bytes hashed, so a zero-size entry costs nothing; when the
      // budget runs out exactly at an entry's end, its comparison waits for the next step.
      budget -= done_ - before;
      continue;
    }
    if (checksum_->value() != archive_.block.entries[entry_].checksum) {
      state_ = PAYLOAD_DAMAGED;
      break;
    }
    ++entry_;
    done_ = 0;
    checksum_.emplace();
  }
  return state_ == PAYLOAD_CHECKING;
}

PayloadState PayloadCheck::finish() {
  while (step(UINT32_MAX)) {
  }
  return state_;
}

}  // namespace bundlet
