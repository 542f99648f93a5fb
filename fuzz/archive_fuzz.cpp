// read_index and load_entry over arbitrary bytes as the program's own file.
// Whatever the bytes: no crash; a refused index is told once; an accepted
// index names no file outside the current directory and no entry beyond the
// end of the file; and every read of an entry delivers the file's own bytes
// or fails with a message, never leftover memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "copy/copy.h"
#include "fuzz_support.h"
#include "testing/capturing_report.h"
#include "testing/memory_file_layer.h"
#include "text/text_helpers.h"

namespace bundlet {
namespace {

constexpr const char* OWN_PATH = "/proc/self/exe";

// A name the run may create: after trimming its blanks, not empty, not "."
// or "..", and without "/". Written apart from the reader's own check.
bool plain_name(const char* stored) {
  std::string name(stored, strnlen(stored, sizeof(IndexRecord::name)));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void check_accepted_index(const Archive& archive, const std::string& file) {
  const ArchiveIndex& index = archive.index;
  require(index.entry_count >= FIRST_FILE_ENTRY && index.entry_count < MAX_INDEX_RECORDS,
          "entry count out of range");
  require(compare_no_case(index.records[index.entry_count].name, "fit", 3) == 0,
          "the table does not end with its trailer");
  require(archive.file_size == file.size(), "the file was measured wrong");
  for (int i = 0; i < index.entry_count; ++i) {
    const IndexRecord& record = index.records[i];
    require(compare_no_case(record.name, "fit", 3) != 0, "an entry before the trailer is one");
    require(uint64_t{record.offset} + record.size <= file.size(),
            "an accepted entry reaches past the end of the file");
    if (i >= FIRST_FILE_ENTRY) require(plain_name(record.name), "an unsafe file name was accepted");
  }
}

// Reads `count` bytes at `delta` of `entry`; they must be the file's bytes
// when the file has them, and a failure with one more message when not.
void check_read(Archive& archive, const std::string& file, const CapturingReport& report,
                int entry, uint32_t delta, uint32_t count) {
  size_t told = report.messages.size();
  Block block;
  int loaded = load_entry(archive, entry, delta, count, block);
  uint64_t start = uint64_t{archive.index.records[entry].offset} + delta;
  if (count == 0) {
    require(loaded == 1 && !block && report.messages.size() == told, "an empty read did something");
  } else if (count <= MAX_ENTRY_READ && start + count <= file.size()) {
    require(loaded == 1 && block != nullptr, "a read within the file failed");
    require(std::memcmp(block.get(), file.data() + start, count) == 0,
            "an entry read delivered other bytes than the file's");
  } else {
    require(loaded == 0 && report.messages.size() == told + 1,
            "a read past the end of the file or over the block limit was not refused once");
  }
}

void check_entry_reads(Archive& archive, const std::string& file, const CapturingReport& report) {
  for (int entry = 0; entry < archive.index.entry_count; ++entry) {
    uint32_t size = archive.index.records[entry].size;
    // A first and a last block of 16 KiB, and the text loader's read of
    // size + 1 bytes.
    constexpr uint32_t BLOCK = 16384;
    check_read(archive, file, report, entry, 0, size < BLOCK ? size : BLOCK);
    if (size > BLOCK) {
      uint32_t last = (size - 1) / BLOCK * BLOCK;
      check_read(archive, file, report, entry, last, size - last);
    }
    check_read(archive, file, report, entry, 0, size + 1);
  }
  size_t told = report.messages.size();
  Block block;
  require(load_entry(archive, MAX_INDEX_RECORDS, 0, 1, block) == 0 &&
              report.messages.size() == told + 1,
          "a read of an entry the index cannot hold was not refused");
}

}  // namespace
}  // namespace bundlet

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  std::string file(reinterpret_cast<const char*>(data), size);
  MemoryFileLayer files;
  files.add_file(OWN_PATH, file);
  CapturingReport report;
  Archive archive(files, report);
  if (!read_index(archive, OWN_PATH, "setup")) {
    require(report.messages.size() == 1, "a refused index was not told exactly once");
  } else {
    require(report.messages.empty(), "an accepted index told a failure");
    check_accepted_index(archive, file);
    check_entry_reads(archive, file, report);
  }
  if (archive.handle != 0) files.close_file(archive.handle);
  return 0;
}
