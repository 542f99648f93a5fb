// A file layer that hands every call on to another one. Doubles derive from
// it and override only what they change, so they stack: a fault layer over
// the in-memory directory, a watching layer over the fault layer, ...
#pragma once

#include "platform/file_layer.h"

namespace bundlet {

class ForwardingFileLayer : public FileLayer {
 public:
  explicit ForwardingFileLayer(FileLayer& inner) : inner_(inner) {}
  // A layer made from another forwarding layer stacks on it; it is never a
  // copy of it.
  explicit ForwardingFileLayer(ForwardingFileLayer& inner) : inner_(inner) {}
  ForwardingFileLayer(const ForwardingFileLayer&) = delete;
  ForwardingFileLayer& operator=(const ForwardingFileLayer&) = delete;

  FileHandle open_file(const char* path, int mode) override {
    return inner_.open_file(path, mode);
  }
  FileHandle create_file(const char* name, Placing placing) override {
    return inner_.create_file(name, placing);
  }
  int close_file(FileHandle handle) override { return inner_.close_file(handle); }
  void abandon_file(FileHandle handle) override { inner_.abandon_file(handle); }
  int seek_file(FileHandle handle, int64_t offset, int origin,
                int64_t* position = nullptr) override {
    return inner_.seek_file(handle, offset, origin, position);
  }
  int read_file(FileHandle handle, uint32_t count, void* buffer,
                uint32_t* done = nullptr) override {
    return inner_.read_file(handle, count, buffer, done);
  }
  int write_file(FileHandle handle, uint32_t count, const void* buffer) override {
    return inner_.write_file(handle, count, buffer);
  }
  int file_exists(const char* name) override { return inner_.file_exists(name); }
  uint8_t file_attributes(const char* name) override { return inner_.file_attributes(name); }
  void disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) override {
    inner_.disk_free(free_clusters, bytes_per_cluster);
  }
  void set_file_time(FileHandle handle, uint16_t date, uint16_t time) override {
    inner_.set_file_time(handle, date, time);
  }
  void set_file_mode(FileHandle handle, uint16_t mode) override {
    inner_.set_file_mode(handle, mode);
  }
  int last_error() const override { return inner_.last_error(); }

 protected:
  FileLayer& inner() { return inner_; }
  const FileLayer& inner() const { return inner_; }

 private:
  FileLayer& inner_;
};

}  // namespace bundlet
