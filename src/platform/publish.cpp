/*
 * Writes whole files so that they appear complete or not at all, and reads files back along with
 * their size and DOS modification time. publish_file blocks the termination signals and has
 * write_and_rename fill a temporary file beside the target and rename it over. It then removes any
 * temporary left behind and restores the signal mask. Errors travel as errno values inside the
 * file and become "path: reason" text at the public functions, which return 1 or 0.
 */
#include "platform/publish.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/dos_time.h"

namespace bundlet {
namespace {

std::string failure(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int write_all(int descriptor, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress, so it is reported as ENOSPC instead of looping
    // forever.
    if (n <= 0) return n == 0 ? ENOSPC : errno;
    written += static_cast<size_t>(n);
  }
  return 0;
}

// Writes the temporary file and puts it in place; an errno value, or 0.
int write_and_rename(const std::string& path, const std::string& bytes, bool executable,
                     std::string& temporary) {
  std::string pattern = parent_of(path) + "/.bundlet-XXXXXX";
  int descriptor = mkostemp(&pattern[0], O_CLOEXEC);
  if (descriptor < 0) return errno;
  // Set only once the file exists, and cleared after the rename, so the caller unlinks it exactly
  // when it has been left behind.
  temporary = pattern;
  // umask can only be read by setting it, so it is set to 0 and put straight back. With mask 022
  // the mode comes to 0755 or 0644.
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = (executable ? 0755 : 0666) & ~mask;
  int error = write_all(descriptor, bytes);
  if (error == 0 && fchmod(descriptor, mode) != 0) error = errno;
  if (error == 0 && fsync(descriptor) != 0) error = errno;
  // The descriptor is closed on every path, but a close error counts only when nothing failed
  // before it.
  if (close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) return error;
  temporary.clear();
  // The rename lasts only once the directory is on disk too; best effort.
  int directory = open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return 0;
}

// DOS date and time of `when` in local time; 0 and 0 outside what they hold.
void to_dos_time(time_t when, uint16_t& date, uint16_t& time) {
  struct tm local;
  date = 0;
  time = 0;
  // When localtime_r fails, date and time both stay 0.
  if (!localtime_r(&when, &local)) return;
  pack_dos_time({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec},
                date, time);
}

}  // namespace

int publish_file(const std::string& path, const std::string& bytes, bool executable,
                 std::string& error) {
  // A termination signal in the middle would leave the temporary file behind.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&blocked, s);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  std::string temporary;
  int error_number = write_and_rename(path, bytes, executable, temporary);
  // Runs while the signals are still held, so an interrupt cannot leave the temporary behind.
  if (!temporary.empty()) unlink(temporary.c_str());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (error_number == 0) return 1;
  error = failure(path, error_number);
  return 0;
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
  to_dos_time(status.st_mtime, facts.date, facts.time);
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
  // The size is only a capacity hint: reading continues to end of file, so a file that has grown
  // since the stat is still read whole.
  bytes.reserve(facts.size);
  char chunk[65536];
  int error_number = 0;
  for (;;) {
    ssize_t n = read(descriptor, chunk, sizeof chunk);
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

std::string own_directory() {
  char path[PATH_MAX];
  // readlink writes no NUL, so the returned length bounds the string; on failure the directory is
  // empty.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  return parent_of(std::string(path, static_cast<size_t>(n)));
}

}  // namespace bundlet
