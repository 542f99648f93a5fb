// The whole run, from the console set-up to the exit status.
#pragma once

#include "archive/archive.h"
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
// warning, the copy into `target` and its dialogs.
RunEnd run_screens(Archive& archive, FileLayer& target, Ui& ui);

// Runs the phases in order over the given platform layers. `own_path` names
// the program's own file; `start_path` is the path the user started it by
// (argv[0]). Returns the exit status.
int main_sequence(FileLayer& files, Terminal& terminal, const char* own_path,
                  const char* start_path);

}  // namespace bundlet
