// Whole files for the publisher's tool: the facts of the files a bundle
// carries, texts read whole, and what a path names.
#pragma once

#include <cstdint>
#include <string>

namespace bundlet {

// What the tool records of a file it packs.
struct FileFacts {
  uint64_t size = 0;
  uint16_t date = 0;  // modification time as DOS date and time in local time;
  uint16_t time = 0;  // 0 and 0 when it lies outside 1980-2107
  uint64_t device = 0;  // device and inode: equal for two names of one file
  uint64_t inode = 0;
  uint16_t mode = 0;  // permission bits: read, write, execute of user, group, other
  int64_t modified = 0;  // modification time, seconds since 1970 (UTC)
};

// DOS date and time of `when` (seconds since 1970) in local time, or in UTC
// with `utc`; 0 and 0 outside what they hold (1980-2107).
void dos_time_of(int64_t when, bool utc, uint16_t& date, uint16_t& time);

// The facts of the regular file `path` (links followed). 1, or 0 with `error`.
int read_file_facts(const std::string& path, FileFacts& facts, std::string& error);

// Reads the whole regular file `path`. 1, or 0 with `error`.
int read_whole_file(const std::string& path, std::string& bytes, std::string& error);

// What `path` itself names, a link not followed.
enum PathKind { PATH_NONE, PATH_REGULAR, PATH_LINK, PATH_DIRECTORY, PATH_OTHER };

// The kind of `path`, with its size, device and inode in `facts` unless
// PATH_NONE.
PathKind path_kind(const std::string& path, FileFacts& facts);

// The directory that holds the running executable; "" when it cannot be told.
std::string own_directory();

}  // namespace bundlet
