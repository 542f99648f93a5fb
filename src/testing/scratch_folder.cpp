/*
 * Makes a uniquely named temporary folder with mkdtemp and lets a test write, read and list files
 * in it and make it the current directory. On destruction it first restores the earlier current
 * directory, then removes the folder. Before removing, it gives the owner all rights throughout
 * the tree, so read-only files and closed folders inside do not stop the removal.
 */
#include "testing/scratch_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bundlet {
namespace {

namespace fs = std::filesystem;

// Gives the owner every right on `path` and, for a folder, on all inside
// it, so that a test's read-only files and closed folders can go.
void open_up(const fs::path& path) {
  std::error_code ignored;
  // nofollow keeps a link inside the folder from changing the rights of whatever it points at.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                  ignored);
  // symlink_status makes a link to a folder count as a link, so the walk never leaves the tree
  // through one.
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored)) {
    open_up(entry.path());
  }
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/bundlet-" + tag + "-XXXXXX";
  // mkdtemp rewrites the six X's in place; when it fails, path_ stays empty and the destructor
  // removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The old directory is restored first, so the folder is not removed while it is the current one.
  if (!before_.empty()) fs::current_path(before_, ignored);
  if (path_.empty()) return;
  open_up(path_);
  fs::remove_all(path_, ignored);
}

void ScratchFolder::enter(const std::string& sub) {
  fs::path target = sub.empty() ? fs::path(path_) : fs::path(file(sub));
  fs::create_directories(target);
  // Only the first enter records the earlier directory, so after several enters the directory from
  // before the first one is restored.
  if (before_.empty()) before_ = fs::current_path().string();
  fs::current_path(target);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  // Parent folders are made first, so a name such as "a/b.txt" can be written.
  fs::create_directories(fs::path(file(name)).parent_path());
  std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string ScratchFolder::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ScratchFolder::listing(const std::string& sub) const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(sub.empty() ? path_ : file(sub))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bundlet
