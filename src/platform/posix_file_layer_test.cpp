/*
 * Exercises PosixFileLayer against a real file system, each test in a fresh scratch directory that
 * is also the current directory. The fixture's helpers write and read whole files and list the
 * ".bundlet-" temporary names, so a test can prove that a created file appears only at close,
 * whole, and that abandoning, failing or dying leaves no temporary behind. Cases that must end or
 * cripple the process (signals, a file size limit, a failing statfs, a closed standard input) run
 * in a forked child, and the parent checks only its exit status and the files it left.
 */
#include "platform/posix_file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/interrupt.h"
#include "testing/scratch_folder.h"
#include "testing/system_call_faults.h"

namespace bundlet {
namespace {

// Each test runs in a fresh directory of its own as the current directory.
class PosixFileLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // An empty path stops the test before enter, so no test writes in the directory the suite
    // started in.
    ASSERT_FALSE(scratch_.path().empty());
    scratch_.enter();
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Names in the current directory that look like our temporary files.
  static std::vector<std::string> temp_files() {
    std::vector<std::string> found;
    DIR* dir = opendir(".");
    // rfind from position 0 matches only at the start, a prefix test; an unnamed file never shows
    // here, so an empty list also proves the named fallback removed its temporary.
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name).rfind(".bundlet-", 0) == 0) found.push_back(entry->d_name);
    closedir(dir);
    return found;
  }
  // Creates, writes and closes `name`; the result of close_file.
  int deliver(const char* name, const std::string& bytes) {
    FileHandle handle = files_.create_file(name, PLACE_REPLACING);
    // EXPECT rather than ASSERT: after a failed create, close_file still runs on handle 0 and
    // returns 0, so the caller's check fails too.
    EXPECT_NE(handle, 0);
    EXPECT_EQ(files_.write_file(handle, uint32_t(bytes.size()), bytes.data()), 1);
    return files_.close_file(handle);
  }

  // Declared before files_, so files_ is destroyed first and abandons any created file still open
  // while scratch_ still exists.
  ScratchFolder scratch_{"files"};
  PosixFileLayer files_;
};

TEST_F(PosixFileLayerTest, CreateWriteCloseDeliversTheFileWithNoTempLeft) {
  // create_file opens the file with mode 0666 and this umask takes it to the 0644 checked at the
  // end; the old umask comes back only after close.
  mode_t old_mask = umask(022);
  FileHandle handle = files_.create_file("README.TXT", PLACE_REPLACING);
  // Above 2: handles are kept off the standard streams.
  ASSERT_GT(handle, 2);
  // file_exists uses lstat, so 0 means no entry of this name at all while the data is written.
  EXPECT_EQ(files_.file_exists("README.TXT"), 0) << "visible only once complete";
  std::string bytes(40000, 'x');
  EXPECT_EQ(files_.write_file(handle, uint32_t(bytes.size()), bytes.data()), 1);
  EXPECT_EQ(files_.write_file(handle, 3, "end"), 1);
  EXPECT_EQ(files_.close_file(handle), 1);
  umask(old_mask);

  EXPECT_EQ(contents("README.TXT"), bytes + "end");
  EXPECT_TRUE(temp_files().empty());
  struct stat status{};
  ASSERT_EQ(stat("README.TXT", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(PosixFileLayerTest, AFileGetsItsPermissionBitsLessTheUmask) {
  struct Case {
    uint16_t mode;
    mode_t mask;
    mode_t expected;
  } cases[] = {{0755, 022, 0755}, {0777, 027, 0750}, {06755, 022, 0755}, {0400, 022, 0400}};
  // set_file_mode keeps the permission bits less those the umask clears: 06755 under 022 loses
  // setuid and setgid for 0755, and 0777 under 027 gives 0750.
  for (const Case& c : cases) {
    mode_t old_mask = umask(c.mask);
    FileHandle handle = files_.create_file("MODE", PLACE_REPLACING);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(files_.write_file(handle, 2, "#!"), 1);
    files_.set_file_mode(handle, c.mode);
    EXPECT_EQ(files_.close_file(handle), 1);
    umask(old_mask);
    struct stat status{};
    ASSERT_EQ(stat("MODE", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected) << std::oct << c.mode;
    ASSERT_EQ(chmod("MODE", 0644), 0);
  }
}

TEST_F(PosixFileLayerTest, ReadsFromFarPastTheEndDeliverNothingAndLeaveTheFileReadable) {
  std::string bytes(3 << 20, '\0');
  // The value shifts with each 4096-byte block, so a read from the wrong offset would not match.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4096);
  put("BIG", bytes);
  FileHandle handle = files_.open_file("BIG", 0);
  ASSERT_NE(handle, 0);
  // Reads from far past the end deliver nothing and leave the file readable.
  EXPECT_EQ(files_.seek_file(handle, int64_t(1) << 40, SEEK_FROM_START), 1);
  char buffer[16];
  uint32_t done = 99;
  // read_file loops until count is reached or a read returns 0; a 0 at once leaves done at 0 and
  // still returns 1.
  EXPECT_EQ(files_.read_file(handle, 16, buffer, &done), 1);
  EXPECT_EQ(done, 0u);
  // Position 3 MiB - 16: the far seek left the file readable.
  EXPECT_EQ(files_.seek_file(handle, -16, SEEK_FROM_END), 1);
  EXPECT_EQ(files_.read_file(handle, 16, buffer, &done), 1);
  EXPECT_EQ(std::string(buffer, 16), bytes.substr(bytes.size() - 16));
  EXPECT_EQ(files_.close_file(handle), 1);
}

TEST_F(PosixFileLayerTest, AbandonLeavesTheOldFileAndNoTemp) {
  put("OLD.TXT", "old");
  FileHandle handle = files_.create_file("OLD.TXT", PLACE_REPLACING);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(files_.write_file(handle, 3, "new"), 1);
  // Placing happens only in close_file, so OLD.TXT was never touched and the dropped file leaves
  // nothing.
  files_.abandon_file(handle);
  EXPECT_EQ(contents("OLD.TXT"), "old");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(PosixFileLayerTest, ALinkIsReplacedAndItsTargetUntouched) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  put("elsewhere/target", "precious");
  ASSERT_EQ(symlink("elsewhere/target", "LINK.TXT"), 0);
  // replaceable follows LINK.TXT to a regular file and allows it; the rename at close then
  // replaces the link entry itself.
  EXPECT_EQ(deliver("LINK.TXT", "delivered"), 1);
  struct stat status{};
  ASSERT_EQ(lstat("LINK.TXT", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(contents("LINK.TXT"), "delivered");
  EXPECT_EQ(contents("elsewhere/target"), "precious");
}

TEST_F(PosixFileLayerTest, CreateRefusesWhatNoFileCanReplace) {
  ASSERT_EQ(mkdir("DOCS", 0755), 0);
  ASSERT_EQ(symlink("DOCS", "TO_DOCS"), 0);
  ASSERT_EQ(symlink("/dev/null", "TO_DEVICE"), 0);
  ASSERT_EQ(mkfifo("PIPE", 0644), 0);
  for (const char* name : {"DOCS", "", ".", "..", "DOCS/", "DOCS/..", "TO_DOCS", "TO_DEVICE",
                           "PIPE", "NOWHERE/A.TXT"}) {
    // DOCS and TO_DOCS lead to a directory (EISDIR); "", ".", "..", "DOCS/" and "DOCS/.." have no
    // usable last component (EINVAL); TO_DEVICE and PIPE are neither (EEXIST); NOWHERE/A.TXT fails
    // opening its directory.
    EXPECT_EQ(files_.create_file(name, PLACE_REPLACING), 0) << name;
  }
  // last_error holds only the latest failure, the missing NOWHERE directory.
  EXPECT_EQ(files_.last_error(), ENOENT);
  // A name in another directory is created there, whole when closed.
  EXPECT_EQ(deliver("DOCS/A.TXT", "inside"), 1);
  EXPECT_EQ(contents("DOCS/A.TXT"), "inside");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(PosixFileLayerTest, AReadOnlyFileIsReplacedByAWritableOne) {
  put("RO.TXT", "old");
  ASSERT_EQ(chmod("RO.TXT", 0444), 0);
  // The rename needs no write permission on RO.TXT, and the new inode gets the create mode less
  // the umask, not the old 0444.
  EXPECT_EQ(deliver("RO.TXT", "new"), 1);
  EXPECT_EQ(contents("RO.TXT"), "new");
  struct stat status{};
  ASSERT_EQ(stat("RO.TXT", &status), 0);
  EXPECT_TRUE(status.st_mode & S_IWUSR);
}

TEST_F(PosixFileLayerTest, CloseFailsAndRemovesTheTempWhenTheNameBecameADirectory) {
  FileHandle handle = files_.create_file("LATE", PLACE_REPLACING);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(files_.write_file(handle, 4, "data"), 1);
  // The directory appears after create_file's check, so close_file's own check meets it, returns
  // -EISDIR, drops the unfinished file and leaves the directory.
  ASSERT_EQ(mkdir("LATE", 0755), 0);
  EXPECT_EQ(files_.close_file(handle), 0);
  EXPECT_TRUE(temp_files().empty());
  struct stat status{};
  ASSERT_EQ(lstat("LATE", &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(PosixFileLayerTest, FileExistsWithoutFollowingLinks) {
  put(".hidden", "");
  ASSERT_EQ(mkdir("DIR", 0755), 0);
  ASSERT_EQ(symlink("nowhere", "DANGLING"), 0);
  // lstat counts any entry: a dot name, a directory, a link whose target is missing.
  EXPECT_EQ(files_.file_exists(".hidden"), 1);
  EXPECT_EQ(files_.file_exists("DIR"), 1);
  EXPECT_EQ(files_.file_exists("DANGLING"), 1);
  EXPECT_EQ(files_.file_exists("MISSING"), 0);
}

TEST_F(PosixFileLayerTest, AttributesAsSeenFromLinux) {
  put("PLAIN.TXT", "");
  put("RO.TXT", "");
  ASSERT_EQ(chmod("RO.TXT", 0444), 0);
  put(".hid", "");
  ASSERT_EQ(mkdir("DIR", 0755), 0);
  ASSERT_EQ(mkdir(".dir", 0755), 0);
  ASSERT_EQ(symlink("PLAIN.TXT", "LINK"), 0);
  ASSERT_EQ(symlink("nowhere", "DANGLING"), 0);
  ASSERT_EQ(mkfifo("PIPE", 0644), 0);
  // A link reads as system whether or not its target exists, as does a pipe; a missing name has no
  // attributes.
  struct Case {
    const char* name;
    uint8_t expected;
  } cases[] = {
      {"PLAIN.TXT", ATTR_ARCHIVE},
      {"RO.TXT", ATTR_ARCHIVE | ATTR_READ_ONLY},
      {".hid", ATTR_ARCHIVE | ATTR_HIDDEN},
      {"DIR", ATTR_DIRECTORY},
      {".dir", ATTR_DIRECTORY | ATTR_HIDDEN},
      {"LINK", ATTR_SYSTEM},
      {"DANGLING", ATTR_SYSTEM},
      {"PIPE", ATTR_SYSTEM},
      {"MISSING", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.file_attributes(c.name), c.expected) << c.name;
  }
}

mode_t mode_of(const char* name) {
  struct stat status{};
  // lstat, so a link's own mode is read, not its target's.
  EXPECT_EQ(lstat(name, &status), 0) << name;
  return status.st_mode & 0777;
}

TEST_F(PosixFileLayerTest, AReadOnlyFileIsReplacedWithoutTouchingItsInodeOrItsOtherNames) {
  put("RO.TXT", "old");
  ASSERT_EQ(chmod("RO.TXT", 0444), 0);
  // A second hard name shares the old inode; the new inode renamed over RO.TXT leaves ELSEWHERE
  // with the old contents and 0444.
  ASSERT_EQ(link("RO.TXT", "ELSEWHERE"), 0);
  EXPECT_EQ(deliver("RO.TXT", "new"), 1);
  EXPECT_EQ(contents("RO.TXT"), "new");
  EXPECT_EQ(contents("ELSEWHERE"), "old");
  EXPECT_EQ(mode_of("ELSEWHERE"), 0444u) << "the other name of the old file keeps its mode";
}

// The modification time of `name` after it was delivered with `date`/`time`.
time_t delivered_time(PosixFileLayer& files, const char* name, uint16_t date, uint16_t time) {
  FileHandle handle = files.create_file(name, PLACE_REPLACING);
  EXPECT_EQ(files.write_file(handle, 2, "ab"), 1);
  // Set on the descriptor before close; the link or rename at close keeps it.
  files.set_file_time(handle, date, time);
  EXPECT_EQ(files.close_file(handle), 1);
  struct stat status{};
  EXPECT_EQ(stat(name, &status), 0);
  return status.st_mtime;
}

TEST_F(PosixFileLayerTest, SetFileTimeUsesLocalTimeAndIgnoresImpossibleDates) {
  // 15 June 2021, 14:30:20.
  uint16_t date = uint16_t(((2021 - 1980) << 9) | (6 << 5) | 15);
  // DOS packing: the date holds year since 1980 in bits 9-15, month in 5-8 and day in 0-4, so (41
  // << 9) | (6 << 5) | 15; the time holds hour in 11-15, minute in 5-10 and seconds halved in 0-4,
  // so 10 stands for 20 seconds.
  uint16_t time = uint16_t((14 << 11) | (30 << 5) | 10);
  tm local{};
  // tm counts years from 1900 and months from 0: 121 is 2021, 5 is June.
  local.tm_year = 121;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 14;
  local.tm_min = 30;
  local.tm_sec = 20;
  // -1 lets mktime decide daylight saving for the local zone.
  local.tm_isdst = -1;
  EXPECT_EQ(delivered_time(files_, "DATED", date, time), mktime(&local));

  // Two seconds of slack for a second boundary crossed; a refused date leaves the write time,
  // which is not earlier.
  time_t before = std::time(nullptr) - 2;
  uint16_t feb31 = uint16_t(((2020 - 1980) << 9) | (2 << 5) | 31);
  uint16_t month13 = uint16_t(((2020 - 1980) << 9) | (13 << 5) | 1);
  // A valid date with hour 24, so the time is checked apart from the date.
  uint16_t hour24 = uint16_t(24 << 11);
  EXPECT_GE(delivered_time(files_, "NODATE", 0, time), before);
  EXPECT_GE(delivered_time(files_, "FEB31", feb31, time), before);
  EXPECT_GE(delivered_time(files_, "MONTH13", month13, time), before);
  EXPECT_GE(delivered_time(files_, "HOUR24", date, hour24), before);
}

TEST_F(PosixFileLayerTest, SeekFromTheEndAndReadPastIt) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += char('A' + i % 26);
  put("BUNDLE", bytes);
  FileHandle handle = files_.open_file("BUNDLE", 0);
  ASSERT_GT(handle, 2);
  char buffer[25];
  uint32_t done = 99;
  // -25 from the end of 100 bytes is position 75.
  EXPECT_EQ(files_.seek_file(handle, -25, SEEK_FROM_END), 1);
  EXPECT_EQ(files_.read_file(handle, 25, buffer, &done), 1);
  EXPECT_EQ(done, 25u);
  EXPECT_EQ(std::string(buffer, 25), bytes.substr(75));

  EXPECT_EQ(files_.read_file(handle, 25, buffer, &done), 1) << "the end is not an error";
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(files_.seek_file(handle, 90, SEEK_FROM_START), 1);
  EXPECT_EQ(files_.read_file(handle, 25, buffer, &done), 1);
  // From 90 only 10 of the 100 bytes remain.
  EXPECT_EQ(done, 10u);
  // 100 - 101 lies before the start; lseek refuses it, so seek_file returns 0.
  EXPECT_EQ(files_.seek_file(handle, -101, SEEK_FROM_END), 0);
  EXPECT_EQ(files_.close_file(handle), 1);
  EXPECT_EQ(files_.open_file("MISSING", 0), 0);
}

TEST_F(PosixFileLayerTest, DiskFreeReportsTheCurrentFileSystem) {
  uint64_t free_clusters = 0;
  uint32_t bytes_per_cluster = 0;
  files_.disk_free(&free_clusters, &bytes_per_cluster);
  EXPECT_GT(bytes_per_cluster, 0u);
  EXPECT_GT(free_clusters, 0u);
}

// Runs `child` in a forked process in the test's directory; its exit status.
template <typename Child>
int run_in_child(Child child) {
  pid_t pid = fork();
  if (pid == 0) {
    child();
    // _exit skips the atexit handlers the child inherited from the test runner.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 when the child died by a signal, as SIGKILL does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PosixFileLayerTest, AFailedFreeSpaceQueryClaimsNoShortage) {
  int status = run_in_child([] {
    // 3 when the statfs fault cannot be set up, 4 when statvfs still succeeds; the parent skips on
    // both rather than failing.
    if (!fail_system_call(__NR_statfs, EIO)) _exit(3);
    struct statvfs disk{};
    if (statvfs(".", &disk) == 0) _exit(4);
    PosixFileLayer files;
    uint64_t free_clusters = 0;
    uint32_t bytes_per_cluster = 0;
    // After the failed query disk_free reports UINT64_MAX clusters of 512 bytes, far above the 51
    // × 8,388,608 = 427,819,008 clusters checked below.
    files.disk_free(&free_clusters, &bytes_per_cluster);
    // Room for the largest bundle there is: 51 files of 4 GiB.
    if (bytes_per_cluster == 0 || free_clusters < 51 * (0x100000000ull / bytes_per_cluster)) _exit(1);
  });
  if (status == 3 || status == 4) GTEST_SKIP() << "no seccomp filter to make statfs fail";
  EXPECT_EQ(status, 0);
}

TEST_F(PosixFileLayerTest, ASignalDuringCopyingEndsTheRunWithoutATempFile) {
  int status = run_in_child([] {
    install_signal_handlers();
    PosixFileLayer files;
    FileHandle handle = files.create_file("COPYING", PLACE_REPLACING);
    if (handle == 0 || files.write_file(handle, 5, "first") != 1) _exit(1);
    // The handler only records SIGTERM; the run ends at check_signal inside the next write_file,
    // with status 128 + 15 = 143.
    raise(SIGTERM);
    files.write_file(handle, 6, "second");
    _exit(2);  // not reached: the write above ends the run
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(temp_files().empty());
  EXPECT_EQ(files_.file_exists("COPYING"), 0);
}

TEST_F(PosixFileLayerTest, AShortWriteIsAFailure) {
  put("KEEP", "old");
  // A file size limit makes the write stop part-way, as a full disk would.
  int status = run_in_child([] {
    // Ignored, SIGXFSZ does not kill the child: write stops at the 1000-byte limit, the next write
    // fails with EFBIG, and write_file returns 0.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileLayer files;
    FileHandle handle = files.create_file("KEEP", PLACE_REPLACING);
    std::string bytes(16384, 'x');
    if (files.write_file(handle, uint32_t(bytes.size()), bytes.data()) != 0) _exit(1);
    // Dropping the unfinished file keeps KEEP's old contents.
    files.abandon_file(handle);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents("KEEP"), "old");
  EXPECT_TRUE(temp_files().empty());
}

// True when the test's directory takes unnamed files.
bool unnamed_files_here() {
  // The same O_TMPFILE open create_file makes, closed at once and never named.
  int descriptor = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

TEST_F(PosixFileLayerTest, AFileBeingWrittenHasNoNameSoEvenSigkillLeavesNothing) {
  if (!unnamed_files_here()) GTEST_SKIP() << "no unnamed files on this file system";
  put("OLD.TXT", "old");
  FileHandle handle = files_.create_file("NEW.TXT", PLACE_REPLACING);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(files_.write_file(handle, 4, "data"), 1);
  DIR* dir = opendir(".");
  // Counts every entry but . and ..: a second character above '.' marks a longer dot name, so a
  // .bundlet- temporary would count.
  int names = 0;
  while (dirent* entry = readdir(dir)) names += entry->d_name[0] != '.' || entry->d_name[1] > '.';
  closedir(dir);
  EXPECT_EQ(names, 1) << "only OLD.TXT has a name while NEW.TXT is written";
  files_.abandon_file(handle);

  int status = run_in_child([] {
    PosixFileLayer files;
    FileHandle killed = files.create_file("OLD.TXT", PLACE_REPLACING);
    if (killed == 0 || files.write_file(killed, 3, "new") != 1) _exit(1);
    // SIGKILL runs no handler; only the file having no name keeps OLD.TXT whole and leaves no
    // temporary.
    raise(SIGKILL);
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(contents("OLD.TXT"), "old");
  EXPECT_TRUE(temp_files().empty());
  EXPECT_EQ(files_.file_exists("NEW.TXT"), 0);
}

TEST_F(PosixFileLayerTest, AFreeNameIsTakenAtOnceAndATakenOneReplaced) {
  put("OLD.TXT", "old");
  ASSERT_EQ(symlink("OLD.TXT", "LINK.TXT"), 0);
  // FREE.TXT is linked under its name at once, OLD.TXT meets -EEXIST and goes through a temporary
  // name and a rename, and LINK.TXT is replaced as a link.
  for (const char* name : {"FREE.TXT", "OLD.TXT", "LINK.TXT"}) {
    EXPECT_EQ(deliver(name, std::string("new ") + name), 1) << name;
    EXPECT_EQ(contents(name), std::string("new ") + name);
  }
  struct stat status{};
  ASSERT_EQ(lstat("LINK.TXT", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_TRUE(temp_files().empty());
}

// The same contract where the file system has no unnamed files.
TEST_F(PosixFileLayerTest, WithoutUnnamedFilesATemporaryNameServes) {
  PosixFileLayer named(false);
  put("OLD.TXT", "old");
  FileHandle handle = named.create_file("OLD.TXT", PLACE_REPLACING);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(named.write_file(handle, 3, "new"), 1);
  // Without unnamed files exactly one temporary name exists while writing.
  EXPECT_EQ(temp_files().size(), 1u);
  named.abandon_file(handle);
  EXPECT_EQ(contents("OLD.TXT"), "old");
  EXPECT_TRUE(temp_files().empty());

  handle = named.create_file("OLD.TXT", PLACE_REPLACING);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(named.write_file(handle, 3, "new"), 1);
  EXPECT_EQ(named.close_file(handle), 1);
  EXPECT_EQ(contents("OLD.TXT"), "new");
  EXPECT_TRUE(temp_files().empty());

  int status = run_in_child([] {
    // The signal path of ASignalDuringCopyingEndsTheRunWithoutATempFile, now with a named
    // temporary that the exit must remove.
    install_signal_handlers();
    PosixFileLayer files(false);
    FileHandle copying = files.create_file("COPYING", PLACE_REPLACING);
    if (copying == 0 || files.write_file(copying, 5, "first") != 1) _exit(1);
    raise(SIGTERM);
    files.write_file(copying, 6, "second");
    _exit(2);
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(PosixFileLayerTest, HandlesNeverTakeAStandardStream) {
  put("FILE", "data");
  int status = run_in_child([] {
    // With 0 free, a plain open would get descriptor 0; the layer must move it above 2.
    close(0);
    PosixFileLayer files;
    FileHandle read = files.open_file("FILE", 0);
    FileHandle created = files.create_file("NEW", PLACE_REPLACING);
    char buffer[4];
    if (read < 3 || created < 3 || files.read_file(read, 4, buffer) != 1) _exit(1);
    // Any mode but 0 is refused with handle 0.
    if (files.open_file("FILE", 1) != 0) _exit(2);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(temp_files().empty()) << "the layer's end removes an unfinished file";
}

}  // namespace
}  // namespace bundlet
