/*
 * Keeps up to eight files being created in a fixed static array, which a signal's clean-up walks
 * without allocating. A slot is taken with its directory descriptor and gets a temporary name just
 * before the file is opened under it. It is freed either by removing that name or, once the file
 * is renamed, by forgetting it. A slot with directory -1 is free, and one with an empty name has
 * nothing to remove.
 */
#include "platform/unfinished_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/interrupt.h"
#include "platform/system_call.h"

namespace bundlet {
namespace {

constexpr int MAX_UNFINISHED = 8;
UnfinishedFile unfinished[MAX_UNFINISHED];

// The clean-up a signal runs: async-signal-safe (unlinkat only).
void remove_unfinished_files() {
  for (UnfinishedFile& file : unfinished)
    if (file.directory >= 0 && file.temp[0] != '\0') ::unlinkat(file.directory, file.temp, 0);
}

}  // namespace

UnfinishedFile* take_unfinished_slot(int directory) {
  at_signal_exit(remove_unfinished_files);  // registered once however often asked
  for (UnfinishedFile& file : unfinished) {
    if (file.directory >= 0) continue;
    // The name is emptied before the directory marks the slot taken, so the clean-up never pairs a
    // stale name with the new directory.
    file.temp[0] = '\0';
    file.directory = directory;
    return &file;
  }
  return nullptr;
}

void drop_unfinished(UnfinishedFile& file) {
  if (file.temp[0] != '\0') ::unlinkat(file.directory, file.temp, 0);
  release_unfinished(file);
}

void release_unfinished(UnfinishedFile& file) {
  // The name goes first, then the slot, then the descriptor, so the clean-up never meets a name in
  // a closed or reused directory.
  file.temp[0] = '\0';
  int directory = file.directory;
  file.directory = -1;
  close_descriptor(directory);
}

void make_temp_name(UnfinishedFile& file) {
  static const char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = (uint64_t(getpid()) << 32) ^ uint64_t(now.tv_nsec) ^ uint64_t(now.tv_sec);
  }
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  uint64_t bits = state >> 16;
  char name[TEMP_NAME_SIZE];
  std::memcpy(name, TEMP_NAME_PREFIX, 9);
  // These are six base-62 digits of the shifted state, lowest first: bits 63 gives "bbaaaa".
  for (int i = 9; i < 15; ++i, bits /= 62) name[i] = LETTERS[bits % 62];
  name[15] = '\0';
  // Whole before a signal's clean-up can see it.
  std::memcpy(file.temp, name, TEMP_NAME_SIZE);
}

long create_named(UnfinishedFile& file) {
  long descriptor = -EEXIST;
  // O_EXCL makes a clash with another file harmless: a new name is drawn.
  for (int attempt = 0; attempt < 100 && descriptor == -EEXIST; ++attempt) {
    make_temp_name(file);
    descriptor = system_call([&] {
      return ::openat(file.directory, file.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
  }
  // After a failure the slot keeps no name, so neither the clean-up nor drop_unfinished removes
  // the file that clashed.
  if (descriptor < 0) file.temp[0] = '\0';
  return descriptor;
}

}  // namespace bundlet
