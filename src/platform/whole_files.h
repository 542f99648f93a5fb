// Whole files as the publisher's tool reads and writes them, behind an
// interface so that its commands run over the in-memory doubles too.
#pragma once

#include <string>

#include "platform/publish.h"

namespace bundlet {

class WholeFiles {
 public:
  virtual ~WholeFiles() = default;
  // The facts of the regular file `path`. 1, or 0 with `error`.
  virtual int read_facts(const std::string& path, FileFacts& facts, std::string& error) = 0;
  // The whole regular file `path`. 1, or 0 with `error`.
  virtual int read_whole(const std::string& path, std::string& bytes, std::string& error) = 0;
  // `bytes` as the whole new content of `path`, in one piece. 1, or 0 with
  // `error` and `path` untouched.
  virtual int publish(const std::string& path, const std::string& bytes, bool executable,
                      std::string& error) = 0;
};

// The real files, through publish.h.
class PosixWholeFiles : public WholeFiles {
 public:
  int read_facts(const std::string& path, FileFacts& facts, std::string& error) override {
    return read_file_facts(path, facts, error);
  }
  int read_whole(const std::string& path, std::string& bytes, std::string& error) override {
    return read_whole_file(path, bytes, error);
  }
  int publish(const std::string& path, const std::string& bytes, bool executable,
              std::string& error) override {
    return publish_file(path, bytes, executable, error);
  }
};

}  // namespace bundlet
