// Little-endian integers in the bytes of the format.
#pragma once

#include <cstdint>

namespace bundlet {

inline uint64_t read_le(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

inline void write_le(uint64_t value, uint8_t* bytes, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace bundlet
