// The whole run, from the console set-up to the exit status.
#pragma once

#include "archive/archive.h"
#include "archive/payload_check.h"
#include "platform/file_layer.h"
#include "terminal/terminal.h"
#include "screen/ui.h"

namespace bundlet {

// How a run ended once its index was read.
struct RunEnd {
  int status = 1;                  // the exit status
  bool licence_too_large = false;  // refused before anything else was shown
};

// Every screen of a run after its index, in the one order that the run and
// the publisher's preview share: the screens before the copy (the notice, the
// free-space check of `target`, the licence pages), then the existing-files
// warning, the copy into `target` and its dialogs. With `check`, the copy
// begins only once it has found the payload sound; a damaged payload ends
// the run as a damaged index does, before anything is written.
RunEnd run_screens(Archive& archive, FileLayer& target, Ui& ui, PayloadCheck* check = nullptr);

// Runs the phases in order over the given platform layers, the payload
// checked while the user reads. `own_path` names
// the program's own file; `start_path` is the path the user started it by
// (argv[0]). Returns the exit status.
int main_sequence(FileLayer& files, Terminal& terminal, const char* own_path,
                  const char* start_path);

}  // namespace bundlet
