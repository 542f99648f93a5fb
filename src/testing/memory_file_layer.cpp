/*
 * Keeps a directory as a sorted map from name to Node and the open handles as a map from number to
 * Open. A read handle holds only its resolved name and reads the node's current bytes. A created
 * handle buffers its bytes, date, time and mode in its Open and publishes them through add_file
 * only at close, while abandon drops them. Each call appends its log line before checking
 * anything, so failed calls are logged too.
 */
#include "testing/memory_file_layer.h"

#include <algorithm>
#include <cstring>

namespace bundlet {
namespace {

std::string line(const char* call, const std::string& name) { return std::string(call) + " " + name; }

template <typename Number>
std::string line(const char* call, const std::string& name, Number number) {
  return line(call, name) + " " + std::to_string(number);
}

}  // namespace

// Null for a handle never issued or already closed; callers then log "?" and fail.
MemoryFileLayer::Open* MemoryFileLayer::handle_of(FileHandle handle) {
  auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : &found->second;
}

const MemoryFileLayer::Node* MemoryFileLayer::resolve(const std::string& name,
                                                      std::string* final_name) const {
  std::string current = name;
  // At most 8 links are followed, and a longer chain or a loop gives null; "a" linking to file "b"
  // gives b's node and final_name "b".
  for (int depth = 0; depth < 8; ++depth) {
    const Node* node = find(current);
    if (!node || node->kind != KIND_SYMLINK) {
      *final_name = current;
      return node;
    }
    current = node->bytes;
  }
  return nullptr;
}

const std::string* MemoryFileLayer::contents(const Open& open) const {
  // A read handle looks its node up on each access, so a file replaced after opening is read as it
  // now is, and a removed one fails.
  if (open.created) return &open.bytes;
  const Node* node = find(open.name);
  return node && node->kind == KIND_FILE ? &node->bytes : nullptr;
}

FileHandle MemoryFileLayer::open_file(const char* path, int mode) {
  log.push_back(line("open", path));
  std::string name;
  const Node* node = resolve(path, &name);
  // Only mode 0 opens, and only files, reached through any links.
  if (mode != 0 || !node || node->kind != KIND_FILE) return 0;
  handles_[next_handle_].name = name;
  return next_handle_++;
}

FileHandle MemoryFileLayer::create_file(const char* name, Placing placing) {
  log.push_back(line("create", name));
  const Node* node = find(name);
  // An existing file or link under the name does not stop the create; PLACE_NEW is checked only at
  // close.
  if (name[0] == '\0' || (node && node->kind == KIND_DIRECTORY)) return 0;
  Open& open = handles_[next_handle_];
  open.name = name;
  open.created = true;
  open.placing = placing;
  return next_handle_++;
}

int MemoryFileLayer::close_file(FileHandle handle) {
  Open* open = handle_of(handle);
  log.push_back(line("close", open ? open->name : "?"));
  if (!open) return 0;
  // Copied before the erase, which destroys the entry.
  Open finished = *open;
  handles_.erase(handle);
  // Closing a read handle publishes nothing.
  if (!finished.created) return 1;
  // Putting the file in place fails over a directory, as a rename does.
  const Node* old = find(finished.name);
  // The handle is already gone, so a failed placing loses the buffered bytes as abandon would.
  if (old && old->kind == KIND_DIRECTORY) return 0;
  if (old && finished.placing == PLACE_NEW) return 0;
  // add_file replaces the node of that name, a link itself rather than its target, with the
  // archive attribute; the mode follows because add_file leaves the default 0644.
  add_file(finished.name, finished.bytes, ATTR_ARCHIVE, finished.date, finished.time);
  nodes_[finished.name].mode = finished.mode;
  return 1;
}

void MemoryFileLayer::abandon_file(FileHandle handle) {
  Open* open = handle_of(handle);
  log.push_back(line("abandon", open ? open->name : "?"));
  handles_.erase(handle);
}

int MemoryFileLayer::seek_file(FileHandle handle, int64_t offset, int origin, int64_t* reached) {
  Open* open = handle_of(handle);
  log.push_back(line("seek", open ? open->name : "?", offset) + " " + std::to_string(origin));
  const std::string* bytes = open ? contents(*open) : nullptr;
  if (!bytes || (origin != SEEK_FROM_START && origin != SEEK_FROM_END)) return 0;
  // A 10-byte file with SEEK_FROM_END and offset -3 reaches 7; positions past the end are allowed,
  // below 0 are not.
  int64_t position = origin == SEEK_FROM_START ? offset : int64_t(bytes->size()) + offset;
  if (position < 0) return 0;
  open->position = position;
  if (reached) *reached = position;
  return 1;
}

int MemoryFileLayer::read_file(FileHandle handle, uint32_t count, void* buffer, uint32_t* done) {
  Open* open = handle_of(handle);
  log.push_back(line("read", open ? open->name : "?", count));
  if (done) *done = 0;
  const std::string* bytes = open ? contents(*open) : nullptr;
  if (!bytes) return 0;
  int64_t size = int64_t(bytes->size());
  // Size 10, position 7, count 8 delivers 3; at or past the end 0 is delivered and the read still
  // succeeds.
  uint32_t delivered = open->position >= size ? 0 : uint32_t(std::min<int64_t>(count, size - open->position));
  // The min keeps the source pointer inside the string when the position is past the end.
  std::memcpy(buffer, bytes->data() + std::min(open->position, size), delivered);
  open->position += delivered;
  if (done) *done = delivered;
  return 1;
}

int MemoryFileLayer::write_file(FileHandle handle, uint32_t count, const void* buffer) {
  Open* open = handle_of(handle);
  log.push_back(line("write", open ? open->name : "?", count));
  // Read handles cannot write.
  if (!open || !open->created) return 0;
  size_t end = size_t(open->position) + count;
  // A write past the end after a seek fills the gap with zero bytes: at position 5 of a 2-byte
  // buffer, bytes 2 to 4 become 0.
  if (open->bytes.size() < end) open->bytes.resize(end, '\0');
  open->bytes.replace(size_t(open->position), count, static_cast<const char*>(buffer), count);
  open->position = int64_t(end);
  return 1;
}

int MemoryFileLayer::file_exists(const char* name) {
  log.push_back(line("exists", name));
  // Links are not followed here: a link counts even when its target is absent, and so does a
  // directory.
  return find(name) != nullptr;
}

uint8_t MemoryFileLayer::file_attributes(const char* name) {
  log.push_back(line("get_attributes", name));
  const Node* node = find(name);
  return node ? node->attributes : 0;
}

void MemoryFileLayer::disk_free(uint64_t* clusters, uint32_t* cluster_bytes) {
  log.push_back("disk_free");
  *clusters = free_clusters;
  *cluster_bytes = bytes_per_cluster;
}

void MemoryFileLayer::set_file_time(FileHandle handle, uint16_t date, uint16_t time) {
  Open* open = handle_of(handle);
  log.push_back(line("set_time", open ? open->name : "?", date) + " " + std::to_string(time));
  // The stored date and time reach the directory only at close.
  if (!open) return;
  open->date = date;
  open->time = time;
}

void MemoryFileLayer::set_file_mode(FileHandle handle, uint16_t mode) {
  Open* open = handle_of(handle);
  log.push_back(line("set_mode", open ? open->name : "?", mode));
  // Only the permission bits are kept: 0100644 becomes 0644.
  if (open) open->mode = mode & 0777;
}

void MemoryFileLayer::add_file(const std::string& name, const std::string& bytes,
                               uint8_t attributes, uint16_t date, uint16_t time) {
  // The mode is left at Node's default 0644.
  nodes_[name] = Node{KIND_FILE, bytes, attributes, date, time};
}

void MemoryFileLayer::add_directory(const std::string& name) {
  nodes_[name] = Node{KIND_DIRECTORY, "", ATTR_DIRECTORY, 0, 0};
}

void MemoryFileLayer::add_symlink(const std::string& name, const std::string& target) {
  // The target name is kept in bytes, where resolve follows it.
  nodes_[name] = Node{KIND_SYMLINK, target, ATTR_SYSTEM, 0, 0};
}

// Read handles open on the name fail from then on, as contents finds nothing.
void MemoryFileLayer::remove(const std::string& name) { nodes_.erase(name); }

const MemoryFileLayer::Node* MemoryFileLayer::find(const std::string& name) const {
  auto found = nodes_.find(name);
  return found == nodes_.end() ? nullptr : &found->second;
}

std::string MemoryFileLayer::bytes_of(const std::string& name) const {
  const Node* node = find(name);
  return node ? node->bytes : "";
}

std::vector<std::string> MemoryFileLayer::names() const {
  std::vector<std::string> all;
  // The map keeps names sorted.
  for (const auto& entry : nodes_) all.push_back(entry.first);
  return all;
}

std::vector<std::string> MemoryFileLayer::log_of(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& entry : log)
    if (entry.compare(0, prefix.size(), prefix) == 0) lines.push_back(entry);
  return lines;
}

}  // namespace bundlet
