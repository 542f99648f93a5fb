// Whole runs on a small disk: a tmpfs mounted in a mount namespace of this
// test's own (root only), as the current directory of the bundle, which
// itself stays outside it. Too little space is told before the licence; a
// disk that fills up during the copy is a write failure that leaves no
// half-written file.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "install_steps.h"

namespace bundlet::e2e {
namespace {

// Why this process cannot mount a disk of its own; empty when it can. The
// first call moves the process into a private mount namespace, so that
// nothing mounted here is seen outside it.
std::string why_no_private_mounts() {
  static std::string why = [] {
    if (geteuid() != 0) return std::string("mounting a small disk needs root");
    if (unshare(CLONE_NEWNS) != 0) {
      return std::string("no mount namespace of our own: unshare: ") + std::strerror(errno);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    return std::string();
  }();
  return why;
}

// A tmpfs of `size` (mount's notation: "256k") on `directory`, created for
// it, and lazily unmounted at the end.
class SmallDisk {
 public:
  SmallDisk(const std::string& directory, const std::string& size) : path_(directory) {
    why_not_ = why_no_private_mounts();
    if (!why_not_.empty()) return;
    if (mkdir(path_.c_str(), 0755) != 0 ||
        mount("none", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& path() const { return path_; }
  const std::string& why_not() const { return why_not_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  uint64_t block_size() const { return disk().f_frsize; }
  uint64_t free_bytes() const { return uint64_t(disk().f_bavail) * disk().f_frsize; }

 private:
  struct statvfs disk() const {
    struct statvfs status{};
    statvfs(path_.c_str(), &status);
    return status;
  }

  std::string path_;
  std::string why_not_;
  bool mounted_ = false;
};

// Bytes in whole blocks of `block`.
uint64_t blocks_of(uint64_t bytes, uint64_t block) { return (bytes + block - 1) / block * block; }

TEST(SfxSmallDisk, TooLittleSpaceIsToldRightAfterTheNoticeAndEndsWithOne) {
  // 74 blocks of 4096 bytes needed on a disk of 64.
  InstallRun run(demo_bundle({{"BIG.BIN", patterned(300000, 3), 0, 0}}));
  SmallDisk disk(run.dir.file("drive"), "256k");
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  if (disk.block_size() != 4096) {
    GTEST_SKIP() << "the box below is written for blocks of 4096 bytes, not " << disk.block_size();
  }
  ASSERT_LT(disk.free_bytes(), 303104u);
  PtyOptions options;
  options.directory = disk.path();
  ASSERT_TRUE(run.start(options));
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.shows(ERROR_TOP, ERROR_LEFT,
                        error_box_rows({"There is not enough space to", "copy the Bundlet software",
                                        "files.  A minimum of", "'303104' bytes are required.",
                                        "The copy program cannot", "continue."})));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);
  // No licence page came between the notice and the box.
  EXPECT_EQ(run.session.output().find("License Agreement"), std::string::npos);
  EXPECT_EQ(names_in(disk.path()), std::vector<std::string>{});
}

// A bundle of `spec`'s texts whose files are all the same hole of `size`
// bytes behind the texts: a sparse file that takes no room however much it
// carries. Empty when it cannot be written sparse.
std::string write_sparse_bundle(const std::string& directory, const BundleSpec& spec,
                                const std::vector<std::string>& names, uint32_t size) {
  BundleSpec texts = spec;
  texts.files.clear();
  texts.image = read_file(sfx_path());
  BundleLayout layout = lay_out_bundle(texts);
  std::string bytes = layout.bytes.substr(0, layout.table_offset);
  std::vector<IndexRecord> records = layout.records;
  for (const std::string& name : names) {
    records.push_back(make_record(name, size, static_cast<uint32_t>(bytes.size())));
  }
  uint64_t table_offset = bytes.size() + uint64_t(size);
  records.push_back(trailer_record(static_cast<uint32_t>(table_offset)));
  std::string table(records.size() * INDEX_RECORD_SIZE, '\0');
  for (size_t i = 0; i < records.size(); ++i) {
    encode_record(records[i], reinterpret_cast<uint8_t*>(&table[i * INDEX_RECORD_SIZE]));
  }
  std::string path = directory + "/setup";
  if (!write_file(path, bytes, 0755)) return "";
  int descriptor = open(path.c_str(), O_WRONLY);
  bool written = descriptor >= 0 &&
                 pwrite(descriptor, table.data(), table.size(), off_t(table_offset)) ==
                     static_cast<ssize_t>(table.size());
  struct stat status{};
  written = written && fstat(descriptor, &status) == 0 &&
            uint64_t(status.st_blocks) * 512 < 64u * 1024 * 1024;
  if (descriptor >= 0) close(descriptor);
  if (!written) unlink(path.c_str());
  return written ? path : "";
}

// Two files of four thousand million bytes each (one stretch of the bundle
// twice): the need is past 32 bits and told in full.
TEST(SfxSmallDisk, ANeedPast32BitsIsToldInFull) {
  TempDir bundle_dir;
  SmallDisk disk(bundle_dir.file("drive"), "256k");
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  if (disk.block_size() != 4096) {
    GTEST_SKIP() << "the box below is written for blocks of 4096 bytes, not " << disk.block_size();
  }
  std::string bundle = write_sparse_bundle(bundle_dir.path(), demo_bundle({}),
                                           {"HUGE1.BIN", "HUGE2.BIN"}, 4000000000u);
  if (bundle.empty()) GTEST_SKIP() << "the scratch directory cannot hold a sparse file";
  PtySession session;
  PtyOptions options;
  options.directory = disk.path();
  ASSERT_TRUE(session.start(bundle, options)) << session.error();
  Rows notice = notice_screen("setup", demo_bundle({}).description, demo_bundle({}).copyright);
  ASSERT_TRUE(session.wait_for_block(0, 0, notice)) << session.screen_text();
  session.press(Key::ENTER);
  // 976563 blocks of 4096 bytes for each file.
  Rows box = error_box_rows({"There is not enough space to", "copy the Bundlet software",
                             "files.  A minimum of", "'8000004096' bytes are",
                             "required.  The copy program", "cannot continue."});
  ASSERT_TRUE(session.wait_for_block(ERROR_TOP, ERROR_LEFT, box)) << session.screen_text();
  session.press(Key::ENTER);
  ExitStatus status = session.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  EXPECT_EQ(names_in(disk.path()), std::vector<std::string>{});
}

// The disk has room for both files when the run checks it; while the
// licence is read something else fills it, leaving room for the first file
// only.
class SfxFillingDisk : public testing::Test {
 protected:
  SfxFillingDisk()
      : run_(demo_bundle({first_, {"SECOND.BIN", patterned(600000, 5), 0, 0}})),
        disk_(run_.dir.file("drive"), "1m") {}

  // Runs up to the write error box; the second file, written unnamed, is
  // then not seen beside the first file, complete.
  void run_into_the_write_error() {
    if (!disk_.why_not().empty()) GTEST_SKIP() << disk_.why_not();
    uint64_t block = disk_.block_size();
    uint64_t needed = blocks_of(first_.bytes.size(), block) + blocks_of(600000, block);
    ASSERT_GE(disk_.free_bytes(), needed);
    PtyOptions options = zoned_options();
    options.directory = disk_.path();
    ASSERT_TRUE(run_.start(options));
    ASSERT_TRUE(run_.pass_notice());
    ASSERT_TRUE(run_.page_to_final());

    uint64_t keep_free = blocks_of(first_.bytes.size(), block) + 16 * block;
    ASSERT_TRUE(write_file(disk_.file("FILLER"), std::string(disk_.free_bytes() - keep_free, 'f')));
    ASSERT_TRUE(run_.accept());
    ASSERT_TRUE(run_.shows(ERROR_TOP, ERROR_LEFT,
                           error_box_rows({"An error was encountered", "while writing to the output",
                                           "file.  The copy program", "cannot continue."})));
    EXPECT_EQ(temporary_files_in(disk_.path()), std::vector<std::string>{});
    EXPECT_EQ(names_in(disk_.path()), (std::vector<std::string>{"FILLER", "FIRST.TXT"}));
  }

  void expect_first_file_alone() {
    EXPECT_EQ(names_in(disk_.path()), (std::vector<std::string>{"FILLER", "FIRST.TXT"}));
    expect_delivered(disk_.path(), first_);
  }

  BundleFile first_{"FIRST.TXT", patterned(100000, 4), dos_date(2022, 2, 22), dos_time(22, 22, 22)};
  InstallRun run_;
  SmallDisk disk_;  // after run_: unmounted before its directory goes
};

TEST_F(SfxFillingDisk, AFullDiskIsAWriteFailureThatLeavesNoHalfFileAndEndsWithZero) {
  run_into_the_write_error();
  if (IsSkipped() || HasFatalFailure()) return;
  run_.press(Key::ENTER);
  ASSERT_TRUE(run_.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  ExitStatus status = run_.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(0)) << status;
  expect_terminal_given_back(run_.session);
  expect_first_file_alone();
}

TEST_F(SfxFillingDisk, ASignalWhileTheWriteErrorIsShownRemovesTheHalfFileAndEndsWith143) {
  run_into_the_write_error();
  if (IsSkipped() || HasFatalFailure()) return;
  run_.session.send_signal(SIGTERM);
  ExitStatus status = run_.session.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(143)) << status;
  expect_terminal_given_back(run_.session);
  expect_first_file_alone();
}

// A file size limit (ulimit -f) is a failed write like a full disk: the
// write message, "Copy Incomplete" and status 0, the terminal given back and
// no half file; the files before it stay.
TEST(SfxFileSizeLimit, IsAWriteFailureThatLeavesNoHalfFileAndEndsWithZero) {
  BundleFile small{"SMALL.TXT", patterned(1000, 8), dos_date(2021, 1, 2), dos_time(3, 4, 6)};
  InstallRun run(demo_bundle({small, {"BIG.BIN", patterned(300000, 9), 0, 0}}));
  std::string out = run.dir.file("out");
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  PtyOptions options = zoned_options();
  options.directory = out;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limit{100000, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  testing::AssertionResult started = run.start(options);  // the run inherits the limit
  setrlimit(RLIMIT_FSIZE, &before);
  ASSERT_TRUE(started);
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.page_to_final());
  ASSERT_TRUE(run.accept());
  ASSERT_TRUE(run.shows_failed_copy({"An error was encountered", "while writing to the output",
                                     "file.  The copy program", "cannot continue."}));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(0)) << status;
  expect_terminal_given_back(run.session);
  EXPECT_EQ(names_in(out), std::vector<std::string>{"SMALL.TXT"});
  expect_delivered(out, small);
}

}  // namespace
}  // namespace bundlet::e2e
