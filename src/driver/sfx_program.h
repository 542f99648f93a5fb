// The program a bundle is made of, from its command line on, over the file
// layer it is given: bundlet-sfx's main hands it the real one.
#pragma once

#include "driver/unattended_install.h"
#include "platform/file_layer.h"

namespace bundlet {

// The bundle's own options when the words after argv[0] begin with one
// (printed to `output`, the install as bundlet extract does it); else the
// install at the terminal, or the one line saying there is none. `own_file`
// is the bundle, the program's own file. Both forms write through `files`
// and meet signals as their kind of program must: the options as the
// publisher's tool does (the unfinished file removed, the program ended by
// the signal), the run at its next check, where it gives the terminal back.
int run_sfx(int argc, char** argv, const char* own_file, FileLayer& files, LineOutput& output);

}  // namespace bundlet
