/*
 * Looks at `name` itself with lstat and turns its type and owner write bit into the layer's
 * attribute bits; a name that cannot be looked at gives 0.
 */
#include "platform/attributes.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/file_layer.h"
#include "platform/system_call.h"

namespace bundlet {

uint8_t attributes_of(const char* name) {
  struct stat status{};
  if (system_call([&] { return ::lstat(name, &status); }) != 0) return 0;
  uint8_t attribute = S_ISDIR(status.st_mode)   ? ATTR_DIRECTORY
                      : S_ISREG(status.st_mode) ? ATTR_ARCHIVE
                                                : ATTR_SYSTEM;
  if (!(status.st_mode & S_IWUSR)) attribute |= ATTR_READ_ONLY;
  const char* slash = std::strrchr(name, '/');
  // Only the last component counts: "dir/.x" is hidden, while a name ending in "/" tests the
  // terminating NUL and is not.
  if ((slash ? slash[1] : name[0]) == '.') attribute |= ATTR_HIDDEN;
  return attribute;
}

}  // namespace bundlet
