/*
 * Gathers what the publisher's tool needs about files: stat facts with a local DOS timestamp,
 * whole contents, the kind of a path with links not followed, and the executable's directory.
 * read_whole_file calls read_file_facts first, so only regular files are opened, and uses the stat
 * size only to reserve room. Failures return 0 with a message of the path and the strerror text.
 */
#include "platform/file_facts.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/dos_time.h"
#include "platform/program_name.h"

namespace bundlet {
namespace {

std::string failure(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

}  // namespace

// Both outputs are zeroed first, so a time the C library cannot break down stays 0 and 0, as
// pack_dos_time leaves a year outside 1980-2107.
void dos_time_of(int64_t when, bool utc, uint16_t& date, uint16_t& time) {
  struct tm broken;
  date = 0;
  time = 0;
  time_t moment = static_cast<time_t>(when);
  if (!(utc ? gmtime_r(&moment, &broken) : localtime_r(&moment, &broken))) return;
  pack_dos_time({broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                 broken.tm_min, broken.tm_sec},
                date, time);
}

int read_file_facts(const std::string& path, FileFacts& facts, std::string& error) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    error = failure(path, errno);
    return 0;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + ": not a regular file";
    return 0;
  }
  facts.size = static_cast<uint64_t>(status.st_size);
  facts.device = static_cast<uint64_t>(status.st_dev);
  facts.inode = static_cast<uint64_t>(status.st_ino);
  // Only the nine permission bits are kept: mode 0100755 gives 0755, and setuid, setgid and sticky
  // bits are dropped.
  facts.mode = static_cast<uint16_t>(status.st_mode & 0777);
  facts.modified = static_cast<int64_t>(status.st_mtime);
  dos_time_of(facts.modified, false, facts.date, facts.time);
  return 1;
}

int read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
  FileFacts facts;
  // A FIFO or a device would block or never end: only regular files are read.
  if (!read_file_facts(path, facts, error)) return 0;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = failure(path, errno);
    return 0;
  }
  bytes.clear();
  // The reserve is only a hint: the loop appends whatever read returns, so a file that grows or
  // shrinks meanwhile is still read to its end.
  bytes.reserve(facts.size);
  char chunk[65536];
  int error_number = 0;
  for (;;) {
    ssize_t n = read(descriptor, chunk, sizeof chunk);
    // EINTR retries the read; any other error is kept and ends the loop like end of file, so the
    // descriptor is closed on both paths before the result is told.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_number = errno;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(descriptor);
  if (error_number == 0) return 1;
  error = failure(path, error_number);
  return 0;
}

PathKind path_kind(const std::string& path, FileFacts& facts) {
  struct stat status;
  // For a link, lstat's size is the length of the path it holds, not the size of its target.
  if (lstat(path.c_str(), &status) != 0) return PATH_NONE;
  facts.size = static_cast<uint64_t>(status.st_size);
  facts.device = static_cast<uint64_t>(status.st_dev);
  facts.inode = static_cast<uint64_t>(status.st_ino);
  if (S_ISREG(status.st_mode)) return PATH_REGULAR;
  if (S_ISLNK(status.st_mode)) return PATH_LINK;
  if (S_ISDIR(status.st_mode)) return PATH_DIRECTORY;
  return PATH_OTHER;
}

std::string own_directory() {
  std::string own = resolved_own_file();
  size_t slash = own.rfind('/');
  if (slash == std::string::npos) return "";
  // "/usr/bin/x" gives "/usr/bin"; "/x" gives "/" rather than "".
  return slash == 0 ? "/" : own.substr(0, slash);
}

}  // namespace bundlet
