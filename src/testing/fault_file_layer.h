// A file layer that forwards every call to another one (a MemoryFileLayer in
// most tests) and makes chosen calls fail, so that each failure path of the
// run can be reached. Faults are plain fields, set before or during a test;
// calls are counted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "testing/forwarding_file_layer.h"

namespace bundlet {

class FaultFileLayer : public ForwardingFileLayer {
 public:
  explicit FaultFileLayer(FileLayer& inner) : ForwardingFileLayer(inner) {}

  // The offset faults look at the position of the handle read from, as the
  // inner layer reports it after each seek.
  struct Faults {
    bool fail_open = false;
    bool fail_create = false;         // every create fails
    std::string fail_create_name;     // creates of this name fail
    int read_error_on_call = 0;       // the n-th read call (from 1) fails; 0: none
    int64_t read_error_at = -1;       // a read that covers this offset fails; -1: none
    // The file seems to end here: a read that covers the offset delivers only
    // the bytes before it and succeeds; reads from it on deliver nothing.
    int64_t short_read_at = -1;
    int write_error_on_call = 0;      // the n-th write call (from 1) fails, writing nothing
    // Bytes that fit on the disk in all: the write that crosses the limit
    // delivers the part that fits and fails, and every later write fails.
    int64_t disk_full_after = -1;
    // Putting a created file in place fails: close_file abandons it and
    // returns 0, as the real layer does after a failed rename.
    bool fail_close = false;
    // What last_error reports after a fault above (EIO, ENOSPC, ...); 0
    // leaves the inner layer's.
    int error_number = 0;
    // Runs just before the n-th write call (from 1) is handed on: there a
    // test sends a signal, cuts a file short or arms a fault, mid-copy.
    int before_write_call = 0;
    std::function<void()> before_write;
  };

  // Calls made, failed ones included; bytes_written counts only the bytes
  // handed on to the inner layer.
  struct Counts {
    int opens = 0;
    int creates = 0;
    int closes = 0;
    int abandons = 0;
    int seeks = 0;
    int reads = 0;
    int writes = 0;
    int set_times = 0;
    int exists = 0;
    int attribute_calls = 0;
    int disk_frees = 0;
    uint64_t bytes_written = 0;
  };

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
  int last_error() const override;

  Faults faults;
  Counts counts;

 private:
  struct Tracked {
    int64_t position = 0;  // -1: unknown
    bool created = false;
  };
  int64_t position_of(FileHandle handle) const;
  // A failure made here, with the error number it reports: 0.
  int injected();

  bool injected_ = false;  // the last read or write failed here

  std::map<FileHandle, Tracked> handles_;
};

}  // namespace bundlet
