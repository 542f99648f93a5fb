// The whole run, from the console set-up to the exit status.
#pragma once

#include "platform/file_layer.h"
#include "platform/terminal.h"

namespace bundlet {

// Runs the phases in order over the given platform layers. `own_path` names
// the program's own file; `start_path` is the path the user started it by
// (argv[0]). Returns the exit status.
int main_sequence(FileLayer& files, Terminal& terminal, const char* own_path,
                  const char* start_path);

}  // namespace bundlet
