#include "testing/memory_whole_files.h"

namespace bundlet {

const MemoryFileLayer::Node* MemoryWholeFiles::file(const std::string& path,
                                                    std::string& error) const {
  const MemoryFileLayer::Node* node = disk_.find(path);
  if (node && node->kind == MemoryFileLayer::KIND_FILE) return node;
  error = path + ": No such file or directory";
  return nullptr;
}

int MemoryWholeFiles::read_facts(const std::string& path, FileFacts& facts, std::string& error) {
  const MemoryFileLayer::Node* node = file(path, error);
  if (!node) return 0;
  facts.size = node->bytes.size();
  facts.date = node->date;
  facts.time = node->time;
  return 1;
}

int MemoryWholeFiles::read_whole(const std::string& path, std::string& bytes, std::string& error) {
  const MemoryFileLayer::Node* node = file(path, error);
  if (!node) return 0;
  bytes = node->bytes;
  return 1;
}

int MemoryWholeFiles::publish(const std::string& path, const std::string& bytes, bool executable,
                              std::string& error) {
  if (refused.count(path)) {
    error = path + ": Permission denied";
    return 0;
  }
  disk_.add_file(path, bytes);
  if (executable) executables.insert(path);
  return 1;
}

}  // namespace bundlet
