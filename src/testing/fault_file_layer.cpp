/*
 * Wraps another file layer, counts each call, and by the Faults fields fails or shortens chosen
 * ones. A map from handle to Tracked keeps the position of each handle that came through open_file
 * or create_file here. Successful seeks, reads and writes move that position, so offset faults can
 * be matched against it; handles it never saw skip those faults. A read or write fault returns 0
 * through injected, and last_error then reports faults.error_number until the next read or write
 * clears the flag.
 */
#include "testing/fault_file_layer.h"

namespace bundlet {

int64_t FaultFileLayer::position_of(FileHandle handle) const {
  auto found = handles_.find(handle);
  return found == handles_.end() ? -1 : found->second.position;
}

int FaultFileLayer::injected() {
  injected_ = true;
  return 0;
}

int FaultFileLayer::last_error() const {
  // A nonzero error_number applies only right after a read or write fault made here; otherwise the
  // inner layer's own error passes through.
  return injected_ && faults.error_number != 0 ? faults.error_number : inner().last_error();
}

FileHandle FaultFileLayer::open_file(const char* path, int mode) {
  ++counts.opens;
  // The fault refuses before the inner layer sees the call.
  if (faults.fail_open) return 0;
  FileHandle handle = inner().open_file(path, mode);
  // A read handle starts at 0 and is marked not created, so fail_close never applies to it.
  if (handle) handles_[handle] = Tracked{0, false};
  return handle;
}

FileHandle FaultFileLayer::create_file(const char* name, Placing placing) {
  ++counts.creates;
  if (faults.fail_create || faults.fail_create_name == name) return 0;
  FileHandle handle = inner().create_file(name, placing);
  if (handle) handles_[handle] = Tracked{0, true};
  return handle;
}

int FaultFileLayer::close_file(FileHandle handle) {
  ++counts.closes;
  auto found = handles_.find(handle);
  bool created = found != handles_.end() && found->second.created;
  if (found != handles_.end()) handles_.erase(found);
  if (created && faults.fail_close) {
    // Abandoning rather than closing releases the inner handle without putting the file in place,
    // so whatever had the name stays.
    inner().abandon_file(handle);
    return 0;
  }
  return inner().close_file(handle);
}

void FaultFileLayer::abandon_file(FileHandle handle) {
  ++counts.abandons;
  handles_.erase(handle);
  inner().abandon_file(handle);
}

int FaultFileLayer::seek_file(FileHandle handle, int64_t offset, int origin, int64_t* position) {
  ++counts.seeks;
  int64_t reached = -1;
  // The reached position is always asked for, even when the caller passes no pointer, so tracking
  // follows each successful seek.
  int result = inner().seek_file(handle, offset, origin, &reached);
  auto found = handles_.find(handle);
  if (result && found != handles_.end()) found->second.position = reached;
  if (result && position) *position = reached;
  return result;
}

int FaultFileLayer::read_file(FileHandle handle, uint32_t count, void* buffer, uint32_t* done) {
  ++counts.reads;
  // Cleared on each call, so last_error reflects only this one.
  injected_ = false;
  if (done) *done = 0;
  int64_t position = position_of(handle);
  bool known = position >= 0;
  // counts.reads already includes this call, so numbering starts at 1.
  if (counts.reads == faults.read_error_on_call) return injected();
  // At position 3 a read of 4 covers offsets 3 to 6, so read_error_at 5 fails it.
  if (known && faults.read_error_at >= position && faults.read_error_at < position + count)
    return injected();
  uint32_t asked = count;
  // At position 2, count 8 and short_read_at 6, 4 bytes are asked for; at position 7 none.
  if (known && faults.short_read_at >= 0 && position + count > faults.short_read_at)
    asked = position >= faults.short_read_at ? 0 : uint32_t(faults.short_read_at - position);
  uint32_t delivered = 0;
  int result = asked == 0 ? 1 : inner().read_file(handle, asked, buffer, &delivered);
  if (done) *done = delivered;
  if (known) handles_[handle].position = position + delivered;
  return result;
}

int FaultFileLayer::write_file(FileHandle handle, uint32_t count, const void* buffer) {
  ++counts.writes;
  injected_ = false;
  // The hook runs before the call-number and disk checks, so a fault it arms can already hit this
  // write.
  if (counts.writes == faults.before_write_call && faults.before_write) faults.before_write();
  if (counts.writes == faults.write_error_on_call) return injected();
  uint32_t fits = count;
  if (faults.disk_full_after >= 0) {
    int64_t room = faults.disk_full_after - int64_t(counts.bytes_written);
    // With limit 6 and 4 bytes written, room is 2 and a 4-byte write hands on 2; once the limit is
    // reached, room is 0.
    fits = room <= 0 ? 0 : uint32_t(room < int64_t(count) ? room : count);
  }
  // A zero-byte write is still handed on; a write with no room never reaches the inner layer.
  int result = fits > 0 || count == 0 ? inner().write_file(handle, fits, buffer) : 0;
  if (result) counts.bytes_written += fits;
  auto found = handles_.find(handle);
  if (result && found != handles_.end() && found->second.position >= 0)
    found->second.position += fits;
  // A partial write fails after its part is handed on and counted.
  return fits == count ? result : injected();
}

int FaultFileLayer::file_exists(const char* name) {
  ++counts.exists;
  return inner().file_exists(name);
}

uint8_t FaultFileLayer::file_attributes(const char* name) {
  ++counts.attribute_calls;
  return inner().file_attributes(name);
}

void FaultFileLayer::disk_free(uint64_t* free_clusters, uint32_t* bytes_per_cluster) {
  ++counts.disk_frees;
  inner().disk_free(free_clusters, bytes_per_cluster);
}

void FaultFileLayer::set_file_time(FileHandle handle, uint16_t date, uint16_t time) {
  ++counts.set_times;
  inner().set_file_time(handle, date, time);
}

}  // namespace bundlet
