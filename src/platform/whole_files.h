// Whole files as the publisher's tool reads them, behind an interface so
// that its commands run over the in-memory doubles too. The tool writes
// through the file layer, as the run does.
#pragma once

#include <string>

#include "platform/file_facts.h"

namespace bundlet {

class WholeFiles {
 public:
  virtual ~WholeFiles() = default;
  // What `path` itself names, a link not followed; its facts (size and
  // identity) unless PATH_NONE.
  virtual PathKind path_kind(const std::string& path, FileFacts& facts) = 0;
  // The facts of the regular file `path`. 1, or 0 with `error`.
  virtual int read_facts(const std::string& path, FileFacts& facts, std::string& error) = 0;
  // The whole regular file `path`. 1, or 0 with `error`.
  virtual int read_whole(const std::string& path, std::string& bytes, std::string& error) = 0;
};

// The real files, through file_facts.h.
class PosixWholeFiles : public WholeFiles {
 public:
  PathKind path_kind(const std::string& path, FileFacts& facts) override {
    return bundlet::path_kind(path, facts);
  }
  int read_facts(const std::string& path, FileFacts& facts, std::string& error) override {
    return read_file_facts(path, facts, error);
  }
  int read_whole(const std::string& path, std::string& bytes, std::string& error) override {
    return read_whole_file(path, bytes, error);
  }
};

}  // namespace bundlet
