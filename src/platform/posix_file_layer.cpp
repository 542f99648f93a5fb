#include "platform/posix_file_layer.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dos_time.h"
#include "platform/interrupt.h"

namespace bundlet {
namespace {

static_assert(sizeof(off_t) == 8, "files past 2 GiB need a 64-bit off_t");

// The one place where errno becomes a result: the call's own result when it
// succeeded, else minus the error number. A call interrupted by a signal
// lets a pending termination signal end the run, then is made again, except
// close, which releases the descriptor even when interrupted.
template <typename Call>
long system_call(Call call, bool repeat_interrupted = true) {
  for (;;) {
    long result = call();
    if (result >= 0) return result;
    int error = errno;
    if (error != EINTR || !repeat_interrupted) return -error;
    check_signal();
  }
}

int close_descriptor(int descriptor) {
  long result = system_call([&] { return ::close(descriptor); }, false);
  // The data of a created file is already on disk (fsync) when it is closed.
  return result == 0 || result == -EINTR;
}

// Keeps the standard streams out of reach: a descriptor below 3 (one of them
// was closed when the program started) moves up.
int off_standard_streams(int descriptor) {
  if (descriptor < 0 || descriptor > 2) return descriptor;
  int moved = system_call([&] { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3); });
  close_descriptor(descriptor);
  return moved;
}

// Created files not yet put in place, where the signal cleanup can reach
// them without allocating. An unnamed file has no temporary name to remove.
// Process-wide because the cleanup is a plain function run from the signal
// path: every PosixFileLayer of the process shares these slots, create_file
// takes one, close_file and abandon_file give it back; nothing else touches
// them.
constexpr int TEMP_NAME_SIZE = 16;  // ".bundlet-XXXXXX"
constexpr int MAX_PENDING = 8;
struct PendingFile {
  int directory = -1;  // the directory it lives in (O_PATH); -1: slot free
  char temp[TEMP_NAME_SIZE] = {};  // "" while the file has no name
};
PendingFile pending[MAX_PENDING];

void remove_pending_files() {
  for (PendingFile& file : pending)
    if (file.directory >= 0 && file.temp[0] != '\0') ::unlinkat(file.directory, file.temp, 0);
}

int free_slot() {
  for (int i = 0; i < MAX_PENDING; ++i)
    if (pending[i].directory < 0) return i;
  return -1;
}

void release_slot(int slot) {
  close_descriptor(pending[slot].directory);
  pending[slot].directory = -1;
  pending[slot].temp[0] = '\0';
}

// A fresh temporary name; O_EXCL on create makes a clash harmless.
void make_temp_name(char* temp) {
  static const char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = (uint64_t(getpid()) << 32) ^ uint64_t(now.tv_nsec) ^ uint64_t(now.tv_sec);
  }
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  uint64_t bits = state >> 16;
  std::strcpy(temp, ".bundlet-");
  for (int i = 9; i < 15; ++i, bits /= 62) temp[i] = LETTERS[bits % 62];
  temp[15] = '\0';
}

// A new file in `directory` under a fresh temporary name; the descriptor, or
// minus the error number. The name is left in `temp`.
long create_named(int directory, char* temp) {
  long descriptor = -EEXIST;
  for (int attempt = 0; attempt < 100 && descriptor == -EEXIST; ++attempt) {
    make_temp_name(temp);
    descriptor = system_call([&] {
      return ::openat(directory, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
  }
  return descriptor;
}

// Gives the unnamed file `descriptor` the name `name` in `directory`; 0, or
// minus the error number (-EEXIST when the name is taken).
long link_unnamed(int descriptor, int directory, const char* name) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
  long result = system_call([&] {
    return ::linkat(AT_FDCWD, path, directory, name, AT_SYMLINK_FOLLOW);
  });
  // Without /proc, the descriptor itself (this needs more privilege).
  if (result == -ENOENT) {
    result = system_call([&] { return ::linkat(descriptor, "", directory, name, AT_EMPTY_PATH); });
  }
  return result;
}

// Whether an unnamed file can be given its name once complete: through
// /proc, or by its descriptor, which needs the privilege to search any
// directory (CAP_DAC_READ_SEARCH). In a root without /proc and without that
// privilege the files get temporary names instead.
bool unnamed_files_can_be_named() {
  if (::access("/proc/self/fd", X_OK) == 0) return true;
  // capget(2) in its third version: two words of each set.
  struct {
    uint32_t version = 0x20080522;
    int pid = 0;
  } header;
  struct {
    uint32_t effective, permitted, inheritable;
  } capabilities[2] = {};
  constexpr int DAC_READ_SEARCH = 2;
  if (::syscall(SYS_capget, &header, capabilities) != 0) return false;
  return (capabilities[0].effective & (1u << DAC_READ_SEARCH)) != 0;
}

bool plain_name(const char* name) {
  return name[0] != '\0' && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool is_directory(const char* name) {
  struct stat status{};
  return system_call([&] { return ::lstat(name, &status); }) == 0 &&
         S_ISDIR(status.st_mode);
}

int days_in_month(int year, int month) {
  static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

// The local time of a DOS date and time; false when it names no real moment.
bool dos_local_time(uint16_t date, uint16_t time, time_t* result) {
  DosMoment moment = unpack_dos_time(date, time);
  int year = moment.year, month = moment.month, day = moment.day;
  int hour = moment.hour, minute = moment.minute, second = moment.second;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  *result = mktime(&local);
  return *result != time_t(-1);
}

uint8_t attributes_of(const char* name) {
  struct stat status{};
  if (system_call([&] { return ::lstat(name, &status); }) != 0) return 0;
  uint8_t attribute = S_ISDIR(status.st_mode)   ? ATTR_DIRECTORY
                      : S_ISREG(status.st_mode) ? ATTR_ARCHIVE
                                                : ATTR_SYSTEM;
  if (!(status.st_mode & S_IWUSR)) attribute |= ATTR_READ_ONLY;
  const char* slash = std::strrchr(name, '/');
  if ((slash ? slash[1] : name[0]) == '.') attribute |= ATTR_HIDDEN;
  return attribute;
}

}  // namespace

PosixFileLayer::~PosixFileLayer() {
  while (!open_.empty()) abandon_file(open_.begin()->first);
}

FileHandle PosixFileLayer::open_file(const char* path, int mode) {
  if (mode != 0) return 0;
  int descriptor = off_standard_streams(
      system_call([&] { return ::open(path, O_RDONLY | O_CLOEXEC); }));
  if (descriptor < 0) return 0;
  // Read front to back: the system may read ahead further.
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  open_[descriptor] = OpenFile{};
  return descriptor;
}

FileHandle PosixFileLayer::create_file(const char* name, int attribute) {
  int slot = free_slot();
  if (!plain_name(name) || is_directory(name) || slot < 0) return 0;
  at_signal_exit(remove_pending_files);  // registered once however often asked
  int directory = system_call([] { return ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (directory < 0) return 0;
  char temp[TEMP_NAME_SIZE] = "";
  // Unnamed, the file needs no removal: not even SIGKILL or a power cut
  // leaves it behind. A file system without unnamed files gets a named one.
  long descriptor = -EOPNOTSUPP;
  if (unnamed_files_ && unnamed_files_can_be_named()) {
    descriptor = system_call([&] {
      return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    });
  }
  if (descriptor < 0) descriptor = create_named(directory, temp);
  if (descriptor >= 0) {
    descriptor = off_standard_streams(int(descriptor));
    if (descriptor < 0 && temp[0] != '\0') ::unlinkat(directory, temp, 0);
  }
  if (descriptor < 0) {
    close_descriptor(directory);
    return 0;
  }
  std::memcpy(pending[slot].temp, temp, TEMP_NAME_SIZE);
  pending[slot].directory = directory;
  open_[int(descriptor)] = OpenFile{slot, name};
  return int(descriptor);
}

int PosixFileLayer::finish_created(int descriptor, const OpenFile& file) {
  PendingFile& temp = pending[file.slot];
  bool done = system_call([&] { return ::fsync(descriptor); }) == 0;
  if (temp.temp[0] == '\0') {
    // A free name is taken at once; a taken one is replaced by a rename
    // from a temporary name, named only for that moment.
    long linked = done ? link_unnamed(descriptor, temp.directory, file.name.c_str()) : -1;
    for (int attempt = 0; attempt < 100 && linked == -EEXIST; ++attempt) {
      make_temp_name(temp.temp);
      linked = link_unnamed(descriptor, temp.directory, temp.temp);
      if (linked != 0) temp.temp[0] = '\0';
    }
    done = linked == 0;
  }
  done = close_descriptor(descriptor) && done;
  // rename replaces a symbolic link of that name; it never writes through it.
  if (done && temp.temp[0] != '\0') {
    done = system_call([&] {
      return ::renameat(temp.directory, temp.temp, temp.directory, file.name.c_str());
    }) == 0;
  }
  if (!done && temp.temp[0] != '\0') ::unlinkat(temp.directory, temp.temp, 0);
  release_slot(file.slot);
  return done;
}

int PosixFileLayer::close_file(FileHandle handle) {
  auto found = open_.find(handle);
  if (found == open_.end()) return 0;
  OpenFile file = found->second;
  open_.erase(found);
  if (file.slot < 0) return close_descriptor(handle);
  return finish_created(handle, file);
}

void PosixFileLayer::abandon_file(FileHandle handle) {
  auto found = open_.find(handle);
  if (found == open_.end()) return;
  int slot = found->second.slot;
  open_.erase(found);
  close_descriptor(handle);
  if (slot < 0) return;
  if (pending[slot].temp[0] != '\0') ::unlinkat(pending[slot].directory, pending[slot].temp, 0);
  release_slot(slot);
}

int PosixFileLayer::seek_file(FileHandle handle, int64_t offset, int origin, int64_t* position) {
  auto found = open_.find(handle);
  if (found == open_.end() || (origin != SEEK_FROM_START && origin != SEEK_FROM_END)) return 0;
  int whence = origin == SEEK_FROM_START ? SEEK_SET : SEEK_END;
  long reached = system_call([&] { return ::lseek(handle, off_t(offset), whence); });
  if (reached < 0) return 0;
  if (position) *position = reached;
  return 1;
}

int PosixFileLayer::read_file(FileHandle handle, uint32_t count, void* buffer, uint32_t* done) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  uint32_t total = 0;
  long got = open_.count(handle) ? 1 : -EBADF;
  while (total < count && got > 0) {
    got = system_call([&] { return ::read(handle, bytes + total, count - total); });
    if (got > 0) total += uint32_t(got);
  }
  if (done) *done = total;
  return got >= 0;
}

int PosixFileLayer::write_file(FileHandle handle, uint32_t count, const void* buffer) {
  auto found = open_.find(handle);
  if (found == open_.end()) return 0;
  OpenFile& file = found->second;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    long written = system_call([&] { return ::write(handle, bytes, count); });
    check_signal();
    if (written <= 0) return 0;  // a full disk shows as a short write, then an error
    bytes += written;
    count -= uint32_t(written);
    file.written += uint64_t(written);
  }
  // The disk starts on what is written while the copy goes on, so that the
  // flush before the file is named waits for little.
  constexpr uint64_t START_EVERY = uint64_t(1) << 20;
  if (file.written - file.started >= START_EVERY) {
    ::sync_file_range(handle, off_t(file.started), off_t(file.written - file.started),
                      SYNC_FILE_RANGE_WRITE);
    file.started = file.written;
  }
  return 1;
}

int PosixFileLayer::file_exists(const char* name) {
  struct stat status{};
  return system_call([&] { return ::lstat(name, &status); }) == 0;
}

uint8_t PosixFileLayer::file_attributes(const char* name) { return attributes_of(name); }

void PosixFileLayer::disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) {
  struct statvfs disk{};
  bool known = system_call([&] { return ::statvfs(".", &disk); }) == 0;
  uint64_t cluster = disk.f_frsize ? disk.f_frsize : disk.f_bsize;
  known = known && cluster != 0;
  // Unknown space is no proof of too little: the check passes, and a real
  // shortage shows as a failed write.
  *free_clusters = known ? uint64_t(disk.f_bavail) : UINT64_MAX;
  *bytes_per_cluster = known ? uint32_t(cluster) : 512;
}

void PosixFileLayer::set_file_time(FileHandle handle, uint16_t date, uint16_t time) {
  time_t when = 0;
  if (!open_.count(handle) || date == 0 || !dos_local_time(date, time, &when)) return;
  timespec times[2] = {{when, 0}, {when, 0}};
  system_call([&] { return ::futimens(handle, times); });
}

void PosixFileLayer::set_file_mode(FileHandle handle, uint16_t mode) {
  auto found = open_.find(handle);
  if (found == open_.end() || found->second.slot < 0) return;
  mode_t mask = ::umask(0);
  ::umask(mask);
  system_call([&] { return ::fchmod(handle, mode_t(mode) & 0777 & ~mask); });
}

}  // namespace bundlet
