/*
 * Runs the payload check over a three-file bundle read through a fault layer, covering slicing,
 * the first damaged entry, a failed read and a bundle without extension block, and checks that
 * nothing is reported.
 */
#include "archive/payload_check.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/bundle_builder.h"
#include "testing/capturing_report.h"
#include "testing/fault_file_layer.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

constexpr const char* OWN_PATH = "/opt/SETUP";

class PayloadCheckTest : public ::testing::Test {
 protected:
  // Reads the index of `bytes` through the fault layer.
  void load(const std::string& bytes) {
    disk.add_file(OWN_PATH, bytes);
    ASSERT_EQ(read_index(archive, OWN_PATH, OWN_PATH), 1) << report.text();
  }

  BundleBuilder bundle = BundleBuilder()
                             .file("A.TXT", "first file")
                             .file("B.BIN", std::string(200000, 'b'))
                             .file("C.TXT", "third");
  MemoryFileLayer disk;
  FaultFileLayer files{disk};
  CapturingReport report;
  Archive archive{files, report};
};

TEST_F(PayloadCheckTest, SlicesAddUpToTheWholeCheckAndTellNothing) {
  load(bundle.bytes());
  PayloadCheck check(archive, ENTRY_DESCRIPTION);
  int slices = 0;
  while (check.step(50000)) ++slices;
  EXPECT_EQ(check.state(), PAYLOAD_SOUND);
  // With a budget of 50000, the 200000 bytes of B.BIN need four slices; finish on a fresh check
  // must reach the same result.
  EXPECT_GE(slices, 4);  // 200000 bytes of B.BIN alone take four
  EXPECT_EQ(PayloadCheck(archive, ENTRY_DESCRIPTION).finish(), PAYLOAD_SOUND);
  EXPECT_TRUE(report.messages.empty());
}

TEST_F(PayloadCheckTest, NamesTheFirstDamagedEntry) {
  std::string bytes = bundle.bytes();
  size_t b = bytes.find(std::string(200000, 'b'));
  bytes[b + 199999] = 'B';
  bytes[bytes.find("third")] = 'T';
  load(bytes);
  PayloadCheck check(archive, FIRST_FILE_ENTRY);
  // Both B.BIN's last byte and C.TXT's first are changed, but the check stops at B.BIN, the first
  // mismatch.
  EXPECT_EQ(check.finish(), PAYLOAD_DAMAGED);
  EXPECT_EQ(check.damaged_entry(), FIRST_FILE_ENTRY + 1);
  EXPECT_TRUE(report.messages.empty());
}

TEST_F(PayloadCheckTest, AFailedReadIsUnreadableAndABundleWithoutBlockIsSound) {
  load(bundle.bytes());
  // The check's first read hashes all of A.TXT; the second, B.BIN's first piece, fails, so the
  // entry reported is B.BIN.
  files.faults.read_error_on_call = files.counts.reads + 2;
  PayloadCheck check(archive, FIRST_FILE_ENTRY);
  EXPECT_EQ(check.finish(), PAYLOAD_UNREADABLE);
  EXPECT_EQ(check.damaged_entry(), FIRST_FILE_ENTRY + 1);
  EXPECT_TRUE(report.messages.empty());

  bundle.spec.extension_block = false;
  std::string bytes = bundle.bytes();
  bytes[bytes.find("third")] = 'T';  // nothing to compare it with
  MemoryFileLayer plain;
  plain.add_file(OWN_PATH, bytes);
  Archive without(plain, report);
  ASSERT_EQ(read_index(without, OWN_PATH, OWN_PATH), 1);
  PayloadCheck unchecked(without, ENTRY_DESCRIPTION);
  // With no block the check is sound from construction, so one step returns false at once and the
  // changed "third" goes unnoticed.
  EXPECT_FALSE(unchecked.step(1));
  EXPECT_EQ(unchecked.state(), PAYLOAD_SOUND);
}

}  // namespace
}  // namespace bundlet
