// A whole install of a large bundle, for measuring the memory a run needs
// (run it under /usr/bin/time -v): the bundle is written to a scratch
// directory piece by piece, then the run goes through every screen on the
// real file layer with a scripted terminal and copies every file.
//
//   bundlet_install_run [MIB [FILES]]     defaults: 512 MiB in 8 files
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_fixtures.h"
#include "driver/main_sequence.h"
#include "licence/licence.h"
#include "platform/posix_file_layer.h"
#include "testing/headless_terminal.h"

namespace fs = std::filesystem;
using namespace bundlet;

namespace {

constexpr size_t PIECE = 1 << 20;

// Appends `size` payload bytes of file `index` to `out`, one piece at a time,
// so that the writer never holds a whole file.
void stream_payload(std::ofstream& out, uint64_t size, int index) {
  std::string piece;
  for (uint64_t done = 0; done < size; done += piece.size()) {
    piece.resize(static_cast<size_t>(std::min<uint64_t>(PIECE, size - done)));
    fill_payload(piece.data(), piece.size(), (uint64_t(index) << 32) + done);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
}

// Writes the bundle of payload_spec(total, files) without its files' bytes
// ever being in memory; the layout is the writer's: entries back to back,
// then the index table.
void write_bundle(const fs::path& path, uint64_t total, int files) {
  BundleSpec texts = payload_spec(0, 0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<IndexRecord> records;
  uint64_t offset = 0;
  auto put = [&](const char* name, const std::string& bytes) {
    records.push_back(make_record(name, static_cast<uint32_t>(bytes.size()),
                                  static_cast<uint32_t>(offset)));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    offset += bytes.size();
  };
  put(IMAGE_ENTRY_NAME, texts.image);
  put(DESCRIPTION_ENTRY_NAME, texts.description);
  put(LICENCE_ENTRY_NAME, licence_entry(texts));
  put(COPYRIGHT_ENTRY_NAME, texts.copyright);
  for (int i = 0; i < files; ++i) {
    uint64_t size = payload_share(total, files, i);
    std::string name = "PART" + std::to_string(i) + ".BIN";
    records.push_back(make_record(name, static_cast<uint32_t>(size),
                                  static_cast<uint32_t>(offset), PAYLOAD_DATE, PAYLOAD_TIME));
    stream_payload(out, size, i);
    offset += size;
  }
  // The table as append_index lays it out, its trailer pointing into the file.
  std::string table;
  uint8_t encoded[INDEX_RECORD_SIZE];
  for (const IndexRecord& record : records) {
    encode_record(record, encoded);
    table.append(reinterpret_cast<const char*>(encoded), INDEX_RECORD_SIZE);
  }
  encode_record(trailer_record(static_cast<uint32_t>(offset)), encoded);
  table.append(reinterpret_cast<const char*>(encoded), INDEX_RECORD_SIZE);
  out.write(table.data(), static_cast<std::streamsize>(table.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The keys of a user who reads every page and accepts.
void script_acceptance(HeadlessTerminal& terminal) {
  terminal.enter();  // the notice
  for (int page = 0; page < MAX_PAGES; ++page) terminal.pg_dn();
  terminal.type("AGREE").enter();
  terminal.enter();  // "Copy Complete"
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
  int files = argc > 2 ? std::atoi(argv[2]) : 8;
  if (mib == 0 || mib >= 4096 || files < 1 || files > MAX_FILES) {
    std::fprintf(stderr, "usage: bundlet_install_run [MIB (1-4095) [FILES (1-51)]]\n");
    return 2;
  }
  uint64_t total = mib << 20;
  ScratchFolder scratch("install");
  fs::path root = scratch.path();
  int status = 0;
  double seconds = 0;
  bool complete = false;
  try {
    write_bundle(root / "setup.sfx", total, files);
    scratch.enter("out");
    PosixFileLayer layer;
    HeadlessTerminal terminal;
    script_acceptance(terminal);
    auto start = std::chrono::steady_clock::now();
    status = main_sequence(layer, terminal, (root / "setup.sfx").c_str(), "setup.sfx");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    complete = status == 1;
    for (int i = 0; i < files && complete; ++i) {
      fs::path out = root / "out" / ("PART" + std::to_string(i) + ".BIN");
      complete = fs::exists(out) && fs::file_size(out) == payload_share(total, files, i);
    }
    if (!complete) std::fprintf(stderr, "%s\n", terminal.screen_text().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install run failed: %s\n", error.what());
  }
  if (!complete) {
    std::fprintf(stderr, "install run: status %d, files incomplete\n", status);
    return 1;
  }
  std::printf("installed %llu MiB in %d files: %.2f s, %.1f MiB/s (status %d)\n",
              static_cast<unsigned long long>(mib), files, seconds, double(mib) / seconds, status);
  return 0;
}
