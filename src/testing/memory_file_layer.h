// An in-memory current directory for tests. It behaves like the real file
// layer where the run can tell: a created file appears under its name only
// when it is closed (replacing a file or link of that name), a name that is a
// directory cannot be created, and a read at the end delivers fewer bytes and
// succeeds. Every call is logged so that tests can assert what was touched.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_layer.h"

namespace bundlet {

class MemoryFileLayer : public FileLayer {
 public:
  enum Kind { KIND_FILE, KIND_DIRECTORY, KIND_SYMLINK };

  struct Node {
    Kind kind = KIND_FILE;
    std::string bytes;  // a file's contents; a link's target name
    uint8_t attributes = ATTR_ARCHIVE;  // as file_attributes reports them
    uint16_t date = 0;  // DOS date and time; 0 and 0: the time of writing
    uint16_t time = 0;
    uint16_t mode = 0644;  // a delivered file's permission bits
  };

  // Handles count up from 3. Log lines, numbers in decimal:
  //   "open NAME"  "create NAME"  "close NAME"  "abandon NAME"
  //   "seek NAME OFFSET ORIGIN"  "read NAME COUNT"  "write NAME COUNT"
  //   "set_time NAME DATE TIME"  "exists NAME"  "get_attributes NAME"
  //   "disk_free"  "set_mode NAME MODE"
  // A call on a handle that is not open logs "?" for NAME and fails.
  FileHandle open_file(const char* path, int mode) override;
  FileHandle create_file(const char* name, Placing placing) override;
  int close_file(FileHandle handle) override;
  void abandon_file(FileHandle handle) override;
  int seek_file(FileHandle handle, int64_t offset, int origin,
                int64_t* position = nullptr) override;
  int read_file(FileHandle handle, uint32_t count, void* buffer,
                uint32_t* done = nullptr) override;
  int write_file(FileHandle handle, uint32_t count, const void* buffer) override;
  int file_exists(const char* name) override;
  uint8_t file_attributes(const char* name) override;
  void disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) override;
  void set_file_time(FileHandle handle, uint16_t date, uint16_t time) override;
  // The mode is kept as given (there is no umask here).
  void set_file_mode(FileHandle handle, uint16_t mode) override;

  // Setting up the directory; each replaces whatever had the name. Any
  // string is a name, so the program's own file can be added at its path.
  void add_file(const std::string& name, const std::string& bytes,
                uint8_t attributes = ATTR_ARCHIVE, uint16_t date = 0, uint16_t time = 0);
  void add_directory(const std::string& name);
  void add_symlink(const std::string& name, const std::string& target);
  void remove(const std::string& name);

  // Looking at it. `find` is null and `bytes_of` is "" when the name is absent.
  const Node* find(const std::string& name) const;
  std::string bytes_of(const std::string& name) const;
  std::vector<std::string> names() const;  // sorted
  int open_handles() const { return int(handles_.size()); }
  // The log lines that begin with `prefix`.
  std::vector<std::string> log_of(const std::string& prefix) const;

  uint64_t free_clusters = 1000000;
  uint32_t bytes_per_cluster = 4096;
  std::vector<std::string> log;

 private:
  struct Open {
    std::string name;     // for a read handle, the file the link led to
    bool created = false;
    Placing placing = PLACE_REPLACING;
    std::string bytes;    // a created file's contents until it is closed
    int64_t position = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint16_t mode = 0644;
  };
  Open* handle_of(FileHandle handle);
  const std::string* contents(const Open& open) const;
  // Follows links to a node (null when they lead nowhere).
  const Node* resolve(const std::string& name, std::string* final_name) const;

  std::map<std::string, Node> nodes_;
  std::map<FileHandle, Open> handles_;
  FileHandle next_handle_ = 3;
};

}  // namespace bundlet
