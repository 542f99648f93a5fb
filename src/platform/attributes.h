// What a name in the file system is, as the run sees it.
#pragma once

#include <cstdint>

namespace bundlet {

// The attribute bits (file_layer.h) of `name`, a link not followed: read-only
// when the owner may not write, hidden when the name begins with ".", system
// for anything that is neither a regular file nor a directory, directory,
// and archive for a regular file. 0 when the name cannot be looked at.
uint8_t attributes_of(const char* name);

}  // namespace bundlet
