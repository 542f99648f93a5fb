/*
 * Reads whole files and their facts out of a MemoryFileLayer for WholeFiles users. Each call looks
 * the name up again, so whatever a test writes through the layer is seen at once. Only file nodes
 * are read: a missing name, a directory or a link all give the same "No such file or directory"
 * error.
 */
#include "testing/memory_whole_files.h"

namespace bundlet {

const MemoryFileLayer::Node* MemoryWholeFiles::file(const std::string& path,
                                                    std::string& error) const {
  const MemoryFileLayer::Node* node = disk_.find(path);
  if (node && node->kind == MemoryFileLayer::KIND_FILE) return node;
  error = path + ": No such file or directory";
  return nullptr;
}

PathKind MemoryWholeFiles::path_kind(const std::string& path, FileFacts& facts) {
  const MemoryFileLayer::Node* node = disk_.find(path);
  if (!node) return PATH_NONE;
  facts.size = node->bytes.size();
  // The node's address stands as its inode, so two names give equal inodes only when they are the
  // same node.
  facts.inode = reinterpret_cast<uintptr_t>(node);
  // A link is not followed; the size is the link node's own byte count.
  if (node->kind == MemoryFileLayer::KIND_SYMLINK) return PATH_LINK;
  return node->kind == MemoryFileLayer::KIND_DIRECTORY ? PATH_DIRECTORY : PATH_REGULAR;
}

int MemoryWholeFiles::read_facts(const std::string& path, FileFacts& facts, std::string& error) {
  const MemoryFileLayer::Node* node = file(path, error);
  if (!node) return 0;
  facts.size = node->bytes.size();
  facts.inode = reinterpret_cast<uintptr_t>(node);
  facts.date = node->date;
  facts.time = node->time;
  // The read-only attribute gives mode 0444; any other file gets 0644.
  facts.mode = node->attributes & ATTR_READ_ONLY ? 0444 : 0644;
  return 1;
}

int MemoryWholeFiles::read_whole(const std::string& path, std::string& bytes, std::string& error) {
  const MemoryFileLayer::Node* node = file(path, error);
  if (!node) return 0;
  bytes = node->bytes;
  return 1;
}

}  // namespace bundlet
