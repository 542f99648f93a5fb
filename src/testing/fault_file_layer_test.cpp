/*
 * Checks FaultFileLayer stacked over a MemoryFileLayer holding the ten-byte file "bundle": read
 * faults by offset and by call number, a full disk cutting a write short, and refused creates,
 * failed writes and failed closes.
 */
#include "testing/fault_file_layer.h"

#include <gtest/gtest.h>

#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

class FaultFileLayerTest : public testing::Test {
 protected:
  void SetUp() override { memory_.add_file("bundle", "0123456789"); }
  // Reads `count` bytes at `offset`; the bytes delivered, or "!" on failure.
  std::string read_at(FileHandle handle, int64_t offset, uint32_t count) {
    char buffer[64];
    uint32_t done = 0;
    // The seek goes through faulty_, so its tracked position follows and the read faults are
    // matched against it.
    faulty_.seek_file(handle, offset, SEEK_FROM_START);
    if (!faulty_.read_file(handle, count, buffer, &done)) return "!";
    return std::string(buffer, done);
  }

  MemoryFileLayer memory_;
  FaultFileLayer faulty_{memory_};
};

TEST_F(FaultFileLayerTest, ReadFaultsFollowTheFilePosition) {
  FileHandle handle = faulty_.open_file("bundle", 0);
  faulty_.faults.read_error_at = 5;
  // Offsets 0 to 4 stop short of 5, so the read succeeds.
  EXPECT_EQ(read_at(handle, 0, 5), "01234");
  // Offsets 3 to 6 cover 5.
  EXPECT_EQ(read_at(handle, 3, 4), "!");
  faulty_.faults.read_error_at = -1;

  faulty_.faults.short_read_at = 6;
  // From offset 2, only the 4 bytes before offset 6 come.
  EXPECT_EQ(read_at(handle, 2, 8), "2345");
  // Past the cut a read succeeds with nothing, which is not "!".
  EXPECT_EQ(read_at(handle, 7, 2), "");
  EXPECT_EQ(read_at(handle, 1, 2), "12");
  faulty_.faults.short_read_at = -1;

  // Each read_at makes one read call, so the second read from here fails and the third passes
  // again.
  faulty_.faults.read_error_on_call = faulty_.counts.reads + 2;
  EXPECT_EQ(read_at(handle, 0, 1), "0");
  EXPECT_EQ(read_at(handle, 0, 1), "!");
  EXPECT_EQ(read_at(handle, 0, 1), "0");
}

TEST_F(FaultFileLayerTest, AFullDiskTakesPartOfTheCrossingWriteAndNothingAfter) {
  faulty_.faults.disk_full_after = 6;
  FileHandle handle = faulty_.create_file("OUT", PLACE_REPLACING);
  EXPECT_EQ(faulty_.write_file(handle, 4, "abcd"), 1);
  // Only 2 of the 4 bytes fit; they are handed on and the call fails.
  EXPECT_EQ(faulty_.write_file(handle, 4, "efgh"), 0);
  EXPECT_EQ(faulty_.write_file(handle, 1, "i"), 0);
  EXPECT_EQ(faulty_.counts.bytes_written, 6u);
  // fail_close is off, so the six bytes that fit are put in place.
  EXPECT_EQ(faulty_.close_file(handle), 1);
  EXPECT_EQ(memory_.bytes_of("OUT"), "abcdef");
}

TEST_F(FaultFileLayerTest, CreateWriteAndCloseFaults) {
  faulty_.faults.fail_create_name = "BAD";
  EXPECT_EQ(faulty_.create_file("BAD", PLACE_REPLACING), 0);
  EXPECT_TRUE(memory_.log_of("create").empty()) << "the failure never reaches the disk";

  faulty_.faults.write_error_on_call = 2;
  faulty_.faults.fail_close = true;
  memory_.add_file("OLD", "old");
  // OLD already exists; PLACE_REPLACING still lets the create through.
  FileHandle handle = faulty_.create_file("OLD", PLACE_REPLACING);
  EXPECT_EQ(faulty_.write_file(handle, 1, "a"), 1);
  EXPECT_EQ(faulty_.write_file(handle, 1, "b"), 0);
  // fail_close abandons the created file, so OLD keeps its contents and the inner layer has no
  // handle left open.
  EXPECT_EQ(faulty_.close_file(handle), 0);
  EXPECT_EQ(memory_.bytes_of("OLD"), "old");
  EXPECT_EQ(memory_.open_handles(), 0);

  FileHandle reader = faulty_.open_file("bundle", 0);
  EXPECT_EQ(faulty_.close_file(reader), 1) << "read handles close as usual";
}

}  // namespace
}  // namespace bundlet
