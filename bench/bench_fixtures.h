// Inputs the benchmarks share: licence prose, payload bundles and scratch
// directories.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "archive/bundle_writer.h"
#include "testing/scratch_folder.h"

namespace bundlet {

// The DOS date and time the payload files carry: 14 March 2024, 09:30.
inline constexpr uint16_t PAYLOAD_DATE = (44 << 9) | (3 << 5) | 14;
inline constexpr uint16_t PAYLOAD_TIME = (9 << 11) | (30 << 5);

// Licence prose of exactly `bytes` bytes: numbered sections of paragraphs
// wrapped at 72 columns with CR LF, a blank line between paragraphs.
std::string licence_prose(size_t bytes);

// Fills `bytes` with a repeatable pseudo-random pattern; `seed` picks it.
void fill_payload(char* bytes, size_t count, uint64_t seed);

// The size of file `index` when `total` bytes are spread over `files`
// files of unequal sizes (none a multiple of the chunk size).
uint64_t payload_share(uint64_t total, int files, int index);

// A BundleSpec whose `files` files carry `total` bytes in all, with the
// acceptance word "AGREE" and a 7,500-byte licence.
BundleSpec payload_spec(uint64_t total, int files);

// Writes `bytes` to `path`, replacing it.
void write_whole_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace bundlet
