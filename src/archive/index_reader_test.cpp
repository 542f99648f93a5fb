/*
 * Drives read_index and load_entry over bundles built in memory, each test changing bytes or
 * records to reach one refusal path, and checks the fault, the entry blamed and the message shown.
 * The fixture builds the archive on a memory layer whose reads can be made to fail and on a
 * capturing report.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive.h"
#include "archive/bundle_writer.h"
#include "testing/bundle_builder.h"
#include "testing/capturing_report.h"
#include "testing/memory_file_layer.h"
#include "text/messages.h"

namespace bundlet {
namespace {

constexpr const char* OWN_PATH = "/opt/kits/SETUP";
// The run is started as /usr/local/bin/SETUP, so messages name only the base name SETUP, not the
// own path.
constexpr const char* READ_MESSAGE = "The copy program was unable to read the file 'SETUP'.";

BundleSpec spec_with_files(int files) {
  BundleBuilder bundle;
  bundle.image(std::string(300, '\x90')).description("Demo kit").licence("Terms");
  bundle.copyright("(c) 2026").accept_word("AGREE");
  for (int i = 0; i < files; ++i) {
    bundle.file("FILE" + std::to_string(i) + ".DAT", "data " + std::to_string(i), 0x5A21, 0x6000);
  }
  return bundle.spec;
}

// Reads are refused from the moment `fail_reads` is set.
class FailingReads : public MemoryFileLayer {
 public:
  // Once fail_reads is set every read fails without reaching the memory file, the first read of
  // the trailer included.
  int read_file(FileHandle handle, uint32_t count, void* buffer, uint32_t* done) override {
    if (fail_reads) return 0;
    return MemoryFileLayer::read_file(handle, count, buffer, done);
  }
  bool fail_reads = false;
};

class IndexReader : public ::testing::Test {
 protected:
  // Puts `bytes` at the own path and reads the index from it.
  int load(const std::string& bytes) {
    files.add_file(OWN_PATH, bytes);
    // read_index resets every field it fills before opening, so one fixture can call load more
    // than once.
    return read_index(archive, OWN_PATH, "/usr/local/bin/SETUP");
  }
  void expect_index_error(IndexFault fault) {
    EXPECT_EQ(report.text(), MSG_INDEX);
    EXPECT_EQ(archive.fault, fault);
  }

  FailingReads files;
  CapturingReport report;
  // files and report are declared before archive, so they are constructed before it receives them.
  Archive archive{files, report};
};

TEST_F(IndexReader, LoadsASoundBundle) {
  BundleLayout layout = lay_out_bundle(spec_with_files(2));
  ASSERT_EQ(load(layout.bytes), 1) << report.text();
  EXPECT_EQ(report.text(), "");
  EXPECT_EQ(archive.index.entry_count, 6);
  EXPECT_EQ(archive.program_name, "SETUP");
  EXPECT_EQ(archive.file_size, layout.bytes.size());
  EXPECT_NE(archive.handle, 0);
  EXPECT_STREQ(archive.index.records[5].name, "FILE1.DAT   ");
  EXPECT_EQ(archive.index.records[5].offset, layout.records[5].offset);
  EXPECT_EQ(archive.index.records[5].date, 0x5A21);
  // The table in memory ends with the trailer; the records behind it stay zero.
  EXPECT_STREQ(archive.index.records[6].name, "FIT002      ");
  EXPECT_EQ(archive.index.records[7].name[0], '\0');
  // The trailer is read from the last 25 bytes first.
  ASSERT_GE(files.log.size(), 3u);
  EXPECT_EQ(files.log[1], std::string("seek ") + OWN_PATH + " -25 2");
  EXPECT_EQ(files.log[2], std::string("read ") + OWN_PATH + " 25");
}

TEST_F(IndexReader, FiftyFiveEntriesLoadAndFiftySixDoNot) {
  // 51 files give 55 entries; with the trailer that is 56 records, all the table holds. 52 files
  // would put the trailer at a 57th record, so the loop ends without meeting a name beginning with
  // "fit".
  ASSERT_EQ(load(build_bundle(spec_with_files(51))), 1) << report.text();
  EXPECT_EQ(archive.index.entry_count, 55);

  EXPECT_EQ(load(build_bundle(spec_with_files(52))), 0);
  expect_index_error(INDEX_NO_TRAILER);
}

TEST_F(IndexReader, ANameBeginningWithFitEndsTheIndex) {
  BundleSpec spec = spec_with_files(3);
  // File 1 is record 5; the name is matched against "fit" in any case, so the index ends there
  // with 5 entries, and with no block nothing counts more.
  spec.files[1].name = "fIt.dat";
  spec.extension_block = false;
  std::string bytes = build_bundle(spec);
  ASSERT_EQ(load(bytes), 1) << report.text();
  EXPECT_EQ(archive.index.entry_count, 5);
  // The table no longer ends at the end of the file; the size is still right.
  EXPECT_EQ(archive.file_size, bytes.size());
}

TEST_F(IndexReader, AnIndexEndedEarlyByADamagedNameIsRefusedWhenTheBlockCountsMore) {
  // One flipped bit turns "FIU.TXT" into "FIT.TXT": the index ends at that
  // record, but the block before the table still describes every entry.
  BundleSpec spec = spec_with_files(3);
  spec.files[1].name = "FIU.TXT";
  BundleLayout layout = lay_out_bundle(spec);
  std::string bytes = layout.bytes;
  // record_position gives where record 5 starts; byte 2 is the third letter of the name, and
  // xoring with 'U' ^ 'T' turns 'U' into 'T'.
  bytes[record_position(layout, 5) + 2] ^= 'U' ^ 'T';
  EXPECT_EQ(load(bytes), 0);
  expect_index_error(INDEX_DAMAGED_BLOCK);
  EXPECT_EQ(archive.block_fault, BLOCK_BAD_COUNT);
}

TEST_F(IndexReader, AProgramWithNothingAppendedIsRefused) {
  // Its last bytes, taken for the trailer, point inside the image.
  std::string image(2000, 'x');
  // The trailer's offset field is bytes 17 to 20 of the last 25, the 8th to 5th bytes from the
  // end; zeroed, the table is read from position 0, where 56 records of 'x' fit in 2000 bytes and
  // none begins with "fit".
  std::memset(&image[image.size() - 8], 0, 4);
  EXPECT_EQ(load(image), 0);
  expect_index_error(INDEX_NO_TRAILER);
}

TEST_F(IndexReader, ATableBeyondTheEndOfTheFileIsRefused) {
  // Reads there deliver nothing: record 0 keeps the trailer, so there are
  // no entries at all.
  BundleLayout layout = lay_out_bundle(spec_with_files(1));
  // With one file, record 5 is the trailer; an offset of 1000000 lies past the end, so read_record
  // leaves record 0 holding the trailer's own bytes, whose name begins "FIT", and the count is 0.
  rewrite_record(layout, 5, trailer_record(1000000));
  EXPECT_EQ(load(layout.bytes), 0);
  expect_index_error(INDEX_TOO_FEW_ENTRIES);
  EXPECT_EQ(archive.index.entry_count, 0);
}

TEST_F(IndexReader, FewerThanFourEntriesAreRefused) {
  std::string bytes = "IMAGEdesclicence";
  // Three entries fall short of FIRST_FILE_ENTRY, so the check refuses before the file is
  // measured.
  append_index(bytes, {make_record("IMAGE", 5, 0), make_record("D", 4, 5), make_record("L", 7, 9)});
  EXPECT_EQ(load(bytes), 0);
  expect_index_error(INDEX_TOO_FEW_ENTRIES);
}

TEST_F(IndexReader, EntriesPastTheEndOfTheFileAreRefused) {
  BundleLayout layout = lay_out_bundle(spec_with_files(2));
  IndexRecord record = layout.records[5];
  // Exactly up to the end is still inside; one byte more is not.
  record.size = static_cast<uint32_t>(layout.bytes.size() - record.offset);
  rewrite_record(layout, 5, record);
  ASSERT_EQ(load(layout.bytes), 1) << report.text();

  record.size += 1;
  rewrite_record(layout, 5, record);
  report.messages.clear();
  EXPECT_EQ(load(layout.bytes), 0);
  expect_index_error(INDEX_ENTRY_OUTSIDE);
  EXPECT_EQ(archive.fault_entry, 5);
}

TEST_F(IndexReader, SizesAndOffsetsAddUpInSixtyFourBits) {
  BundleLayout layout = lay_out_bundle(spec_with_files(1));
  IndexRecord record = layout.records[4];
  record.offset = 0xFFFFFFF0;
  record.size = 0x20;  // wraps to 0x10 in 32 bits
  rewrite_record(layout, 4, record);
  EXPECT_EQ(load(layout.bytes), 0);
  expect_index_error(INDEX_ENTRY_OUTSIDE);
}

TEST_F(IndexReader, UnsafeNamesAreRefused) {
  // "   " trims to an empty name, "." and ".." are refused after trimming, and any name holding
  // '/' is refused.
  for (const char* name : {"../x", "a/b", "..", ".", "", "   ", "/etc"}) {
    BundleLayout layout = lay_out_bundle(spec_with_files(2));
    IndexRecord record = layout.records[5];
    rewrite_record(layout, 5, make_record(name, record.size, record.offset));
      report.messages.clear();
    EXPECT_EQ(load(layout.bytes), 0) << name;
    expect_index_error(INDEX_UNSAFE_NAME);
    EXPECT_EQ(archive.fault_entry, 5) << name;
  }
}

TEST_F(IndexReader, NamesWithControlBytesAreRefused) {
  struct Case {
    const char* name;
    bool refused;
  } cases[] = {
      {"\x1b]0;x\x07", true}, {"A\nB", true},    {"TAB\tX", true}, {"\x01", true},
      {"DEL\x7f", true},       {"\x1f.TXT", true}, {"SP ACE", false}, {"~!#$%&().X", false},
      {"\x80\xff", false},  // bytes past 7Fh are not control bytes
  };
  for (const Case& c : cases) {
    BundleLayout layout = lay_out_bundle(spec_with_files(2));
    IndexRecord record = layout.records[5];
    rewrite_record(layout, 5, make_record(c.name, record.size, record.offset));
    report.messages.clear();
    // Each byte is cast to unsigned char before the comparison, so 0x80 and 0xFF are not below
    // 0x20; only bytes below 0x20 and 0x7F are refused.
    EXPECT_EQ(load(layout.bytes), c.refused ? 0 : 1) << c.name;
    if (c.refused) {
      expect_index_error(INDEX_CONTROL_NAME);
      EXPECT_EQ(archive.fault_entry, 5) << c.name;
    }
  }
}

TEST_F(IndexReader, ReadsTheExtensionBlockBeforeTheTable) {
  BundleSpec spec = spec_with_files(2);
  spec.files[1].mode = 0755;
  ASSERT_EQ(load(lay_out_bundle(spec).bytes), 1) << report.text();
  ASSERT_TRUE(archive.block.present);
  EXPECT_EQ(archive.block.entry_count, 6);
  EXPECT_EQ(archive.block.entries[5].mode, 0755);

  spec.extension_block = false;
  ASSERT_EQ(load(lay_out_bundle(spec).bytes), 1) << report.text();
  EXPECT_FALSE(archive.block.present);
}

TEST_F(IndexReader, ADamagedExtensionBlockIsADamagedBundle) {
  BundleLayout layout = lay_out_bundle(spec_with_files(2));
  // The footer lies just before the table; the cases flip its first byte, the byte 4 in and the
  // byte 8 in, and each change must be caught as a bad length or a bad checksum.
  const uint64_t footer = layout.table_offset - BLOCK_FOOTER_SIZE;
  struct Case {
    const char* what;
    uint64_t at;
    BlockFault fault;
    uint8_t flip = 0x01;
  } cases[] = {
      {"a record", layout.block_offset + 3, BLOCK_BAD_CHECKSUM},
      {"the count", footer, BLOCK_BAD_LENGTH},
      // Longer, the block would have room for named records: its checksum tells.
      {"the length, longer", footer + 4, BLOCK_BAD_CHECKSUM},
      {"the length, shorter than its records", footer + 4, BLOCK_BAD_LENGTH, 0x40},
      {"its own checksum", footer + 8, BLOCK_BAD_CHECKSUM},
  };
  for (const Case& c : cases) {
    std::string bytes = layout.bytes;
    bytes[c.at] ^= c.flip;
    report.messages.clear();
    EXPECT_EQ(load(bytes), 0) << c.what;
    expect_index_error(INDEX_DAMAGED_BLOCK);
    EXPECT_EQ(archive.block_fault, c.fault) << c.what;
  }
  // A changed signature hides the block: the bundle reads as one without it.
  std::string bytes = layout.bytes;
  bytes[layout.table_offset - 1] ^= 0x01;
  report.messages.clear();
  EXPECT_EQ(load(bytes), 1) << report.text();
  EXPECT_FALSE(archive.block.present);
}

TEST_F(IndexReader, OnlyTheNamesOfFilesToDeliverMustBeSafe) {
  BundleLayout layout = lay_out_bundle(spec_with_files(1));
  // Record 1 is the description; only records from FIRST_FILE_ENTRY on are checked for safe names.
  rewrite_record(layout, 1, make_record("../DESC", layout.records[1].size, layout.records[1].offset));
  EXPECT_EQ(load(layout.bytes), 1) << report.text();
}

TEST_F(IndexReader, AnOpenFailureNamesOnlyTheBaseName) {
  // Nothing was added at this path, so the open fails, the handle stays 0 and the message uses the
  // base name.
  EXPECT_EQ(read_index(archive, "/no/such/SETUP.BIN", "/no/such/SETUP.BIN"), 0);
  EXPECT_EQ(report.text(), "The file 'SETUP.BIN' could not be opened.");
  EXPECT_EQ(archive.program_name, "SETUP.BIN");
  EXPECT_EQ(archive.handle, 0);
}

TEST_F(IndexReader, AReadFailureNamesOnlyTheBaseName) {
  // The first read is the trailer's, so the index read fails at once with the read message.
  files.fail_reads = true;
  EXPECT_EQ(load(build_bundle(spec_with_files(1))), 0);
  EXPECT_EQ(report.text(), READ_MESSAGE);
}

TEST(ProgramName, IsTheBaseNameOfTheStartPath) {
  EXPECT_EQ(program_name_of("/usr/bin/setup.run", "/x/own"), "setup.run");
  EXPECT_EQ(program_name_of("./INSTALL", "/x/own"), "INSTALL");
  EXPECT_EQ(program_name_of("INSTALL", "/x/own"), "INSTALL");
  // An empty, null or slash-ended start path has an empty base name, so the own path's base name
  // is used; a long name stays whole, being cut only by shown_program_name.
  EXPECT_EQ(program_name_of("", "/x/own"), "own");
  EXPECT_EQ(program_name_of(nullptr, "/x/own"), "own");
  EXPECT_EQ(program_name_of("dir/", "/x/own"), "own");
  std::string long_name(200, 'n');
  EXPECT_EQ(program_name_of(("/tmp/" + long_name).c_str(), "/x/own"), long_name);
}

TEST(NameHelpers, TrimAndSafety) {
  char name[13] = "A.TXT       ";
  trim_name(name);
  EXPECT_STREQ(name, "A.TXT");
  EXPECT_TRUE(safe_file_name("A.TXT       "));
  EXPECT_TRUE(safe_file_name(" .hidden"));
  EXPECT_TRUE(safe_file_name("..."));
  // Trailing blanks are trimmed before the check, so ".. " counts as "..", while a leading blank
  // and "..." pass.
  EXPECT_FALSE(safe_file_name(".. "));
}

class EntryLoader : public IndexReader {
 protected:
  void SetUp() override {
    layout = lay_out_bundle(spec_with_files(2));
    ASSERT_EQ(load(layout.bytes), 1) << report.text();
  }
  BundleLayout layout;
};

TEST_F(EntryLoader, ReadsAByteRangeOfAnEntry) {
  Block buffer;
  // Entry 5 holds "data 1"; 4 bytes from offset 2 give "ta 1".
  ASSERT_EQ(load_entry(archive, 5, 2, 4, buffer), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), 4), "ta 1");
  EXPECT_EQ(report.text(), "");
}

TEST_F(EntryLoader, ATextEntryReadWithOneMoreByteEndsWithTheNextByte) {
  Block buffer;
  uint32_t size = archive.index.records[ENTRY_COPYRIGHT].size;
  ASSERT_EQ(load_entry(archive, ENTRY_COPYRIGHT, 0, size + 1, buffer), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), size + 1), "(c) 2026d");
}

TEST_F(EntryLoader, CountZeroTouchesNothing) {
  size_t calls = files.log.size();
  Block buffer;
  FailingAllocations failing(0);  // an allocation would fail
  // A count of 0 succeeds with no allocation, no file call and a null buffer.
  EXPECT_EQ(load_entry(archive, 4, 0, 0, buffer), 1);
  failing.end();
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(files.log.size(), calls);
  EXPECT_EQ(report.text(), "");
}

TEST_F(EntryLoader, AShortReadIsAReadFailure) {
  // The file shrinks under the open archive: the entry's last bytes are gone.
  files.add_file(OWN_PATH, layout.bytes.substr(0, layout.records[5].offset + 3));
  Block buffer;
  EXPECT_EQ(load_entry(archive, 5, 0, layout.records[5].size, buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(report.text(), READ_MESSAGE);
}

TEST_F(EntryLoader, AFailedReadReleasesTheBuffer) {
  files.fail_reads = true;
  Block buffer;
  EXPECT_EQ(load_entry(archive, 4, 0, 3, buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(report.text(), READ_MESSAGE);
}

TEST_F(EntryLoader, CountsBeyondOneBlockAndFailedAllocationsGiveTheMemoryMessage) {
  Block buffer;
  // MAX_ENTRY_READ + 1 is more than one read may take and is refused with the memory message, as
  // is a failed allocation.
  EXPECT_EQ(load_entry(archive, 4, 0, MAX_ENTRY_READ + 1, buffer), 0);
  EXPECT_EQ(report.text(), MSG_MEMORY);
  report.messages.clear();
  FailingAllocations failing(0);
  EXPECT_EQ(load_entry(archive, 4, 0, 3, buffer), 0);
  failing.end();
  EXPECT_EQ(report.text(), MSG_MEMORY);
}

TEST_F(EntryLoader, SeeksToOffsetPlusDeltaInSixtyFourBits) {
  archive.index.records[4].offset = 0xFFFFFFF0;
  Block buffer;
  // 0xFFFFFFF0 + 0x20 is 4294967312, logged as a seek from the start.
  EXPECT_EQ(load_entry(archive, 4, 0x20, 1, buffer), 0);  // nothing there to read
  EXPECT_EQ(files.log_of("seek").back(), std::string("seek ") + OWN_PATH + " 4294967312 0");
}

}  // namespace
}  // namespace bundlet
