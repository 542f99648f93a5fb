/*
 * Tests the copy phase against an in-memory disk and against a real scratch directory. CopyRun
 * loads a built bundle as the program's own file and drives copy_phase with queued keys.
 * WatchedFiles sits between the copy and the run's fault layer: it records the screen at the first
 * create and arms faults when a named file is created. The tests check the bundle's seek and read
 * log, the delivered bytes, dates and modes, and that a failure leaves earlier files complete, the
 * failed name's old file untouched and only the bundle open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/bundle_writer.h"
#include "copy/copy.h"
#include "platform/interrupt.h"
#include "platform/posix_file_layer.h"
#include "testing/bundle_builder.h"
#include "testing/expected_screens.h"
#include "testing/run_fixture.h"
#include "testing/scratch_folder.h"
#include "text/messages.h"

namespace bundlet {
namespace {

// Reads of the bundle are picked out of the disk log by this path as a prefix.
constexpr const char* OWN_PATH = RUN_OWN_PATH;

// Bytes that differ from chunk to chunk, so a chunk out of place shows.
std::string pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  // Byte i is (7i + 13·(i/16384) + seed) & 0xFF. With seed 5, byte 0 is 5. Byte 16384 is 18, since
  // 7·16384 is a multiple of 256 and 13 is added for the second chunk.
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 16384 * 13 + seed) & 0xFF);
  return bytes;
}

// A layer over the run's fault layer that keeps what the screen showed when
// the first file was created, and can change the faults when a given file
// is created.
class WatchedFiles : public ForwardingFileLayer {
 public:
  explicit WatchedFiles(RunFixture& run)
      : ForwardingFileLayer(run.files), faulty_(run.files), terminal_(run.terminal) {}
  // Runs `arm` on the fault layer just before the named file is created, so the faults hit that
  // file and any later ones, never the files before it.
  FileHandle create_file(const char* name, Placing placing) override {
    // The post-increment sees 0 only on the first call, so the snapshot is the screen as the copy
    // began, before any file was written.
    if (creates_seen++ == 0) screen_at_first_create = terminal_.screen_text();
    if (arm && arm_at == name) arm(faulty_);
    return ForwardingFileLayer::create_file(name, placing);
  }
  int creates_seen = 0;
  std::string screen_at_first_create;
  std::string arm_at;
  std::function<void(FaultFileLayer&)> arm;

 private:
  // The same layer that the calls are forwarded to, so a fault set by `arm` already applies to the
  // create that triggered it.
  FaultFileLayer& faulty_;
  const HeadlessTerminal& terminal_;
};

// A bundle of `bundle_files` loaded as the program's own file.
struct CopyRun : RunFixture {
  // Members are built after the RunFixture base, so the run's files and terminal exist when the
  // watcher keeps references to them.
  WatchedFiles watched{*this};
  uint64_t payload_total = 0;

  explicit CopyRun(const std::vector<BundleFile>& bundle_files) {
    // The path passed here must be OWN_PATH, because archive_reads filters the log by that prefix.
    EXPECT_EQ(load(BundleBuilder().files(bundle_files).layout(), OWN_PATH), 1);
    for (const BundleFile& file : bundle_files) payload_total += file.bytes.size();
    // Cleared after loading, so archive_reads shows only the reads that the copy phase makes.
    disk.log.clear();
  }
  int phase() { return copy_phase(archive, watched, ui, payload_total); }
  // `file` counts from the first delivered file, so 0 is the index's FIRST_FILE_ENTRY.
  uint32_t offset_of(int file) const { return layout.records[FIRST_FILE_ENTRY + file].offset; }
  // The reads of the program's own file, with the seeks before them.
  std::vector<std::string> archive_reads() const {
    std::vector<std::string> reads;
    for (const std::string& line : disk.log) {
      // rfind with position 0 only matches at the start, which makes this a starts-with test.
      if (line.rfind(std::string("seek ") + OWN_PATH, 0) == 0 ||
          line.rfind(std::string("read ") + OWN_PATH, 0) == 0) {
        reads.push_back(line);
      }
    }
    return reads;
  }
};

// The text of the error box on a page, its rows joined and blanks squeezed.
std::string squeeze(const std::string& text) {
  // Collapses each run of spaces to one and drops leading and trailing blanks. For example, "  a
  // b " becomes "a b".
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
std::string error_text(const TextPage& page) {
  std::string text;
  // Each row gets a trailing space before squeezing, so a sentence wrapped across the box's rows
  // compares equal to the flat message.
  for (const std::string& row : area(page, 7, 31, 13, 58)) text += row + " ";
  return squeeze(text);
}

// Log lines of the in-memory layer for the program's own file.
std::string seek_line(uint64_t offset) {
  return "seek " + std::string(OWN_PATH) + " " + std::to_string(offset) + " 0";
}
std::string read_line(uint32_t count) {
  return "read " + std::string(OWN_PATH) + " " + std::to_string(count);
}

TEST(CopyEngineTest, WritesEachFileInPiecesWithItsDateAndTime) {
  struct Case {
    uint32_t size;
    std::vector<uint32_t> chunks;  // counts read, at deltas 0, COPY_PIECE, ...
  };
  // COPY_PIECE is 512 << 10 = 524288, and write_pieces reads min(COPY_PIECE, size) at a time. Size
  // 0 reads nothing and 40000 is one read. COPY_PIECE + 1 is a read of 524288 at the entry's
  // offset, then a read of 1 at offset + 524288.
  const Case cases[] = {{0, {}}, {1, {1}}, {40000, {40000}}, {COPY_PIECE, {COPY_PIECE}},
                        {COPY_PIECE + 1, {COPY_PIECE, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes = pattern(c.size, 5);
    CopyRun run({{"FILE.DAT", bytes, 0x5A21, 0x6C35}});
    // No file exists beforehand, so no list is shown and the only key read is on "Copy Complete".
    run.terminal.enter();  // "Copy Complete"
    EXPECT_EQ(run.phase(), 1);
    std::vector<std::string> expected;
    for (size_t k = 0; k < c.chunks.size(); ++k) {
      // Every read is preceded by its own seek to the entry's offset plus k whole pieces.
      expected.push_back(seek_line(run.offset_of(0) + k * COPY_PIECE));
      expected.push_back(read_line(c.chunks[k]));
    }
    EXPECT_EQ(run.archive_reads(), expected);
    const MemoryFileLayer::Node* file = run.disk.find("FILE.DAT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->bytes, bytes);
    EXPECT_EQ(file->date, 0x5A21);
    EXPECT_EQ(file->time, 0x6C35);
    EXPECT_NE(run.seen(0).find("Copy Complete"), std::string::npos);
    // No keys left proves that no other screen waited for input.
    EXPECT_EQ(run.terminal.keys_left(), 0u);
  }
}

TEST(CopyEngineTest, ProgressDialogStandsOnlyAboveAThousandBytes) {
  // copy_entries shows the dialog only when payload_total is strictly above PROGRESS_THRESHOLD.
  // This test pins that line at 1000: a total of 1000 shows nothing, and 1001 shows the dialog.
  for (uint32_t total : {1000u, 1001u}) {
    SCOPED_TRACE(total);
    // The total is split over two files, so their sum, not either size, decides.
    CopyRun run({{"A.DAT", pattern(600, 1)}, {"B.DAT", pattern(total - 600, 2)}});
    run.terminal.enter();
    EXPECT_EQ(run.phase(), 1);
    bool shown = run.watched.screen_at_first_create.find("Copying in Progress") != std::string::npos;
    EXPECT_EQ(shown, total > 1000);
  }
}

TEST(CopyEngineTest, ExistingFilesAreOverwrittenOnlyAfterEnter) {
  std::vector<BundleFile> bundle = {{"NEW.TXT", "new"}, {"OLD.TXT", "fresh"}};
  {
    // F3, ESC in "Copy Incomplete": the list again; F3, ENTER: the end.
    CopyRun run(bundle);
    run.disk.add_file("OLD.TXT", "old");
    run.terminal.f3().escape().f3().enter();
    EXPECT_EQ(run.phase(), 0);
    EXPECT_EQ(run.terminal.keys_left(), 0u);
    EXPECT_NE(run.seen(0).find("OLD.TXT"), std::string::npos);
    EXPECT_NE(run.seen(1).find("Copy Incomplete"), std::string::npos);
    // The list shown after ESC is the very same composed screen, repainted from the kept row
    // buffer.
    EXPECT_EQ(run.seen(2), run.seen(0));
    EXPECT_NE(run.seen(3).find("Copy Incomplete"), std::string::npos);
    // Nothing is created before ENTER confirms, so NEW.TXT, which did not exist, is not written
    // either.
    EXPECT_EQ(run.disk.log_of("create"), std::vector<std::string>{});
    EXPECT_EQ(run.disk.bytes_of("OLD.TXT"), "old");
    EXPECT_EQ(run.disk.find("NEW.TXT"), nullptr);
  }
  {
    CopyRun run(bundle);
    run.disk.add_file("OLD.TXT", "old");
    // The first ENTER is on the list and the second on "Copy Complete".
    run.terminal.enter().enter();
    EXPECT_EQ(run.phase(), 1);
    EXPECT_EQ(run.disk.bytes_of("NEW.TXT"), "new");
    EXPECT_EQ(run.disk.bytes_of("OLD.TXT"), "fresh");
  }
}

TEST(CopyEngineTest, ConfirmedReadOnlyFileIsReplacedByAPlainOne) {
  CopyRun run({{"RO.TXT", "fresh", 0x5A21, 0x6C35}});
  run.disk.add_file("RO.TXT", "old", ATTR_ARCHIVE | ATTR_READ_ONLY);
  run.terminal.enter().enter();
  EXPECT_EQ(run.phase(), 1);
  // A read-only file is listed with the attribute sentence instead of its bare name.
  EXPECT_NE(run.seen(0).find("'RO.TXT' : This file has one or more file attributes set."),
            std::string::npos);
  const MemoryFileLayer::Node* file = run.disk.find("RO.TXT");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->bytes, "fresh");
  // The delivered file is newly created, so the old file's read-only, hidden and system bits don't
  // carry over.
  EXPECT_EQ(file->attributes & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM), 0);
  EXPECT_EQ(file->date, 0x5A21);
}

// A.TXT is copied, B.TXT (which exists) fails, C.TXT is never reached.
TEST(CopyEngineTest, AFailureLeavesEarlierFilesCompleteAndTheFailedNameAsItWas) {
  struct Case {
    const char* what;
    std::function<void(FaultFileLayer&)> fault;
    std::string message;
    bool escape_at_end;
  };
  const std::string read_message = "The copy program was unable to read the file 'SETUP'.";
  std::vector<BundleFile> bundle = {{"A.TXT", pattern(20000, 1), 0x5A21, 0x6C35},
                                    {"B.TXT", pattern(20000, 2)},
                                    {"C.TXT", "c"}};
  // This run serves only to learn B.TXT's offset in the bundle layout, which the read and
  // short-read faults are placed against.
  CopyRun probe(bundle);
  const uint32_t b_offset = probe.offset_of(1);
  const Case cases[] = {
      {"create", [](FaultFileLayer& f) { f.faults.fail_create = true; }, MSG_CREATE, false},
      {"write", [](FaultFileLayer& f) { f.faults.write_error_on_call = f.counts.writes + 1; },
       MSG_WRITE, true},
      {"disk full",
       [](FaultFileLayer& f) { f.faults.disk_full_after = int64_t(f.counts.bytes_written) + 100; },
       MSG_WRITE, false},
      {"put in place", [](FaultFileLayer& f) { f.faults.fail_close = true; }, MSG_WRITE, true},
      {"read", [=](FaultFileLayer& f) { f.faults.read_error_at = b_offset + 16384; },
       read_message, false},
      {"short read", [=](FaultFileLayer& f) { f.faults.short_read_at = b_offset + 100; },
       read_message, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyRun run(bundle);
    run.disk.add_file("B.TXT", "old B", ATTR_ARCHIVE, 0x1111, 0x2222);
    run.watched.arm_at = "B.TXT";
    run.watched.arm = c.fault;
    // A third key answers "Copy Incomplete". copy_phase returns 0 whatever key is pressed there,
    // so the cases alternate ESC and ENTER to cover both.
    run.terminal.enter().enter();  // the list, the error box
    if (c.escape_at_end) {
      run.terminal.escape();
    } else {
      run.terminal.enter();
    }
    EXPECT_EQ(run.phase(), 0);
    EXPECT_EQ(run.terminal.keys_left(), 0u);
    // The page at the second key read is the error box, whose text is the message followed by
    // CLOSING_SENTENCE.
    EXPECT_EQ(error_text(run.terminal.pages_at_read.at(1)), squeeze(c.message + CLOSING_SENTENCE));
    EXPECT_NE(run.seen(2).find("Copy Incomplete"), std::string::npos);

    EXPECT_EQ(run.disk.bytes_of("A.TXT"), bundle[0].bytes);
    EXPECT_EQ(run.disk.find("A.TXT")->date, 0x5A21);
    const MemoryFileLayer::Node* old = run.disk.find("B.TXT");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->bytes, "old B");
    // The old file keeps its date too, not only its bytes, so it was never opened for writing.
    EXPECT_EQ(old->date, 0x1111);
    // Nothing half-written stays behind: only the archive is open.
    EXPECT_EQ(run.disk.names(), (std::vector<std::string>{"/opt/SETUP", "A.TXT", "B.TXT"}));
    EXPECT_EQ(run.disk.open_handles(), 1);
    EXPECT_EQ(run.disk.log_of("create C.TXT"), std::vector<std::string>{});
  }
}

TEST(CopyEngineTest, AFileWhoseBytesDifferFromThosePackedIsNeverPutInPlace) {
  const std::string read_message = "The copy program was unable to read the file 'SETUP'.";
  std::vector<BundleFile> bundle = {{"A.TXT", pattern(20000, 1)},
                                    {"B.TXT", pattern(40000, 2)},
                                    {"C.TXT", "c"}};
  // The flipped bit lands at B.TXT's first byte, on each side of the 16384 boundary between
  // pattern chunks, and at its last byte. Each bit must be caught by check_entry after all pieces
  // are written.
  for (uint32_t at : {0u, 16383u, 16384u, 39999u}) {
    SCOPED_TRACE(at);
    CopyRun run(bundle);
    std::string bytes = run.layout.bytes;
    bytes[run.offset_of(1) + at] ^= 0x01;
    // Replaces the bundle on the disk after loading, so the copy reads the altered bytes while the
    // index still records the original ones.
    run.disk.add_file(OWN_PATH, bytes);
    run.disk.add_file("B.TXT", "old B", ATTR_ARCHIVE | ATTR_READ_ONLY, 0x1111, 0x2222);
    // The mismatch is reported with the read message, and abandon_file discards the new file.
    run.terminal.enter().enter().enter();  // the list, the error box, "Copy Incomplete"
    EXPECT_EQ(run.phase(), 0);
    EXPECT_EQ(error_text(run.terminal.pages_at_read.at(1)), squeeze(read_message + CLOSING_SENTENCE));
    EXPECT_NE(run.seen(2).find("Copy Incomplete"), std::string::npos);
    EXPECT_EQ(run.disk.bytes_of("A.TXT"), bundle[0].bytes);
    // The old file stays whole, and read-only as it was.
    const MemoryFileLayer::Node* old = run.disk.find("B.TXT");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->bytes, "old B");
    EXPECT_EQ(old->date, 0x1111);
    EXPECT_NE(old->attributes & ATTR_READ_ONLY, 0);
    EXPECT_EQ(run.disk.names(), (std::vector<std::string>{"/opt/SETUP", "A.TXT", "B.TXT"}));
    EXPECT_EQ(run.disk.open_handles(), 1);
  }
}

TEST(CopyEngineTest, AFailedCopyLeavesAReadOnlyFileAsItWas) {
  CopyRun run(std::vector<BundleFile>{{"RO.TXT", "fresh"}});
  run.disk.add_file("RO.TXT", "old", ATTR_ARCHIVE | ATTR_READ_ONLY);
  run.files.faults.fail_create = true;
  run.terminal.enter().enter().enter();
  EXPECT_EQ(run.phase(), 0);
  EXPECT_EQ(run.disk.bytes_of("RO.TXT"), "old");
  EXPECT_NE(run.disk.find("RO.TXT")->attributes & ATTR_READ_ONLY, 0);
}

TEST(CopyEngineTest, FilesGetThePermissionBitsTheBundleRecords) {
  // These modes are recorded in the extension block, and copy_entry applies them with
  // set_file_mode.
  CopyRun run({{"RUN.SH", "#!/bin/sh\n", 0, 0, 0755}, {"KEY.PEM", "k", 0, 0, 0600}});
  run.terminal.enter();
  EXPECT_EQ(run.phase(), 1);
  EXPECT_EQ(run.disk.find("RUN.SH")->mode, 0755);
  EXPECT_EQ(run.disk.find("KEY.PEM")->mode, 0600);

  // Without the extension block a file keeps the bits it was created with.
  RunFixture plain;
  BundleBuilder bundle;
  bundle.file("RUN.SH", "#!/bin/sh\n", 0, 0, 0755);
  bundle.spec.extension_block = false;
  // Without the block, archive.block.present is false, so set_file_mode is never called and no
  // set_mode line is logged.
  ASSERT_EQ(plain.load(bundle.layout()), 1);
  plain.terminal.enter();
  // A payload_total of 10 is the length of "#!/bin/sh\n", which stays under the progress
  // threshold.
  EXPECT_EQ(copy_phase(plain.archive, plain.files, plain.ui, 10), 1);
  EXPECT_EQ(plain.disk.log_of("set_mode"), std::vector<std::string>{});
  EXPECT_EQ(plain.disk.bytes_of("RUN.SH"), "#!/bin/sh\n");
}

namespace fs = std::filesystem;

// Runs in a fresh directory of its own as the current directory; the
// program's own file lies outside it.
class RealDirectoryTest : public testing::Test {
 protected:
  // Makes "work" the current directory, so relative names are written there while the bundle and
  // ELSEWHERE lie outside it.
  void SetUp() override { scratch_.enter("work"); }
  std::vector<std::string> listing() const { return scratch_.listing("work"); }
  std::string contents(const std::string& name) const { return scratch_.read("work/" + name); }

  ScratchFolder scratch_{"copy"};
};

TEST_F(RealDirectoryTest, AFailedFileLeavesNoTemporaryFileAndConfirmedFilesAreReplaced) {
  BundleBuilder bundle;
  bundle.file("A.TXT", pattern(20000, 1)).file("B.TXT", pattern(20000, 2));
  const BundleSpec& spec = bundle.spec;
  const std::string own = scratch_.file("SETUP");
  scratch_.write("SETUP", bundle.bytes());
  std::ofstream("B.TXT", std::ios::binary) << "old B";
  // B.TXT is made read-only for its owner, so the test can check that a failed copy keeps that
  // mode and a completed one replaces the file.
  fs::permissions("B.TXT", fs::perms::owner_read);
  // A hard link elsewhere to the old file: its inode is never touched.
  fs::create_hard_link("B.TXT", scratch_.file("ELSEWHERE"));

  PosixFileLayer posix;
  RunFixture run(posix);
  WatchedFiles files(run);
  HeadlessTerminal& terminal = run.terminal;
  // Loads the bundle from the real file, through the fault layer that wraps the POSIX layer.
  ASSERT_EQ(run.read(own), 1);

  // The disk fills during the first chunk of B.TXT.
  files.arm_at = "B.TXT";
  files.arm = [](FaultFileLayer& f) {
    f.faults.disk_full_after = int64_t(f.counts.bytes_written) + 100;
  };
  terminal.enter().enter().enter();  // the list, the error box, "Copy Incomplete"
  // A payload_total of 40000 is the two files' 20000 bytes each.
  EXPECT_EQ(copy_phase(run.archive, files, run.ui, 40000), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(contents("A.TXT"), spec.files[0].bytes);
  EXPECT_EQ(contents("B.TXT"), "old B");
  EXPECT_EQ(fs::status("B.TXT").permissions(), fs::perms::owner_read);

  // Disarming the watcher and resetting the faults lets the second run succeed. That run lists
  // both files, since A.TXT now exists as well.
  files.arm = nullptr;
  run.files.faults = FaultFileLayer::Faults();
  terminal.enter().enter();  // the list, "Copy Complete"
  EXPECT_EQ(copy_phase(run.archive, files, run.ui, 40000), 1);
  EXPECT_EQ(terminal.keys_left(), 0u);
  EXPECT_EQ(listing(), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(contents("B.TXT"), spec.files[1].bytes);
  // The new B.TXT is a fresh file with write permission, not the old read-only one rewritten.
  EXPECT_NE(fs::status("B.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(scratch_.read("ELSEWHERE"), "old B");
  // The hard link still shows the old bytes and mode, so the old inode was left alone and only the
  // name was moved to a new file.
  EXPECT_EQ(fs::status(scratch_.file("ELSEWHERE")).permissions(), fs::perms::owner_read);
}

// Cuts the program's own file to `size` bytes when `name` is created.
class ShrinkingBundle : public ForwardingFileLayer {
 public:
  ShrinkingBundle(FileLayer& inner, std::string own, std::string name, uint64_t size)
      : ForwardingFileLayer(inner), own_(std::move(own)), name_(std::move(name)), size_(size) {}
  FileHandle create_file(const char* name, Placing placing) override {
    // An empty name matches no created file, so the read-fault round runs through this same layer
    // without shrinking.
    if (name_ == name) fs::resize_file(own_, size_);
    return ForwardingFileLayer::create_file(name, placing);
  }

 private:
  std::string own_, name_;
  uint64_t size_;
};

// The real file layer under the copy: a read that fails, or a bundle that
// shrinks while it is copied, is a failed read with the read message; the old
// file stays and nothing half-written is left.
TEST_F(RealDirectoryTest, AReadFaultOrAShrinkingBundleIsAReadFailure) {
  BundleBuilder bundle;
  // B.TXT is 1.5 pieces long. Shrinking the bundle to B's offset plus half a piece makes the very
  // first piece read come up short.
  bundle.file("A.TXT", pattern(20000, 1)).file("B.TXT", pattern(3 * COPY_PIECE / 2, 2));
  const std::string own = scratch_.file("SETUP");
  const std::string read_message = "The copy program was unable to read the file 'SETUP'.";
  for (bool shrink : {false, true}) {
    SCOPED_TRACE(shrink ? "shrinking" : "read fault");
    BundleLayout layout = bundle.layout();
    scratch_.write("SETUP", layout.bytes);
    // B.TXT is rewritten each round, so both rounds start with the same old file.
    std::ofstream("B.TXT", std::ios::binary | std::ios::trunc) << "old B";
    PosixFileLayer posix;
    ShrinkingBundle shrinking(posix, own, shrink ? "B.TXT" : "",
                              layout.records[FIRST_FILE_ENTRY + 1].offset + COPY_PIECE / 2);
    RunFixture run(shrinking);
    ASSERT_EQ(run.read(own), 1);
    // The read fault lands 5 bytes into B.TXT, inside its first piece.
    if (!shrink) run.files.faults.read_error_at = layout.records[FIRST_FILE_ENTRY + 1].offset + 5;
    run.terminal.enter().enter().enter();  // the list, the error box, "Copy Incomplete"
    EXPECT_EQ(copy_phase(run.archive, run.files, run.ui, 40000), 0);
    EXPECT_EQ(error_text(run.terminal.pages_at_read.at(1)), squeeze(read_message + CLOSING_SENTENCE));
    EXPECT_EQ(listing(), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(contents("B.TXT"), "old B");
  }
}

TEST_F(RealDirectoryTest, CtrlCWhileAReadOnlyFileIsReplacedLeavesItReadOnly) {
  BundleBuilder bundle;
  bundle.file("A.TXT", pattern(20000, 1)).file("B.TXT", pattern(20000, 2));
  const std::string own = scratch_.file("SETUP");
  scratch_.write("SETUP", bundle.bytes());
  std::ofstream("B.TXT", std::ios::binary) << "old B";
  fs::permissions("B.TXT", fs::perms::owner_read);

  // The block runs in a child process. Exit code 1 on a failed load makes the expectation fail,
  // rather than letting it pass quietly.
  EXPECT_EXIT(
      {
        PosixFileLayer posix;
        RunFixture run(posix);
        WatchedFiles files(run);
        if (run.read(own) != 1) std::_Exit(1);
        // Ctrl-C lands as B.TXT's replacement is begun.
        files.arm_at = "B.TXT";
        files.arm = [](FaultFileLayer&) { terminate_for_signal(SIGINT); };
        run.terminal.enter();  // the list
        copy_phase(run.archive, files, run.ui, 40000);
        std::_Exit(0);
      },
      testing::ExitedWithCode(128 + SIGINT), "");
  // After the child was ended by SIGINT, the old B.TXT still has its bytes and has no owner write
  // bit.
  EXPECT_EQ(contents("B.TXT"), "old B");
  EXPECT_EQ(fs::status("B.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
}  // namespace bundlet
