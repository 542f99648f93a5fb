// Whole files over an in-memory directory, for the publisher's tool: what
// it reads are files of the MemoryFileLayer it also writes through, so a
// bundle packed here is at once readable.
#pragma once

#include <set>
#include <string>

#include "platform/whole_files.h"
#include "testing/memory_file_layer.h"

namespace bundlet {

class MemoryWholeFiles : public WholeFiles {
 public:
  explicit MemoryWholeFiles(MemoryFileLayer& disk) : disk_(disk) {}

  // A missing name, or one that is not a file, reads as
  // "PATH: No such file or directory".
  // A node's identity is its address.
  PathKind path_kind(const std::string& path, FileFacts& facts) override;
  int read_facts(const std::string& path, FileFacts& facts, std::string& error) override;
  int read_whole(const std::string& path, std::string& bytes, std::string& error) override;

 private:
  const MemoryFileLayer::Node* file(const std::string& path, std::string& error) const;

  MemoryFileLayer& disk_;
};

}  // namespace bundlet
