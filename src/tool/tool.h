// The publisher's tool: packs bundles, lists and verifies them.
#pragma once

#include <ostream>

namespace bundlet {

// Runs `bundlet` with its command line; what it prints goes to `out`, its
// errors to `err`. Returns the exit status: 0 done, 1 refused or failed,
// 2 a usage error.
int run_tool(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace bundlet
