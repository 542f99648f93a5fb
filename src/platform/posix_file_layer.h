// The file layer over POSIX. Created files are written unnamed in their
// directory (O_TMPFILE) and named when closed, complete and on disk: linked
// under their own name when it is free, else linked under a temporary name
// and renamed over it. Where the file system has no unnamed files they are
// written under a temporary name (".bundlet-" and six characters, longer
// than any name the archive can carry) and renamed. Either way a name holds
// either its old file or the complete new one, and a signal that ends the
// process leaves no temporary file (unfinished_files.h).
#pragma once

#include <map>
#include <string>

#include "platform/file_layer.h"
#include "platform/unfinished_files.h"

namespace bundlet {

class PosixFileLayer : public FileLayer {
 public:
  // `unnamed_files` false: always the named temporary file, as on a file
  // system without unnamed ones.
  explicit PosixFileLayer(bool unnamed_files = true) : unnamed_files_(unnamed_files) {}
  PosixFileLayer(const PosixFileLayer&) = delete;
  PosixFileLayer& operator=(const PosixFileLayer&) = delete;
  // Closes read handles and removes the temporary files still open.
  ~PosixFileLayer() override;

  // Only mode 0 (read-only) is accepted. Never hands out 0, 1 or 2.
  FileHandle open_file(const char* path, int mode) override;
  // `path` is a name in the current directory or a path to one in an
  // existing directory. Fails when the name, links followed, leads to
  // anything but a regular file (a directory, a device, a pipe); a link of
  // that name is replaced, never written through.
  FileHandle create_file(const char* path, Placing placing) override;
  // Flushes a created file to disk, then puts it in place.
  int close_file(FileHandle handle) override;
  void abandon_file(FileHandle handle) override;
  int seek_file(FileHandle handle, int64_t offset, int origin,
                int64_t* position = nullptr) override;
  int read_file(FileHandle handle, uint32_t count, void* buffer,
                uint32_t* done = nullptr) override;
  // Ends the run after any write call during which a termination signal
  // arrived (END_AT_NEXT_CHECK).
  int write_file(FileHandle handle, uint32_t count, const void* buffer) override;
  int file_exists(const char* name) override;
  uint8_t file_attributes(const char* name) override;
  // Bytes per cluster is never 0. A failed query reports as many free
  // clusters as can be counted, so that no run is stopped for want of a
  // figure; a real shortage is caught by the write.
  void disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) override;
  // The DOS date and time are taken as local time. A date of 0, or an
  // impossible date or time, leaves the time the file was written.
  void set_file_time(FileHandle handle, uint16_t date, uint16_t time) override;
  void set_file_mode(FileHandle handle, uint16_t mode) override;
  int last_error() const override { return error_; }

 private:
  struct OpenFile {
    UnfinishedFile* unfinished = nullptr;  // a created file's; null for a read handle
    std::string name;  // where a created file goes, in unfinished->directory
    Placing placing = PLACE_REPLACING;
    uint64_t written = 0;  // a created file's bytes so far
    uint64_t started = 0;  // bytes whose writing to disk has been started
  };
  // Records the error number of a failed call (`result` is minus it); 0.
  int fail(long result);

  bool unnamed_files_;
  std::map<int, OpenFile> open_;
  int error_ = 0;
};

}  // namespace bundlet
