/*
 * Tests check_disk_space and format_count. SpaceRun sets the disk's free clusters and cluster
 * size, and indexes files of the given sizes. check() runs the space check and receives the
 * payload total. The cases compare whole clusters needed against free ones, including counts
 * beyond 32 bits; they check the bytes shown in the error box when space is short, and the decimal
 * text on both sides of INT32_MAX.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/bundle_writer.h"
#include "copy/copy.h"
#include "testing/expected_screens.h"
#include "testing/run_fixture.h"

namespace bundlet {
namespace {

// An index of the given file sizes on a disk of the given free clusters.
struct SpaceRun : RunFixture {
  // Starts at 99 so each case proves the check overwrites it, including with 0 for no files.
  uint64_t payload_total = 99;

  SpaceRun(const std::vector<uint32_t>& sizes, uint64_t free_clusters, uint32_t cluster) {
    disk.free_clusters = free_clusters;
    disk.bytes_per_cluster = cluster;
    std::vector<IndexRecord> records;
    for (uint32_t size : sizes) {
      int entry = FIRST_FILE_ENTRY + static_cast<int>(records.size());
      // Names are built from the entry number only to keep them distinct; the sizes are what the
      // check reads.
      records.push_back(make_record("F" + std::to_string(entry), size, 0));
    }
    index(records);
  }
  int check() { return check_disk_space(archive, files, ui, payload_total); }
};

// The rows of the error box on `page`.
Rows box_rows(const TextPage& page) {
  // The fixed rectangle the error box takes on the page, cut out for comparison with
  // error_box_rows.
  return area(page, ERROR_BOX_TOP, ERROR_BOX_LEFT, ERROR_BOX_TOP + 13, ERROR_BOX_LEFT + 49);
}

// The box as one text, a line a row.
std::string box_text(const TextPage& page) {
  std::string text;
  for (const std::string& row : box_rows(page)) text += row + "\n";
  return text;
}

TEST(SpaceCheckTest, ComparesWholeClustersNeededWithFreeOnes) {
  struct Case {
    const char* what;
    std::vector<uint32_t> sizes;
    uint64_t free_clusters;
    uint32_t cluster;
    int result;
    uint64_t payload;
  };
  // Take "exactly enough" with 4096-byte clusters: 4096 bytes need 1 cluster, 1 byte needs 1, and
  // 4097 bytes need 2, so 4 are needed and 4 free pass. A 0xFFFFFFFF-byte file rounds up to
  // 1048576 clusters, so three need 3145728.
  const Case cases[] = {
      {"no files on a full disk", {}, 0, 4096, 1, 0},
      {"empty files need nothing", {0, 0}, 0, 4096, 1, 0},
      {"exactly enough", {4096, 1, 4097}, 4, 4096, 1, 8194},
      {"one cluster fewer", {4096, 1, 4097}, 3, 4096, 0, 8194},
      // 32-bit counts would see 10 free clusters here.
      {"more than 2^32 free clusters", {0xFFFFFFFFu, 6}, (1ull << 32) + 10, 1, 1, (1ull << 32) + 5},
      {"a payload over 4 GiB",
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
       3 * 1048576,
       4096,
       1,
       3 * 0xFFFFFFFFull},
      {"over 4 GiB, one cluster fewer",
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
       3 * 1048576 - 1,
       4096,
       0,
       3 * 0xFFFFFFFFull},
  };
  for (const Case& c : cases) {
    SpaceRun run(c.sizes, c.free_clusters, c.cluster);
    // Only a failing check shows an error box, which waits for a key. keys_left of 0 then proves
    // that a failure reads exactly one key and a pass reads none.
    if (c.result == 0) run.terminal.enter();
    EXPECT_EQ(run.check(), c.result) << c.what;
    EXPECT_EQ(run.payload_total, c.payload) << c.what;
    EXPECT_EQ(run.terminal.keys_left(), 0u) << c.what;
  }
}

TEST(SpaceCheckTest, TooLittleSpaceShowsTheBytesNeededInTheErrorBox) {
  // 1 + 2 clusters of 2048 bytes against 2 free.
  SpaceRun run({1, 2049}, 2, 2048);
  run.terminal.enter();
  EXPECT_EQ(run.check(), 0);
  // 1 + 2049 = 2050 bytes of payload, while the box reports 3 clusters × 2048 = 6144 bytes.
  EXPECT_EQ(run.payload_total, 2050u);
  EXPECT_EQ(run.terminal.beeps, 2);
  // One key read means one page was captured: the error box as it stood when ENTER was read.
  ASSERT_EQ(run.terminal.pages_at_read.size(), 1u);
  EXPECT_EQ(box_rows(run.terminal.pages_at_read[0]),
            error_box_rows({"There is not enough space to", "copy the Bundlet software",
                            "files.  A minimum of '6144'", "bytes are required.  The",
                            "copy program cannot", "continue."}));
}

TEST(SpaceCheckTest, BytesNeededBeyond32BitsAreShownInFull) {
  // With 1-byte clusters, 0xFFFFFFFF + 6 = 4294967301 bytes are needed against 4294967300 free,
  // one short.
  SpaceRun run({0xFFFFFFFFu, 6}, (1ull << 32) + 4, 1);
  run.terminal.enter();
  EXPECT_EQ(run.check(), 0);
  std::string box = box_text(run.terminal.pages_at_read.at(0));
  EXPECT_NE(box.find("'4294967301'"), std::string::npos) << box;
  // 3 x 1048576 clusters of 4096 bytes.
  SpaceRun large({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1, 4096);
  large.terminal.enter();
  EXPECT_EQ(large.check(), 0);
  box = box_text(large.terminal.pages_at_read.at(0));
  EXPECT_NE(box.find("'12884901888'"), std::string::npos) << box;
}

// 2147483647 is the largest value that goes through format_long; 2147483648 is the first to take
// the digit loop. UINT64_MAX's 20 digits plus the terminator fit the 24-byte output.
TEST(SpaceCheckTest, FormatsCountsOfAnyWidth) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {6144, "6144"},
      {2147483647u, "2147483647"},
      {2147483648u, "2147483648"},
      {12884901888ull, "12884901888"},
      {UINT64_MAX, "18446744073709551615"},
  };
  for (const auto& [value, text] : cases) {
    char output[24];
    format_count(value, output);
    EXPECT_STREQ(output, text);
  }
}

}  // namespace
}  // namespace bundlet
