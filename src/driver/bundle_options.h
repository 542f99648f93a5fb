// A bundle's own options, for whoever has no terminal or wants to look
// before running it: --help, --list, --verify, --licence and
// --accept-licence [--target DIR] [--overwrite] [--quiet]. Any other command
// line leaves the run as it is.
#pragma once

#include <string>

#include "driver/unattended_install.h"
#include "platform/file_layer.h"

namespace bundlet {

inline constexpr int NOT_OWN_OPTIONS = -1;

// Whether the words after the program name begin with one of the bundle's
// own options.
bool has_bundle_option(int argc, char** argv);

// When the words after the program name begin with one of the bundle's own
// options, carries it out on the bundle `own_path` and returns its exit
// status (0 done, 1 refused or failed, 2 usage error); else NOT_OWN_OPTIONS
// and nothing is done. `start_path` is argv[0].
int run_bundle_options(int argc, char** argv, FileLayer& files, const char* own_path,
                       const char* start_path, LineOutput& output);

// The one line for a run without a terminal (`why_not` says what is
// missing): which bundle, and how to go on.
std::string no_terminal_line(const char* start_path, const char* own_path,
                             const std::string& why_not);

}  // namespace bundlet
