/*
 * Checks that a BundleSpec fits the format, then writes its bytes. check_bundle and its helpers
 * return the first problem as one line, or an empty string. stream_bundle feeds a BundleSink, in
 * this order: the image, the three texts, each file (held in memory or read from a source a chunk
 * at a time), the optional extension block, and the index table with its trailer. entry_records
 * and block_size derive every offset from the spec alone. The records therefore match the written
 * bytes only while each source delivers exactly its recorded size, which stream_source enforces.
 */
#include "archive/bundle_writer.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "archive/entry_checksum.h"
#include "text/text_helpers.h"

namespace bundlet {
namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The first failed check is returned. Without an acceptance word every check is skipped, so a
// licence beginning with "@" is refused only when a word would put a second header in front of it.
std::string check_accept_word(const BundleSpec& spec) {
  if (!spec.accept_word) return "";
  const std::string& word = *spec.accept_word;
  if (word.size() > static_cast<size_t>(MAX_ACCEPT_WORD)) {
    return "acceptance word is " + std::to_string(word.size()) + " bytes; at most " +
           std::to_string(MAX_ACCEPT_WORD) + " fit";
  }
  if (word.find('@') != std::string::npos) return "acceptance word contains \"@\"";
  for (char c : word) {
    // Nothing but printable characters can be typed into the field.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "acceptance word contains a control character";
    }
  }
  if (!spec.licence.empty() && spec.licence[0] == '@') {
    return "licence text begins with its own \"@\" header, and an acceptance word was given too";
  }
  return "";
}

// The count is checked before any name. For each file the name comes before the size. Duplicates
// are found by exact byte comparison, so names that differ only in case both pass.
std::string check_files(const std::vector<BundleFile>& files) {
  std::string problem = check_file_count(files.size());
  if (!problem.empty()) return problem;
  std::set<std::string> seen;
  for (const BundleFile& file : files) {
    problem = check_file_name(file.name);
    if (problem.empty()) problem = check_file_size(file.name, entry_size(file));
    if (!problem.empty()) return problem;
    if (!seen.insert(file.name).second) return "file name " + quoted(file.name) + " is given twice";
  }
  return "";
}

// Bytes of the extension block of `spec`; 0 without one.
uint64_t block_size(const BundleSpec& spec) {
  if (!spec.extension_block) return 0;
  // Each name that is set costs a two-byte prefix plus its bytes. With no names and two files, the
  // 24-byte footer and 12-byte records the tests expect give 24 + 12 × (4 + 2) = 96 bytes.
  uint64_t named = 0;
  for (const std::string* name : {&spec.names.publisher, &spec.names.product}) {
    if (!name->empty()) named += 2 + name->size();
  }
  return named + BLOCK_FOOTER_SIZE +
         uint64_t{BLOCK_RECORD_SIZE} * (FIRST_FILE_ENTRY + spec.files.size());
}

// The records of the entries of `spec`, laid out one behind the other from
// offset 0; `table_offset` is where the index table follows them and the
// extension block.
std::vector<IndexRecord> entry_records(const BundleSpec& spec, uint64_t& table_offset) {
  std::vector<IndexRecord> records;
  uint64_t offset = 0;
  auto add_entry = [&](const std::string& name, uint64_t size, uint16_t date, uint16_t time) {
    records.push_back(make_record(name, static_cast<uint32_t>(size),
                                  static_cast<uint32_t>(offset), date, time));
    offset += size;
  };
  add_entry(IMAGE_ENTRY_NAME, spec.image.size(), 0, 0);
  // The index behind the entries is the byte every text entry is read with.
  add_entry(DESCRIPTION_ENTRY_NAME, spec.description.size(), 0, 0);
  add_entry(LICENCE_ENTRY_NAME, licence_entry(spec).size(), 0, 0);
  add_entry(COPYRIGHT_ENTRY_NAME, spec.copyright.size(), 0, 0);
  for (const BundleFile& file : spec.files) {
    add_entry(file.name, entry_size(file), file.date, file.time);
  }
  // The block sits between the last entry and the table, so the table starts block_size bytes
  // after the entries end.
  table_offset = offset + block_size(spec);
  return records;
}

// The encoded `records` and a trailer pointing at `table_offset`.
std::string index_bytes(const std::vector<IndexRecord>& records, uint32_t table_offset) {
  std::string bytes;
  uint8_t encoded[INDEX_RECORD_SIZE];
  for (const IndexRecord& record : records) {
    encode_record(record, encoded);
    bytes.append(reinterpret_cast<const char*>(encoded), INDEX_RECORD_SIZE);
  }
  encode_record(trailer_record(table_offset), encoded);
  bytes.append(reinterpret_cast<const char*>(encoded), INDEX_RECORD_SIZE);
  return bytes;
}

// Copies the source_size bytes of `file.source` into `sink`, a chunk at a
// time, adding them to `checksum`; a source that ends early or holds more
// fails with `problem`.
int stream_source(const BundleFile& file, FileLayer* sources, BundleSink& sink,
                  EntryChecksum& checksum, std::string& problem) {
  // A source of 3 MiB plus 3 bytes is read as three full chunks, then a read asking for 4 bytes
  // that gets 3, then a read asking for 1 that must get nothing.
  constexpr uint32_t CHUNK = 1 << 20;
  // What failed, with the system's reason where the layer tells it.
  auto failed = [&](const char* what) {
    int error = sources ? sources->last_error() : 0;
    return file.source + ": " + (error != 0 ? std::strerror(error) : what);
  };
  // A null layer is treated like a file that cannot be opened, so sources is never dereferenced
  // when it is null; handle 0 means failure.
  FileHandle handle = sources ? sources->open_file(file.source.c_str(), 0) : 0;
  if (handle == 0) {
    problem = failed("could not be opened");
    return 0;
  }
  std::vector<char> chunk(CHUNK);
  uint64_t left = file.source_size;
  int done = 1;
  for (;;) {
    // One byte more than is left tells a source that grew.
    uint32_t want = static_cast<uint32_t>(left < CHUNK ? left + 1 : CHUNK);
    uint32_t got = 0;
    if (!sources->read_file(handle, want, chunk.data(), &got)) {
      problem = failed("could not be read");
      done = 0;
    } else if (got > left || (got == 0 && left > 0)) {
      // More bytes than remained means the source grew; no bytes while some remain means it
      // shrank. Either way the sink has already taken a partial entry.
      problem = file.source + ": changed while it was being packed";
      done = 0;
    } else if (got > 0) {
      left -= got;
      checksum.add(chunk.data(), got);
      done = sink.append(chunk.data(), got);
    }
    // An empty read with nothing left is the normal end, with done still 1.
    if (!done || got == 0) break;
  }
  // Reached on every path after a successful open, whether the copy finished, the source changed
  // or the sink refused.
  sources->close_file(handle);
  return done;
}

}  // namespace

uint64_t entry_size(const BundleFile& file) {
  return file.source.empty() ? file.bytes.size() : file.source_size;
}

std::string licence_entry(const BundleSpec& spec) {
  if (!spec.accept_word) return spec.licence;
  // For the word "AGREE" the header is nine bytes. An empty word still gives the four-byte header
  // "@@\r\n".
  return "@" + *spec.accept_word + "@\r\n" + spec.licence;
}

std::string check_file_count(size_t files) {
  if (files <= static_cast<size_t>(MAX_FILES)) return "";
  return "too many files: " + std::to_string(files) + "; at most " + std::to_string(MAX_FILES) +
         " fit";
}

std::string check_file_name(const std::string& name) {
  if (name.empty()) return "a file name is empty";
  // NUL gets its own message before the printable check, which would also catch it. Other bad
  // names are shown through escaped, so a byte appears as \xNN.
  if (name.find('\0') != std::string::npos) return "a file name contains a NUL byte";
  std::string shown = quoted(escaped(name));
  for (char c : name) {
    // Other bytes would show differently, or drive the terminal, wherever
    // the name is listed.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      return "file name " + shown + " holds a character outside printable ASCII";
    }
  }
  if (name.size() > static_cast<size_t>(MAX_NAME_LENGTH)) {
    return "file name " + shown + " is longer than " + std::to_string(MAX_NAME_LENGTH) + " bytes";
  }
  if (name == "." || name == "..") return "file name " + shown + " is not a file name";
  if (name.find('/') != std::string::npos) return "file name " + shown + " contains \"/\"";
  // A trailing blank could not be told apart from the padding a record name gets.
  if (name.back() == ' ') return "file name " + shown + " ends with a blank";
  // Only the first three bytes are compared, ignoring case: "fIt.dat" is refused, while "fi"
  // passes.
  if (compare_no_case(name.c_str(), "fit", 3) == 0) {
    return "file name " + shown + " begins with \"fit\", which would end the index";
  }
  return "";
}

std::string check_file_size(const std::string& name, uint64_t size) {
  if (size <= MAX_ENTRY_SIZE) return "";
  return "file " + quoted(name) + " is 4 GiB or larger";
}

std::string check_bundle(const BundleSpec& spec) {
  std::string problem = check_files(spec.files);
  if (problem.empty()) problem = check_accept_word(spec);
  if (!problem.empty()) return problem;
  for (const auto& [what, name] : {std::pair{"publisher", &spec.names.publisher},
                                   std::pair{"product", &spec.names.product}}) {
    if (!name->empty() && !storable_name(*name)) {
      return std::string(what) + " name must be 1 to " + std::to_string(MAX_BUNDLE_NAME) +
             " printable characters";
    }
    if (!name->empty() && !spec.extension_block) {
      return std::string(what) + " name needs the extension block";
    }
  }
  // Texts are read whole, with one byte more, as one block.
  for (const auto& [what, text] : {std::pair{"description", &spec.description},
                                   std::pair{"copyright", &spec.copyright}}) {
    // A text of MAX_ENTRY_READ bytes is already refused, leaving room for the extra byte; 65535 is
    // refused and 65534 fits.
    if (text->size() >= MAX_ENTRY_READ) {
      return std::string(what) + " text is " + std::to_string(text->size()) + " bytes; at most " +
             std::to_string(MAX_ENTRY_READ - 1) + " fit";
    }
  }
  // The size includes the header. A 7492-byte licence with the word "AGREE" makes 7501 bytes,
  // reported as 1 byte too many against 7500.
  uint64_t licence_size = licence_entry(spec).size();
  if (licence_size > LICENCE_SIZE_LIMIT) {
    return "licence entry is " + std::to_string(licence_size) +
           " bytes (acceptance-word header included), " +
           std::to_string(licence_size - LICENCE_SIZE_LIMIT) +
           (licence_size - LICENCE_SIZE_LIMIT == 1 ? " byte" : " bytes") +
           " too many; at most " + std::to_string(LICENCE_SIZE_LIMIT) + " fit";
  }
  // Every offset, the table's included, is a 32-bit number.
  uint64_t table_offset = spec.image.size() + spec.description.size() + licence_size +
                          spec.copyright.size();
  for (const BundleFile& file : spec.files) table_offset += entry_size(file);
  table_offset += block_size(spec);
  // This sum equals the table offset that entry_records computes, which the trailer stores in 32
  // bits.
  if (table_offset > MAX_ENTRY_SIZE) return "the bundle would be larger than 4 GiB";
  return "";
}

IndexRecord make_record(const std::string& name, uint32_t size, uint32_t offset,
                        uint16_t date, uint16_t time) {
  IndexRecord record;
  // Blanks fill the 12 name bytes first, so a short name ends padded and a longer one is cut:
  // "TOOLONGNAME.TXT" becomes "TOOLONGNAME.".
  std::memset(record.name, ' ', MAX_NAME_LENGTH);
  std::memcpy(record.name, name.data(), std::min(name.size(), size_t{MAX_NAME_LENGTH}));
  record.name[MAX_NAME_LENGTH] = '\0';
  record.size = size;
  record.offset = offset;
  record.date = date;
  record.time = time;
  return record;
}

IndexRecord trailer_record(uint32_t table_offset) {
  return make_record(TRAILER_NAME, 0, table_offset);
}

void append_index(std::string& bytes, const std::vector<IndexRecord>& records) {
  // The trailer's offset is the length of bytes before the append, which is where the first record
  // lands.
  bytes += index_bytes(records, static_cast<uint32_t>(bytes.size()));
}

int stream_bundle(const BundleSpec& spec, FileLayer* sources, BundleSink& sink,
                  std::string& problem) {
  const std::string licence = licence_entry(spec);
  std::vector<EntryFacts> facts;
  for (const std::string* text : {&spec.image, &spec.description, &licence, &spec.copyright}) {
    facts.push_back({entry_checksum(text->data(), text->size()), 0});
    if (!sink.append(text->data(), text->size())) return 0;
  }
  for (const BundleFile& file : spec.files) {
    EntryChecksum checksum;
    int done = 1;
    if (file.source.empty()) {
      checksum.add(file.bytes.data(), file.bytes.size());
      done = sink.append(file.bytes.data(), file.bytes.size());
    } else {
      done = stream_source(file, sources, sink, checksum, problem);
    }
    if (!done) return 0;
    facts.push_back({checksum.value(), file.mode});
  }
  if (spec.extension_block) {
    std::string block = encode_block(facts, spec.names);
    if (!sink.append(block.data(), block.size())) return 0;
  }
  uint64_t table_offset = 0;
  // Records come from the spec, not from what was written; they agree because stream_source
  // refuses a source whose length differs from source_size. A sink failure returns 0 without
  // setting problem.
  std::vector<IndexRecord> records = entry_records(spec, table_offset);
  std::string index = index_bytes(records, static_cast<uint32_t>(table_offset));
  return sink.append(index.data(), index.size());
}

BundleLayout lay_out_bundle(const BundleSpec& spec) {
  struct LayoutSink : BundleSink {
    int append(const char* bytes, size_t size) override {
      layout.bytes.append(bytes, size);
      return 1;
    }
    BundleLayout layout;
  } sink;
  sink.layout.records = entry_records(spec, sink.layout.table_offset);
  // The records and table offset are derived before streaming; the block's position follows as
  // table_offset minus block_size.
  sink.layout.block_offset = sink.layout.table_offset - block_size(spec);
  std::string ignored;
  // With null sources only held bytes are written; LayoutSink never fails, and any problem is
  // dropped.
  stream_bundle(spec, nullptr, sink, ignored);
  return std::move(sink.layout);
}

std::string build_bundle(const BundleSpec& spec) { return lay_out_bundle(spec).bytes; }

// Each record is INDEX_RECORD_SIZE (25) bytes after the one before it, so entry records.size()
// falls on the trailer, the last 25 bytes.
uint64_t record_position(const BundleLayout& layout, int entry) {
  return layout.table_offset + uint64_t{INDEX_RECORD_SIZE} * static_cast<uint64_t>(entry);
}

void rewrite_record(BundleLayout& layout, int entry, const IndexRecord& record) {
  // The trailer has no slot in records, so for entry records.size() only the bytes change.
  if (entry < static_cast<int>(layout.records.size())) layout.records[entry] = record;
  uint8_t encoded[INDEX_RECORD_SIZE];
  encode_record(record, encoded);
  layout.bytes.replace(record_position(layout, entry), INDEX_RECORD_SIZE,
                       reinterpret_cast<const char*>(encoded), INDEX_RECORD_SIZE);
}

}  // namespace bundlet
