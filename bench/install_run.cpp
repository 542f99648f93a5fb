// A whole install of a large bundle, for measuring the time and memory a
// run needs (run it under /usr/bin/time -v): the bundle, its extension block
// included, is written piece by piece, then the run goes through every
// screen on the real file layer with a scripted terminal and copies and
// checks every file. It prints the time from the accepting ENTER until the
// last file is in place.
//
//   bundlet_install_run [MIB [FILES [DIR]]]     defaults: 512 MiB in 8 files
//
// With DIR the bundle is DIR/setup.sfx (written when missing, else reused)
// and the files are left in DIR/out; without it all goes in a scratch folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/entry_checksum.h"
#include "archive/extension_block.h"
#include "bench_fixtures.h"
#include "driver/main_sequence.h"
#include "licence/licence.h"
#include "terminal/page_terminal.h"
#include "platform/posix_file_layer.h"

namespace fs = std::filesystem;
using namespace bundlet;

namespace {

constexpr size_t PIECE = 1 << 20;

// Appends `size` payload bytes of file `index` to `out`, one piece at a time,
// so that the writer never holds a whole file; their checksum.
uint64_t stream_payload(std::ofstream& out, uint64_t size, int index) {
  std::string piece;
  EntryChecksum checksum;
  for (uint64_t done = 0; done < size; done += piece.size()) {
    piece.resize(static_cast<size_t>(std::min<uint64_t>(PIECE, size - done)));
    fill_payload(piece.data(), piece.size(), (uint64_t(index) << 32) + done);
    checksum.add(piece.data(), piece.size());
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  return checksum.value();
}

// Writes the bundle of payload_spec(total, files) without its files' bytes
// ever being in memory; the layout is the writer's: entries back to back,
// the extension block, then the index table.
void write_bundle(const fs::path& path, uint64_t total, int files) {
  BundleSpec texts = payload_spec(0, 0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<IndexRecord> records;
  std::vector<EntryFacts> facts;
  uint64_t offset = 0;
  auto put = [&](const char* name, const std::string& bytes) {
    records.push_back(make_record(name, static_cast<uint32_t>(bytes.size()),
                                  static_cast<uint32_t>(offset)));
    facts.push_back({entry_checksum(bytes.data(), bytes.size()), 0});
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
    facts.push_back({stream_payload(out, size, i), 0644});
    offset += size;
  }
  std::string block = encode_block(facts);
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  offset += block.size();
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

// The keys of a user who reads every page and accepts, taking the time of
// the accepting ENTER and of the wait at "Copy Complete".
struct AcceptingUser {
  std::vector<KeyEvent> keys;
  size_t next = 0;
  size_t accept = 0;  // the index of the accepting ENTER
  std::chrono::steady_clock::time_point accepted, copied;

  AcceptingUser() {
    keys.push_back({0x1C, CHAR_ENTER});  // the notice
    for (int page = 0; page < MAX_PAGES; ++page) keys.push_back({SCAN_PG_DN, 0});
    for (char c : std::string("AGREE")) keys.push_back({0x1E, static_cast<uint8_t>(c)});
    accept = keys.size();
    keys.push_back({0x1C, CHAR_ENTER});
    keys.push_back({0x1C, CHAR_ENTER});  // "Copy Complete"
  }
  KeyEvent answer() {
    auto now = std::chrono::steady_clock::now();
    if (next == accept) accepted = now;
    if (next == accept + 1) copied = now;
    return next < keys.size() ? keys[next++] : KeyEvent{0x1C, CHAR_ENTER};
  }
};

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
  fs::path root = fs::absolute(argc > 3 ? fs::path(argv[3]) : fs::path(scratch.path()));
  int status = 0;
  double seconds = 0;
  bool complete = false;
  try {
    if (argc <= 3 || !fs::exists(root / "setup.sfx")) write_bundle(root / "setup.sfx", total, files);
    fs::remove_all(root / "out");
    fs::create_directories(root / "out");
    fs::current_path(root / "out");
    PosixFileLayer layer;
    PageTerminal terminal;
    terminal.keep_log = false;
    AcceptingUser user;
    terminal.key_source = [&](const PageTerminal&) { return user.answer(); };
    status = main_sequence(layer, terminal, (root / "setup.sfx").c_str(), "setup.sfx");
    seconds = std::chrono::duration<double>(user.copied - user.accepted).count();
    complete = status == 1 && user.next == user.keys.size();
    for (int i = 0; i < files && complete; ++i) {
      fs::path out = root / "out" / ("PART" + std::to_string(i) + ".BIN");
      complete = fs::exists(out) && fs::file_size(out) == payload_share(total, files, i);
    }
    if (!complete) std::fprintf(stderr, "%s\n", terminal.screen_text().c_str());
    fs::current_path(root);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install run failed: %s\n", error.what());
  }
  if (!complete) {
    std::fprintf(stderr, "install run: status %d, files incomplete\n", status);
    return 1;
  }
  std::printf("installed %llu MiB in %d files, checked: %.3f s from the accepting ENTER to the "
              "last file in place, %.1f MiB/s\n",
              static_cast<unsigned long long>(mib), files, seconds, double(mib) / seconds);
  return 0;
}
