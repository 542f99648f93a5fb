// The copy engine writing a 64 MiB payload in several files, over the
// in-memory file layer (the engine's own cost) and over the real one into a
// scratch directory (what a user waits for; every file is flushed to disk).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_fixtures.h"
#include "copy/copy.h"
#include "platform/posix_file_layer.h"
#include "testing/capturing_report.h"
#include "testing/headless_terminal.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t PAYLOAD = uint64_t{64} << 20;
constexpr int PAYLOAD_FILES = 7;

const BundleLayout& payload_bundle() {
  static const BundleLayout layout = lay_out_bundle(payload_spec(PAYLOAD, PAYLOAD_FILES));
  return layout;
}

// Opens the bundle and trims the file names, as the run has them when the
// copying begins.
bool open_bundle(Archive& archive, const char* path) {
  if (!read_index(archive, path, path)) return false;
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    trim_name(archive.index.records[entry].name);
  }
  return true;
}

// A terminal whose error boxes return, so that a failure ends the benchmark
// with its message instead of waiting.
struct CopyScreen {
  CopyScreen() {
    for (int i = 0; i < 4; ++i) terminal.enter();
  }
  std::string failure(const CapturingReport& report) const {
    return "copy failed: " + report.text() + "\n" + terminal.screen_text();
  }
  HeadlessTerminal terminal;
  Ui ui{terminal};
};

void BM_CopyMemoryLayer(benchmark::State& state) {
  MemoryFileLayer files;
  files.add_file("setup.sfx", payload_bundle().bytes);
  CapturingReport report;
  Archive archive(files, report);
  CopyScreen screen;
  if (!open_bundle(archive, "setup.sfx")) {
    state.SkipWithError(("no index: " + report.text()).c_str());
    return;
  }
  for (auto _ : state) {
    if (!copy_entries(archive, files, screen.ui, PAYLOAD)) {
      state.SkipWithError(screen.failure(report).c_str());
      break;
    }
    // The double logs every call; keep that from growing over the run.
    files.log.clear();
    screen.terminal.calls.clear();
  }
  state.counters["files"] = PAYLOAD_FILES;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PAYLOAD));
}
BENCHMARK(BM_CopyMemoryLayer)->Unit(benchmark::kMillisecond);

// Leaves the working directory as it was and removes the scratch directory.
struct ScratchRun {
  ScratchRun() {
    scratch.write("setup.sfx", payload_bundle().bytes);
    scratch.enter("out");
  }
  ScratchFolder scratch{"copy"};
  fs::path root{scratch.path()};
};

void BM_CopyPosixLayer(benchmark::State& state) {
  ScratchRun scratch;
  PosixFileLayer files;
  CapturingReport report;
  Archive archive(files, report);
  CopyScreen screen;
  std::string bundle = (scratch.root / "setup.sfx").string();
  if (!open_bundle(archive, bundle.c_str())) {
    state.SkipWithError(("no index: " + report.text()).c_str());
    return;
  }
  for (auto _ : state) {
    if (!copy_entries(archive, files, screen.ui, PAYLOAD)) {
      state.SkipWithError(screen.failure(report).c_str());
      break;
    }
    // Every round creates its files afresh rather than replacing them.
    state.PauseTiming();
    for (const fs::directory_entry& file : fs::directory_iterator(scratch.root / "out")) {
      fs::remove(file.path());
    }
    screen.terminal.calls.clear();
    state.ResumeTiming();
  }
  files.close_file(archive.handle);
  state.counters["files"] = PAYLOAD_FILES;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PAYLOAD));
}
BENCHMARK(BM_CopyPosixLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bundlet
