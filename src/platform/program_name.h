// The name a run shows for itself on the notice and in its messages.
#pragma once

#include <string>

namespace bundlet {

// The base name of `start_path` (the path the program was started by,
// argv[0]); when that is empty or ends in "/", the base name of
// `own_file`. Converted from UTF-8 to code page 437: a character code page
// 437 lacks, or a byte that is no UTF-8, shows as "?".
std::string program_name_from(const char* start_path, const std::string& own_file);

// The program's own file as the system resolves it (/proc/self/exe); empty
// when it cannot tell.
std::string resolved_own_file();

// The path to open the program's own file by: `proc_self` (/proc/self/exe)
// when it can be read; else, in a root without /proc, the path it was
// started by (argv[0]), looked up along `search_path` (PATH) when it holds
// no "/". Empty when neither names a file. Whether the file carries an
// archive is for the index reader to tell.
std::string own_file_path(const char* proc_self, const char* start_path, const char* search_path);

}  // namespace bundlet
