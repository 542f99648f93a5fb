// The run's parts over the doubles, wired once: an in-memory current
// directory (or a layer given, such as the real one) under a fault layer, a
// headless terminal, the Ui on it and the archive read through the fault
// layer. A run test needs one line: `RunFixture run;`.
#pragma once

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/bundle_writer.h"
#include "screen/ui.h"
#include "testing/fault_file_layer.h"
#include "testing/headless_terminal.h"
#include "testing/memory_file_layer.h"

namespace bundlet {

inline constexpr const char* RUN_OWN_PATH = "/opt/SETUP";

struct RunFixture {
  RunFixture() : files(disk) {}
  // The fault layer over `base` instead of the in-memory directory.
  explicit RunFixture(FileLayer& base) : files(base) {}
  RunFixture(const RunFixture&) = delete;
  RunFixture& operator=(const RunFixture&) = delete;

  // Puts `layout` at `own_path` on the in-memory directory and reads its
  // index; the read_index result.
  int load(const BundleLayout& bundle, const std::string& own_path = RUN_OWN_PATH);
  // Reads the index of the program at `own_path` through the fault layer.
  int read(const std::string& own_path);
  // An index of `file_records` (entries 4 and up) with no bundle behind it.
  void index(const std::vector<IndexRecord>& file_records);
  // The page the user saw at the `wait`-th key read, one line per row.
  std::string seen(size_t wait) const { return terminal.pages_at_read.at(wait).text(); }

  MemoryFileLayer disk;
  FaultFileLayer files;
  HeadlessTerminal terminal;
  Ui ui{terminal};
  Archive archive{files, ui};
  BundleLayout layout;
};

}  // namespace bundlet
