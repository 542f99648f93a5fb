// A new whole file written piece by piece: it appears complete under its
// name or not at all.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

namespace bundlet {

// The directory part of `path`: "." when it names none.
std::string parent_of(const std::string& path);

// Writes into a temporary file beside `path` until finish() renames it over
// `path` (a link of that name is replaced, not followed). Dropped or
// destroyed unfinished, the temporary file is removed and `path` stays as it
// was. From open() until it is finished or dropped, the termination signals
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are held: one that arrives fails the
// next append, and takes effect once the temporary file is gone.
class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() { drop(); }

  // Each returns 1, or 0 with `error` naming the path and the reason.
  int open(const std::string& path, std::string& error);
  int append(const char* bytes, size_t size, std::string& error);
  // Flushes the file to disk, gives it mode 0755 (`executable`) or 0666,
  // less the umask, and renames it over the path.
  int finish(bool executable, std::string& error);
  // Removes the temporary file, if any, and lets held signals through.
  void drop();

 private:
  int fail(int error_number, std::string& error);
  int interrupted(std::string& error);

  std::string path_;
  std::string temporary_;
  int descriptor_ = -1;
  bool holding_signals_ = false;
  sigset_t previous_mask_{};  // the signal mask in force before open()
};

}  // namespace bundlet
