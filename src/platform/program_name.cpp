/*
 * Works out the name a run shows for itself, and the path by which it can open its own file.
 * program_name_from turns a base name into code page 437 text. own_file_path tries /proc/self/exe
 * first, then the start path, then a PATH search.
 */
#include "platform/program_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "text/cp437.h"
#include "text/text_helpers.h"

namespace bundlet {

std::string program_name_from(const char* start_path, const std::string& own_file) {
  std::string name = base_name(start_path != nullptr ? start_path : "");
  if (name.empty()) name = base_name(own_file.c_str());
  std::string shown;
  for (size_t at = 0; at < name.size();) {
    char32_t code_point = 0;
    int length = 0;
    // A byte that begins no valid UTF-8 sequence becomes one '?', and decoding resumes at the next
    // byte, so two bad bytes give two '?'.
    if (!decode_utf8(name, at, code_point, length)) {
      shown += '?';
      ++at;
      continue;
    }
    // é is two bytes in UTF-8. It decodes to one code point, which code page 437 holds at 82h, and
    // `at` then moves on past both bytes.
    int byte = unicode_to_cp437(code_point);
    // Control characters would move the text about: they show as "?" too.
    shown += byte >= 0x20 && code_point >= 0x20 ? static_cast<char>(byte) : '?';
    at += static_cast<size_t>(length);
  }
  return shown;
}

std::string resolved_own_file() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating NUL, so the returned length bounds the string; a failure gives an
  // empty path.
  if (length <= 0) return "";
  return std::string(path, static_cast<size_t>(length));
}

}  // namespace bundlet

namespace bundlet {
namespace {

bool executable_file(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string own_file_path(const char* proc_self, const char* start_path, const char* search_path) {
  if (access(proc_self, R_OK) == 0) return proc_self;
  std::string start = start_path != nullptr ? start_path : "";
  if (start.empty()) return "";
  // A start path holding a slash is returned unchecked, whether it is relative or absolute.
  if (start.find('/') != std::string::npos) return start;
  // As the shell found it: each directory of PATH in turn, an empty one
  // standing for the current directory; without PATH the system's default.
  std::string directories = search_path != nullptr ? search_path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t at = 0;;) {
    size_t colon = directories.find(':', at);
    std::string directory = directories.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    std::string candidate = (directory.empty() ? "." : directory) + "/" + start;
    if (executable_file(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    at = colon + 1;
  }
}

}  // namespace bundlet
