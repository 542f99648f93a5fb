// Building bundles: the program image with the archive appended. The one
// writer of the format, used by the publisher's tool and by tests to make
// fixtures (sound ones through build_bundle, damaged ones by changing a
// BundleLayout). The byte format is described in archive/FORMAT.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/extension_block.h"

namespace bundlet {

// One file to deliver: the name it is created under, its bytes, the DOS
// date and time it gets (0 and 0: the time it is written), and its
// permission bits (only MODE_BITS are stored).
struct BundleFile {
  std::string name;
  std::string bytes;
  uint16_t date = 0;
  uint16_t time = 0;
  uint16_t mode = 0644;
  // Set for a file not held in memory: `bytes` stays empty, and the
  // source_size bytes at this path are read while the bundle is written.
  std::string source{};
  uint64_t source_size = 0;
};

// The number of bytes the entry of `file` holds.
uint64_t entry_size(const BundleFile& file);

// A plain description of a bundle. Texts are code page 437 bytes.
struct BundleSpec {
  std::string image;                       // the program image, entry 0
  std::string description;                 // entry 1
  std::string licence;                     // entry 2, behind the header if any
  std::string copyright;                   // entry 3
  std::optional<std::string> accept_word;  // set: "@WORD@\r\n" heads the licence
  std::vector<BundleFile> files;           // entries 4 and up, in this order
  bool extension_block = true;             // false: a bundle as readers of the index alone write it
  BundleNames names;                       // code page 437; kept in the extension block
};

// The licence entry as stored: the acceptance-word header, then the licence.
std::string licence_entry(const BundleSpec& spec);

// Why `spec` cannot be carried by the format, as one line; empty when it can.
std::string check_bundle(const BundleSpec& spec);

// Why `files` files are too many, as one line; empty when they fit.
std::string check_file_count(size_t files);

// Why a file name cannot be carried, as one line; empty when it can.
std::string check_file_name(const std::string& name);

// Why a file of `size` bytes cannot be carried, as one line; empty when it can.
std::string check_file_size(const std::string& name, uint64_t size);

// A record whose name is blank-padded to 12 bytes with NUL at 12; a longer
// name is cut to 12 bytes.
IndexRecord make_record(const std::string& name, uint32_t size, uint32_t offset,
                        uint16_t date = 0, uint16_t time = 0);

// The trailer record "FIT002" pointing at the first record of the table.
IndexRecord trailer_record(uint32_t table_offset);

// Appends the encoded `records` and, behind them, a trailer that points at
// the first of them.
void append_index(std::string& bytes, const std::vector<IndexRecord>& records);

// A bundle laid out: its bytes and the records that describe them.
struct BundleLayout {
  std::string bytes;                 // the whole bundle file
  std::vector<IndexRecord> records;  // one per entry, in entry order; no trailer
  uint64_t block_offset = 0;         // position of the extension block; table_offset without one
  uint64_t table_offset = 0;         // position of the first index record
};

// Lays `spec` out without checking it (check_bundle does): image, entries in
// entry order with nothing between them, the extension block, then the index
// table and trailer.
BundleLayout lay_out_bundle(const BundleSpec& spec);

// Takes a bundle's bytes in order, as stream_bundle produces them.
class BundleSink {
 public:
  virtual ~BundleSink() = default;
  // Appends `size` bytes. 1, or 0 to stop the writing.
  virtual int append(const char* bytes, size_t size) = 0;
};

// Writes the bundle of `spec`, laid out as lay_out_bundle does, into `sink`
// a piece at a time: a file kept at a source is read through `sources` a
// chunk at a time, never held whole (null: every file is held in memory). 1 when done; 0 when the sink failed,
// or with `problem` set when a source could not be read or no longer holds
// the size recorded for it.
int stream_bundle(const BundleSpec& spec, FileLayer* sources, BundleSink& sink,
                  std::string& problem);

// The bytes of the bundle of `spec`: lay_out_bundle(spec).bytes.
std::string build_bundle(const BundleSpec& spec);

// Byte position of record `entry` in layout.bytes; records.size() is the
// trailer.
uint64_t record_position(const BundleLayout& layout, int entry);

// Replaces record `entry` (records.size(): the trailer) in both
// layout.records and layout.bytes; for making damaged bundles.
void rewrite_record(BundleLayout& layout, int entry, const IndexRecord& record);

}  // namespace bundlet
