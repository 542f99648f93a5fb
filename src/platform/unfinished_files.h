// Created files not yet in place, kept where a signal's clean-up can reach
// them without allocating: the one registry of them, owned by the file
// layer. Process-wide because the clean-up is a plain function run from the
// signal path: every PosixFileLayer of the process shares these slots;
// create_file takes one, close_file and abandon_file give it back. An unnamed file (O_TMPFILE) has no name to remove; a file written
// under a temporary name is registered before that name exists and taken
// off after it is gone, so the clean-up never misses one.
#pragma once

namespace bundlet {

constexpr int TEMP_NAME_SIZE = 16;  // ".bundlet-" and six characters, NUL
// Longer than any name the archive can carry, so never a delivered file's.
constexpr const char TEMP_NAME_PREFIX[] = ".bundlet-";

struct UnfinishedFile {
  int directory = -1;              // where it lives (O_PATH); -1: slot free
  char temp[TEMP_NAME_SIZE] = {};  // "" while the file has no name
};

// A free slot holding `directory` (whose descriptor it then owns), or null
// when all are taken.
UnfinishedFile* take_unfinished_slot(int directory);

// Removes the temporary name, if any, and frees the slot.
void drop_unfinished(UnfinishedFile& file);

// Forgets the temporary name (it was renamed) and frees the slot.
void release_unfinished(UnfinishedFile& file);

// Puts a fresh temporary name into `file.temp`.
void make_temp_name(UnfinishedFile& file);

// A new file in `file.directory` under a fresh temporary name, registered in
// `file` before it exists; the descriptor, or minus the error number.
long create_named(UnfinishedFile& file);

}  // namespace bundlet
