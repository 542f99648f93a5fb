// The mark that every bundlet-sfx carries, so that the tool takes as the
// image of a bundle only a bundlet-sfx of its own version. The image holds
// the mark's bytes as they are; everything else keeps them masked, so that
// no other program (the tool itself included) carries them by chance.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace bundlet {

inline constexpr char STUB_MARK_TEXT[] = "\x89" "bundlet-sfx image " BUNDLET_VERSION_TEXT;
inline constexpr size_t STUB_MARK_SIZE = sizeof STUB_MARK_TEXT - 1;
inline constexpr char STUB_MARK_MASK = 0x5A;

using StubMarkBytes = std::array<char, STUB_MARK_SIZE>;

constexpr StubMarkBytes masked_stub_mark() {
  StubMarkBytes bytes{};
  for (size_t i = 0; i < STUB_MARK_SIZE; ++i) bytes[i] = STUB_MARK_TEXT[i] ^ STUB_MARK_MASK;
  return bytes;
}

inline constexpr StubMarkBytes STUB_MARK_MASKED = masked_stub_mark();

// The mark's bytes, as a bundlet-sfx carries them.
std::string stub_mark();

// True when `image` carries the mark of this version.
bool carries_stub_mark(const std::string& image);

// What the tool says of an image without the mark.
std::string stub_mark_missing();

}  // namespace bundlet
