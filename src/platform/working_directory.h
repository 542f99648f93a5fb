// The current directory changed for a while: the file layer writes into the
// current directory, and `bundlet extract -C DIR` writes into DIR.
#pragma once

#include <string>

namespace bundlet {

class WorkingDirectory {
 public:
  WorkingDirectory() = default;
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  // Goes back to the directory that was current before enter().
  ~WorkingDirectory();

  // Makes the directory `path` current. 1, or 0 with `error` ("PATH: Not a
  // directory", ...) and nothing changed.
  int enter(const std::string& path, std::string& error);

  // As enter(), but first creates the directory `path` and its missing
  // parents, as `mkdir -p` does (permissions 0777 less the umask).
  int enter_created(const std::string& path, std::string& error);

 private:
  int previous_ = -1;
};

}  // namespace bundlet
