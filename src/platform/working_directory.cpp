#include "platform/working_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bundlet {

WorkingDirectory::~WorkingDirectory() {
  if (previous_ < 0) return;
  // Best effort: the directory left may have been removed meanwhile.
  int back = fchdir(previous_);
  (void)back;
  close(previous_);
}

int WorkingDirectory::enter(const std::string& path, std::string& error) {
  int previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous < 0 || chdir(path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    if (previous >= 0) close(previous);
    return 0;
  }
  // Entered twice, it still goes back to where it began.
  if (previous_ < 0) {
    previous_ = previous;
  } else {
    close(previous);
  }
  return 1;
}

int WorkingDirectory::enter_created(const std::string& path, std::string& error) {
  // Each parent in turn, then the directory itself; one that exists is fine,
  // and one that is no directory is told by enter().
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    error = path + ": " + std::strerror(errno);
    return 0;
  }
  return enter(path, error);
}

}  // namespace bundlet
