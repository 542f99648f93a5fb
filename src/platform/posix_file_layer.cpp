#include "platform/posix_file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/attributes.h"
#include "platform/local_time.h"
#include "platform/system_call.h"

namespace bundlet {
namespace {

static_assert(sizeof(off_t) == 8, "files past 2 GiB need a 64-bit off_t");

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

// The directory part of `path` ("." when it names none) and its last
// component; false when that component is no name a file can take.
bool split_path(const char* path, std::string& directory, std::string& name) {
  const char* slash = std::strrchr(path, '/');
  directory = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
  name = slash == nullptr ? path : slash + 1;
  return !name.empty() && name != "." && name != "..";
}

// 0 when a new file may take `name` in `directory`: the name is free, a
// dangling link, or leads (links followed) to a regular file, which is then
// replaced by the rename, a link itself and never written through. Anything
// else (a directory, a device such as /dev/stdout's) stays: minus an error
// number.
long replaceable(int directory, const char* name) {
  struct stat status{};
  long found = system_call([&] { return ::fstatat(directory, name, &status, 0); });
  if (found == -ENOENT) return 0;
  if (found < 0) return found;
  if (S_ISDIR(status.st_mode)) return -EISDIR;
  return S_ISREG(status.st_mode) ? 0 : -EEXIST;
}

// Renames `from` to `to` in `directory` unless `to` exists; 0, or minus the
// error number (-EEXIST when it does). Where the file system has no
// no-replace rename, a link (which never replaces) and an unlink serve.
long rename_new(int directory, const char* from, const char* to) {
  // By its number: not every C library the stub is built on declares it.
  constexpr unsigned RENAME_NOREPLACE_FLAG = 1;
  long result = system_call([&] {
    return ::syscall(SYS_renameat2, directory, from, directory, to, RENAME_NOREPLACE_FLAG);
  });
  if (result != -EINVAL && result != -ENOSYS) return result;
  result = system_call([&] { return ::linkat(directory, from, directory, to, 0); });
  if (result == 0) ::unlinkat(directory, from, 0);
  return result;
}

// Puts the complete file `descriptor` in place under `name`; 0, or minus the
// error number. A replacing file takes a free name at once and a taken one
// through a rename from a temporary name, named only for that moment; a new
// one never replaces anything (-EEXIST).
long place(int descriptor, UnfinishedFile& file, const char* name, Placing placing) {
  if (long refused = replaceable(file.directory, name)) return refused;
  if (file.temp[0] != '\0') {
    if (placing == PLACE_NEW) return rename_new(file.directory, file.temp, name);
    return system_call([&] { return ::renameat(file.directory, file.temp, file.directory, name); });
  }
  long linked = link_unnamed(descriptor, file.directory, name);
  if (linked != -EEXIST || placing == PLACE_NEW) return linked;
  for (int attempt = 0; attempt < 100 && linked == -EEXIST; ++attempt) {
    make_temp_name(file);
    linked = link_unnamed(descriptor, file.directory, file.temp);
    if (linked != 0) file.temp[0] = '\0';
  }
  if (linked != 0) return linked;
  return system_call([&] { return ::renameat(file.directory, file.temp, file.directory, name); });
}

}  // namespace

PosixFileLayer::~PosixFileLayer() {
  while (!open_.empty()) abandon_file(open_.begin()->first);
}

int PosixFileLayer::fail(long result) {
  error_ = result < 0 ? int(-result) : 0;
  return 0;
}

FileHandle PosixFileLayer::open_file(const char* path, int mode) {
  if (mode != 0) return 0;
  long descriptor = off_standard_streams(
      system_call([&] { return ::open(path, O_RDONLY | O_CLOEXEC); }));
  if (descriptor < 0) return fail(descriptor);
  // Read front to back: the system may read ahead further.
  ::posix_fadvise(int(descriptor), 0, 0, POSIX_FADV_SEQUENTIAL);
  open_[int(descriptor)] = OpenFile{};
  return int(descriptor);
}

FileHandle PosixFileLayer::create_file(const char* path, Placing placing) {
  std::string folder, name;
  if (!split_path(path, folder, name)) return fail(-EINVAL);
  long directory = off_standard_streams(system_call([&] {
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }));
  if (directory < 0) return fail(directory);
  long refused = replaceable(int(directory), name.c_str());
  UnfinishedFile* file = refused ? nullptr : take_unfinished_slot(int(directory));
  if (file == nullptr) {
    close_descriptor(int(directory));
    return fail(refused ? refused : -EMFILE);
  }
  // Unnamed, the file needs no removal: not even SIGKILL or a power cut
  // leaves it behind. A file system without unnamed files gets a named one.
  long descriptor = -EOPNOTSUPP;
  if (unnamed_files_ && unnamed_files_can_be_named()) {
    descriptor = system_call([&] {
      return ::openat(file->directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    });
  }
  if (descriptor < 0) descriptor = create_named(*file);
  descriptor = off_standard_streams(descriptor);
  if (descriptor < 0) {
    drop_unfinished(*file);
    return fail(descriptor);
  }
  open_[int(descriptor)] = OpenFile{file, name, placing};
  return int(descriptor);
}

int PosixFileLayer::close_file(FileHandle handle) {
  auto found = open_.find(handle);
  if (found == open_.end()) return fail(-EBADF);
  OpenFile file = found->second;
  open_.erase(found);
  if (file.unfinished == nullptr) return close_descriptor(handle) ? 1 : fail(-EIO);
  // On disk before it is named, so that a name never holds a file cut short.
  long result = system_call([&] { return ::fsync(handle); });
  if (result == 0) result = place(handle, *file.unfinished, file.name.c_str(), file.placing);
  if (!close_descriptor(handle) && result == 0) result = -EIO;
  if (result != 0) {
    drop_unfinished(*file.unfinished);
    return fail(result);
  }
  release_unfinished(*file.unfinished);
  return 1;
}

void PosixFileLayer::abandon_file(FileHandle handle) {
  auto found = open_.find(handle);
  if (found == open_.end()) return;
  UnfinishedFile* unfinished = found->second.unfinished;
  open_.erase(found);
  close_descriptor(handle);
  if (unfinished) drop_unfinished(*unfinished);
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
  return got >= 0 ? 1 : fail(got);
}

int PosixFileLayer::write_file(FileHandle handle, uint32_t count, const void* buffer) {
  auto found = open_.find(handle);
  if (found == open_.end()) return fail(-EBADF);
  OpenFile& file = found->second;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    long written = system_call([&] { return ::write(handle, bytes, count); });
    check_signal();
    // A full disk shows as a short write, then an error.
    if (written <= 0) return fail(written == 0 ? -ENOSPC : written);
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
  if (found == open_.end() || found->second.unfinished == nullptr) return;
  mode_t mask = ::umask(0);
  ::umask(mask);
  system_call([&] { return ::fchmod(handle, mode_t(mode) & 0777 & ~mask); });
}

}  // namespace bundlet
