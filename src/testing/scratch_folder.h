// A fresh folder under the temporary directory ($TMPDIR, else /tmp) for a
// test or a benchmark, removed with all it holds when it goes, read-only
// files and folders included. While it lives it may be the current
// directory; the one before is restored when it goes.
#pragma once

#include <string>
#include <vector>

namespace bundlet {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag = "scratch");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Makes the folder `sub` inside it (made when missing; "" the folder
  // itself) the current directory.
  void enter(const std::string& sub = "");

  // Whole files inside the folder; `name` may name a subfolder's file.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // The sorted names in `sub`.
  std::vector<std::string> listing(const std::string& sub = "") const;

 private:
  std::string path_;
  std::string before_;  // the current directory before enter(); "" when not entered
};

}  // namespace bundlet
