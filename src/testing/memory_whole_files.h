// Whole files over an in-memory directory, for the publisher's tool: reads
// and published bundles are files of the MemoryFileLayer, so a bundle packed
// here is at once readable through the file layer.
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
  // Adds the file; a path in `refused` fails with "PATH: Permission denied".
  int publish_pieces(const std::string& path, bool executable,
                     const std::function<int(PieceWriter&)>& produce,
                     std::string& error) override;

  std::set<std::string> executables;  // published with `executable`
  std::set<std::string> refused;

 private:
  const MemoryFileLayer::Node* file(const std::string& path, std::string& error) const;

  MemoryFileLayer& disk_;
};

}  // namespace bundlet
