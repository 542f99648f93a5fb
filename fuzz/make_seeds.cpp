// Writes the starting corpus of each fuzz target into DIR/<target>/: sound
// bundles and near misses for the archive reader, the layout examples for
// the text flow, licence headers of every shape for the text loader, and
// key sequences and this system's terminfo entries for the terminal.
//
//   bundlet_fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/bundle_writer.h"
#include "archive/stub_mark.h"

namespace fs = std::filesystem;
using namespace bundlet;

namespace {

const char* const PROSE =
    "This License Agreement is a legal agreement between you and the publisher.\r\n"
    "By installing, copying or otherwise using the software product, you agree to be\r\n"
    "bound by the terms of this agreement.\r\n\r\n"
    "2. GRANT^You may install and use one copy of the software product on a single\r\n"
    "computer.\n\nThe software product is licensed, not sold.  ";

void write_seed(const fs::path& directory, const std::string& name, const std::string& bytes) {
  fs::create_directories(directory);
  std::ofstream(directory / name, std::ios::binary | std::ios::trunc) << bytes;
}

BundleSpec small_spec(int files) {
  BundleSpec spec;
  spec.image = std::string(64, '\x7f');
  spec.description = "Sample description";
  spec.licence = PROSE;
  spec.accept_word = "AGREE";
  spec.copyright = "Copyright (c) sample";
  for (int i = 0; i < files; ++i) {
    spec.files.push_back({"F" + std::to_string(i) + ".TXT", std::string(i % 7 + 1, 'x'), 0x5865,
                          0x4A20});
  }
  return spec;
}

void archive_seeds(const fs::path& directory) {
  write_seed(directory, "two-files", build_bundle(small_spec(2)));
  write_seed(directory, "no-files", build_bundle(small_spec(0)));
  write_seed(directory, "full-index", build_bundle(small_spec(MAX_FILES)));
  BundleLayout layout = lay_out_bundle(small_spec(3));
  IndexRecord record = layout.records[FIRST_FILE_ENTRY];
  std::snprintf(record.name, sizeof record.name, "%-12s", "..");
  rewrite_record(layout, FIRST_FILE_ENTRY, record);
  write_seed(directory, "dot-dot-name", layout.bytes);
  write_seed(directory, "nothing-appended", std::string(200, '\x90'));
}

// Inputs as extension_block_fuzz reads them: the index's entry count (its
// high bit: the block's own checksum made right first), then the last bytes
// before the table.
void block_seeds(const fs::path& directory) {
  for (int files : {0, 2, MAX_FILES}) {
    BundleLayout layout = lay_out_bundle(small_spec(files));
    std::string tail = layout.bytes.substr(layout.block_offset - 16,
                                           layout.table_offset - layout.block_offset + 16);
    std::string count(1, static_cast<char>(FIRST_FILE_ENTRY + files));
    write_seed(directory, "block-" + std::to_string(files), count + tail);
    tail[tail.size() / 2] ^= 0x20;
    write_seed(directory, "damaged-" + std::to_string(files), count + tail);
    count[0] = static_cast<char>(count[0] | 0x80);
    write_seed(directory, "resigned-" + std::to_string(files), count + tail);
  }
  BundleSpec plain = small_spec(1);
  plain.extension_block = false;
  BundleLayout layout = lay_out_bundle(plain);
  write_seed(directory, "no-block", std::string(1, 5) + layout.bytes.substr(0, layout.table_offset));
}

// A bundle that a run over it can go through: an image with the stub's
// mark, an A.TXT (which the run finds already there) and a B.BIN.
BundleSpec run_spec(bool word, bool block) {
  BundleSpec spec = small_spec(0);
  spec.image += stub_mark();
  spec.licence = "Terms.";
  if (!word) spec.accept_word.reset();
  if (word) spec.accept_word = "AB";
  spec.files = {{"A.TXT", "new contents", 0x5865, 0x4A20, 0755}, {"B.BIN", std::string(300, 'b')}};
  spec.extension_block = block;
  return spec;
}

// Inputs as run_fuzz reads them: script keys, then the bundle; and as
// tool_fuzz reads them: the command, then the bundle.
void run_and_tool_seeds(const fs::path& run_directory, const fs::path& tool_directory) {
  // ENTER, "A" and "B" typed, ENTER: the word of run_spec(true, ...).
  const std::string typed_word("\x04\x00\x0D\x15\x00", 5);
  for (bool block : {true, false}) {
    std::string tag = block ? "-block" : "-plain";
    write_seed(run_directory, "enter" + tag, std::string(1, '\0') + build_bundle(run_spec(false, block)));
    write_seed(run_directory, "word" + tag, typed_word + build_bundle(run_spec(true, block)));
    for (char command : {0, 1, 2, 3, 4}) {
      write_seed(tool_directory, std::to_string(command) + tag,
                 std::string(1, command) + build_bundle(run_spec(true, block)));
    }
  }
}

// Parameters as flow_text_fuzz reads them: top, rows - 1, left, columns - 1,
// start (two bytes); then the text.
std::string flow_seed(int top, int bottom, int left, int right, const std::string& text) {
  std::string seed{static_cast<char>(top), static_cast<char>(bottom - top),
                   static_cast<char>(left), static_cast<char>(right - left), 0, 0};
  return seed + text;
}

void flow_seeds(const fs::path& directory) {
  const std::vector<std::string> texts = {
      "Hello world this is a test of the flow.", "abcdefghijklmnopqrstuvwxyz",
      "one two\r\n\r\nthree four", "abcdefghi\n\nnext", "first^second^^third",
      "   indented text", "ab\rcd ef", "aaa^ bbb", "a^\r\n\r\nb", PROSE};
  for (size_t i = 0; i < texts.size(); ++i) {
    write_seed(directory, "wide-" + std::to_string(i), flow_seed(0, 5, 0, 9, texts[i]));
    write_seed(directory, "page-" + std::to_string(i), flow_seed(7, 19, 6, 73, texts[i]));
    write_seed(directory, "one-row-" + std::to_string(i), flow_seed(0, 0, 0, 6, texts[i]));
  }
  // Edges of 80h and up lie anywhere about the page: inverted, empty and
  // off-page boxes.
  const std::vector<std::string> boxes = {"\x90\x85\x90\x85", "\x85\x90\x85\x90",
                                          "\x80\xFF\x80\xFF", "\xC0\xC0\xC0\xC0",
                                          "\xAA\xAB\xAA\xAB", "\x00\x80\x05\x80"};
  for (size_t i = 0; i < boxes.size(); ++i) {
    write_seed(directory, "odd-box-" + std::to_string(i),
               boxes[i] + std::string(2, '\0') + texts[i % texts.size()]);
  }
}

void licence_seeds(const fs::path& directory) {
  const std::vector<std::string> entries = {
      std::string("@AGREE@\r\n") + PROSE, PROSE, "@@\r\n\r\nText", "@",
      "@" + std::string(50, 'W') + "@\r\nText", "@WORD", "@it's@\r\n''", ""};
  for (size_t i = 0; i < entries.size(); ++i) {
    write_seed(directory, "licence-" + std::to_string(i), entries[i]);
  }
}

void terminal_seeds(const fs::path& directory) {
  const std::vector<std::string> keys = {
      "\x1bOR\x1b[13~\x1b[[C\x1b[1;2R", "\x1b[5~\x1b[6;5~\x1bOM", "\x1b\x1b[6~x\x1b", "AGREE\r\x7f\xc3\xa9",
      "\x1b[27;5;13~\x1b[?1;2c\x1b[200~", "%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m\x1b[%i%p1%d;%p2%dH$<5>"};
  for (size_t i = 0; i < keys.size(); ++i) write_seed(directory, "keys-" + std::to_string(i), keys[i]);
  for (const char* entry : {"/lib/terminfo/x/xterm-256color", "/usr/share/terminfo/x/xterm-256color",
                            "/lib/terminfo/l/linux", "/lib/terminfo/v/vt100"}) {
    std::ifstream in(entry, std::ios::binary);
    if (!in) continue;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_seed(directory, fs::path(entry).filename().string(), bytes);
  }
  write_seed(directory, "empty", "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bundlet_fuzz_seeds DIR\n");
    return 2;
  }
  fs::path root = argv[1];
  archive_seeds(root / "archive_fuzz");
  flow_seeds(root / "flow_text_fuzz");
  licence_seeds(root / "licence_texts_fuzz");
  terminal_seeds(root / "terminal_fuzz");
  block_seeds(root / "extension_block_fuzz");
  run_and_tool_seeds(root / "run_fuzz", root / "tool_fuzz");
  // The word "AB", typed with edits and keys of every kind, then ENTER.
  write_seed(root / "key_field_fuzz", "typed", std::string("\x02\x00\x01", 3) +
                                                 "xA\x7f\x1b[DB\x1b[3~\x1b[Cb\r\x1bOP\x1b[6~ab\r");
  write_seed(root / "cp437_fuzz", "prose", PROSE);
  write_seed(root / "cp437_fuzz", "glyphs", "\xE2\x95\x94\xE2\x95\x90 caf\xC3\xA9 \xE2\x98\xBA \xC2\xA0");
  write_seed(root / "cp437_fuzz", "bytes", std::string("\0\x01\x1B\x7F\x80\xFF\r\n\t", 9));
  return 0;
}
