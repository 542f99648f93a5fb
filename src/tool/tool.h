// The publisher's tool: packs bundles, inspects them, and installs one
// without a terminal.
#pragma once

#include <ostream>

#include "platform/file_layer.h"
#include "platform/whole_files.h"

namespace bundlet {

// What the tool reads and writes through: bundles are read through `files`
// as the run reads itself; texts and files to pack are read, and bundles
// published, through `whole`.
struct ToolFiles {
  FileLayer& files;
  WholeFiles& whole;
};

// Runs `bundlet` with its command line; what it prints goes to `out`, its
// errors to `err`. Returns the exit status: 0 done, 1 refused or failed,
// 2 a usage error.
int run_tool(int argc, char** argv, ToolFiles io, std::ostream& out, std::ostream& err);

}  // namespace bundlet
