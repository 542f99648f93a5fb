// The copy phases: the free-space check, the existing-file check and the
// copy engine.
#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "screen/panels.h"
#include "screen/ui.h"

namespace bundlet {

// Files are read from the bundle and written in pieces of this size: large
// enough that the system calls cost little next to the bytes they move.
inline constexpr uint32_t COPY_PIECE = uint32_t(512) << 10;
inline constexpr int EXISTING_PANELS = 21;
inline constexpr int LIST_SLOTS = 15;

// The existing-files screen: its table with the slot texts filled in, and
// the texts it owns. The table points into `texts` and into the index names,
// so it stays valid as long as this record and the archive.
struct ExistingScreen {
  PanelSpec table[EXISTING_PANELS];
  Text texts[LIST_SLOTS];
};

// The decimal text of `value` into `output` (at least 21 bytes).
void format_count(uint64_t value, char* output);

// The free-space error box asking for `bytes`.
void report_space_needed(Ui& ui, uint64_t bytes);

// 1 when the file system of `files`' current directory has room for every
// file to deliver, 0 after the error box. Sets `payload_total` either way.
int check_disk_space(const Archive& archive, FileLayer& files, Ui& ui, uint64_t& payload_total);

// Trims the file names in the index and, when any of them exists in `files`,
// composes the existing-files screen, keeping its table and texts in
// `screen`. 0 only when composing failed.
int scan_existing(Archive& archive, FileLayer& files, Ui& ui, RowBuffer& buffer, int& found,
                  ExistingScreen& screen);

// Shows the existing-files screen; 1 on ENTER (overwrite), 0 on F3.
int confirm_overwrite(Ui& ui, RowBuffer& buffer);

// Checks for existing files, writes every file into `files` and ends with
// "Copy Complete" (1) or "Copy Incomplete" (0).
int copy_phase(Archive& archive, FileLayer& files, Ui& ui, uint64_t payload_total);

// Writes file entry `entry` into `files` under its trimmed name with its
// recorded date and time, and its permission bits where the bundle records
// them: the one place a file of a bundle is written, for the run and for
// `bundlet extract`. The bytes are checked against the extension block
// before the file is put in place. On any failure the old file of that name
// stays as it was, untouched. With PLACE_NEW a file of that name that
// appeared meanwhile is never replaced: the write message then. 1, or 0
// after the error box.
int copy_entry(Archive& archive, FileLayer& files, Ui& ui, int entry,
               Placing placing = PLACE_REPLACING);

// Writes every file to deliver into `files`; 1 when all were written, 0
// after the first failure (already reported).
int copy_entries(Archive& archive, FileLayer& files, Ui& ui, uint64_t payload_total);

}  // namespace bundlet
