/*
 * Implements StagedFile. open() holds the termination signals and creates a temporary file beside
 * the target, append() writes to it, and finish() sets its mode, syncs it and renames it over the
 * target. drop() is the single clean-up path, used by finish(), by both failure helpers and by the
 * destructor. It closes the descriptor, unlinks any temporary and restores the signal mask that
 * open() saved.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bundlet {
namespace {

sigset_t termination_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  return set;
}

bool termination_pending() {
  sigset_t pending;
  // Held signals stay pending instead of being delivered, so this is how append() and finish()
  // notice one; if sigpending fails, none is assumed.
  if (sigpending(&pending) != 0) return false;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (sigismember(&pending, s) == 1) return true;
  }
  return false;
}

// Writes all of `bytes`; an errno value, or 0. A write that makes no
// progress is a full disk.
int write_all(int descriptor, const char* bytes, size_t size) {
  size_t written = 0;
  while (written < size) {
    ssize_t n = write(descriptor, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? ENOSPC : errno;
    written += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int StagedFile::open(const std::string& path, std::string& error) {
  // Releases whatever an earlier open() left, so the mask saved next is the caller's own and not
  // one already holding the signals.
  drop();
  path_ = path;
  sigset_t held = termination_signals();
  sigprocmask(SIG_BLOCK, &held, &previous_mask_);
  holding_signals_ = true;
  std::string pattern = parent_of(path) + "/.bundlet-XXXXXX";
  descriptor_ = mkostemp(&pattern[0], O_CLOEXEC);
  // The signals are already held here; on failure, fail() drops and so restores the mask.
  if (descriptor_ < 0) return fail(errno, error);
  temporary_ = pattern;
  return 1;
}

int StagedFile::append(const char* bytes, size_t size, std::string& error) {
  if (descriptor_ < 0) return fail(EBADF, error);
  if (termination_pending()) return interrupted(error);
  int error_number = write_all(descriptor_, bytes, size);
  return error_number == 0 ? 1 : fail(error_number, error);
}

int StagedFile::finish(bool executable, std::string& error) {
  if (descriptor_ < 0) return fail(EBADF, error);
  if (termination_pending()) return interrupted(error);
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = (executable ? 0755 : 0666) & ~mask;
  int error_number = fchmod(descriptor_, mode) != 0 ? errno : 0;
  if (error_number == 0 && fsync(descriptor_) != 0) error_number = errno;
  if (close(descriptor_) != 0 && error_number == 0) error_number = errno;
  // Marked closed at once, so that drop() does not close it a second time whatever follows.
  descriptor_ = -1;
  if (error_number == 0 && rename(temporary_.c_str(), path_.c_str()) != 0) error_number = errno;
  if (error_number != 0) return fail(error_number, error);
  // Cleared after the rename, so drop() below has no temporary left to unlink.
  temporary_.clear();
  // The rename lasts only once the directory is on disk too; best effort.
  int directory = ::open(parent_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  drop();
  return 1;
}

void StagedFile::drop() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  // A signal held meanwhile takes effect here, with nothing left behind.
  if (holding_signals_) sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
  holding_signals_ = false;
}

int StagedFile::fail(int error_number, std::string& error) {
  error = path_ + ": " + std::strerror(error_number);
  drop();
  return 0;
}

int StagedFile::interrupted(std::string& error) {
  error = path_ + ": interrupted; nothing was written";
  drop();
  return 0;
}

}  // namespace bundlet
