// The file and disk services: every file access of the run goes through this
// interface. Results are small integers: 1 for success and 0 for failure, a
// handle or 0 for the open and create operations. No operation shows a
// message and none retries; callers decide what a failure means.
#pragma once

#include <cstdint>

namespace bundlet {

using FileHandle = int;  // 0 means failure

enum SeekOrigin { SEEK_FROM_START = 0, SEEK_FROM_END = 2 };

// Attribute bits as the run sees them.
enum : uint8_t {
  ATTR_READ_ONLY = 0x01,
  ATTR_HIDDEN = 0x02,
  ATTR_SYSTEM = 0x04,
  ATTR_VOLUME = 0x08,
  ATTR_DIRECTORY = 0x10,
  ATTR_ARCHIVE = 0x20,
};

// How close_file puts a created file in place.
enum Placing {
  PLACE_REPLACING = 0,  // over an old file of that name, if any
  PLACE_NEW = 1,        // only while the name is free: an old file is never replaced
};

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  // Opens an existing file for reading (mode 0 is the only mode used).
  virtual FileHandle open_file(const char* path, int mode) = 0;

  // Starts a new file `name` in the current directory. The bytes go to a
  // file beside it that has no name, or a temporary one; `close_file` puts
  // the finished file in place as `placing` says (never through a symbolic
  // link). Fails when `name` exists as a directory.
  virtual FileHandle create_file(const char* name, Placing placing) = 0;

  // For a created file: flushes it and puts it in place; 0 when that fails
  // (with PLACE_NEW also when the name was taken meanwhile): the new file is
  // then gone and the old one stays.
  virtual int close_file(FileHandle handle) = 0;

  // Removes a created file's temporary file without putting it in place.
  // The way out after a failed write.
  virtual void abandon_file(FileHandle handle) = 0;

  // `position`, when given, receives the new position from the start.
  virtual int seek_file(FileHandle handle, int64_t offset, int origin,
                        int64_t* position = nullptr) = 0;

  // 1 when the system reports no error. `done`, when given, receives the
  // number of bytes actually read (fewer at the end of the file).
  virtual int read_file(FileHandle handle, uint32_t count, void* buffer,
                        uint32_t* done = nullptr) = 0;

  // 1 only when every byte was written: a short write is a failure.
  virtual int write_file(FileHandle handle, uint32_t count, const void* buffer) = 0;

  // 1 when a directory entry of that name exists (a link is not followed).
  virtual int file_exists(const char* name) = 0;

  // The attribute bits of `name` (a link is not followed); 0 when they
  // cannot be had. Nothing changes attributes: an old file is replaced by
  // renaming over its name, which needs no write permission on the file.
  virtual uint8_t file_attributes(const char* name) = 0;

  // Free clusters available to the user and bytes per cluster of the
  // current directory's file system.
  virtual void disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) = 0;

  // Gives a created file the DOS date and time it keeps.
  virtual void set_file_time(FileHandle handle, uint16_t date, uint16_t time) = 0;

  // The system's error number behind the last call that failed; 0 when the
  // layer cannot tell. For messages that say why.
  virtual int last_error() const { return 0; }

  // Gives a created file the permission bits `mode` (read, write, execute of
  // user, group and other; higher bits are ignored) less those of the umask.
  virtual void set_file_mode(FileHandle handle, uint16_t mode) = 0;
};

}  // namespace bundlet
