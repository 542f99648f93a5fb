// Reading the index of the fullest bundle the format allows: 55 entries, of
// them 51 files to deliver, behind an image the size of a static program.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_fixtures.h"
#include "platform/posix_file_layer.h"
#include "testing/capturing_report.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

namespace fs = std::filesystem;

// A read counts only when the index holds exactly this many entries.
constexpr int FULL_INDEX_ENTRIES = FIRST_FILE_ENTRY + MAX_FILES;

const std::string& full_bundle() {
  // The immediately invoked lambda builds the bundle once, on first use; both benchmarks then
  // share the same string.
  static const std::string bytes = [] {
    BundleSpec spec;
    // 2 MiB of filler placed ahead of the entries.
    spec.image = std::string(2 << 20, '\x7f');
    spec.description = "Benchmark bundle";
    spec.copyright = "Copyright (c) the Bundlet authors";
    spec.licence = licence_prose(4000);
    for (int i = 0; i < MAX_FILES; ++i) {
      BundleFile file;
      file.name = "FILE" + std::to_string(i) + ".DAT";
      // File i holds 1000 + 37 * i bytes of one letter cycling from 'a' to 'z', so FILE0 has 1000
      // bytes and FILE1 has 1037.
      file.bytes = std::string(1000 + 37 * i, static_cast<char>('a' + i % 26));
      spec.files.push_back(std::move(file));
    }
    return build_bundle(spec);
  }();
  return bytes;
}

// One read_index on a fresh archive; false unless all 55 entries are seen.
bool read_full_index(FileLayer& files, const char* path, CapturingReport& report) {
  // A fresh Archive each call, so no state carries from one iteration into the next.
  Archive archive(files, report);
  int loaded = read_index(archive, path, path);
  // Closing the handle here stops iterations from piling up open files.
  files.close_file(archive.handle);
  return loaded && archive.index.entry_count == FULL_INDEX_ENTRIES;
}

void BM_ReadIndexMemoryLayer(benchmark::State& state) {
  MemoryFileLayer files;
  files.add_file("setup.sfx", full_bundle());
  CapturingReport report;
  for (auto _ : state) {
    if (!read_full_index(files, "setup.sfx", report)) {
      state.SkipWithError(("index not read: " + report.text()).c_str());
      break;
    }
    // Clearing the memory layer's call log keeps it from growing over the run.
    files.log.clear();
  }
  state.counters["entries"] = FULL_INDEX_ENTRIES;
}
BENCHMARK(BM_ReadIndexMemoryLayer)->Unit(benchmark::kMicrosecond);

void BM_ReadIndexPosixLayer(benchmark::State& state) {
  ScratchFolder scratch("index");
  fs::path bundle = scratch.file("setup.sfx");
  scratch.write("setup.sfx", full_bundle());
  PosixFileLayer files;
  CapturingReport report;
  for (auto _ : state) {
    // The real layer reads the bundle written into the scratch folder, at its full path.
    if (!read_full_index(files, bundle.c_str(), report)) {
      state.SkipWithError(("index not read: " + report.text()).c_str());
      break;
    }
  }
  state.counters["entries"] = FULL_INDEX_ENTRIES;
}
BENCHMARK(BM_ReadIndexPosixLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bundlet
