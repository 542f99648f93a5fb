// Whole files as the publisher's tool reads and writes them, behind an
// interface so that its commands run over the in-memory doubles too.
#pragma once

#include <functional>
#include <string>

#include "platform/publish.h"
#include "platform/staged_file.h"

namespace bundlet {

// Takes the pieces of a file published piece by piece.
class PieceWriter {
 public:
  virtual ~PieceWriter() = default;
  // Appends `size` bytes. 1, or 0 with the publisher's `error` set: stop.
  virtual int append(const char* bytes, size_t size) = 0;
};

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
  // A new whole file `path` made of the pieces `produce` appends, put in
  // place only when `produce` returns 1; else dropped, with `error` as the
  // writer or `produce` set it. 1, or 0 with `error` and `path` untouched.
  virtual int publish_pieces(const std::string& path, bool executable,
                             const std::function<int(PieceWriter&)>& produce,
                             std::string& error) = 0;
};

// The real files, through publish.h.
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
  int publish_pieces(const std::string& path, bool executable,
                     const std::function<int(PieceWriter&)>& produce,
                     std::string& error) override {
    struct Staged : PieceWriter {
      Staged(StagedFile& staged, std::string& failure) : file(staged), error(failure) {}
      int append(const char* bytes, size_t size) override { return file.append(bytes, size, error); }
      StagedFile& file;
      std::string& error;
    };
    StagedFile file;
    Staged writer(file, error);
    return file.open(path, error) && produce(writer) && file.finish(executable, error);
  }
};

}  // namespace bundlet
