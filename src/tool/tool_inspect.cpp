// bundlet list and bundlet verify: the bundle read through the same index
// reader and entry loader as the run uses.
#include <algorithm>
#include <cstdio>

#include "archive/archive.h"
#include "archive/entry_checksum.h"
#include "archive/stub_mark.h"
#include "platform/dos_time.h"
#include "text/cp437.h"
#include "text/text_helpers.h"
#include "driver/bundle_inspect.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// The bytes at the start of a file searched for the stub's mark: the
// stub's whole image.
constexpr uint32_t STUB_SEARCH_BYTES = 4 << 20;

// Whether the file `path` begins as a bundlet-sfx does, its mark within
// the image: a bundle whose end is missing.
bool begins_as_stub(FileLayer& files, const std::string& path) {
  // Reads at most STUB_SEARCH_BYTES from the start and asks carries_stub_mark about them; a file
  // that cannot be opened, measured or read gives an empty head and so does not count as beginning
  // as a stub.
  FileHandle handle = files.open_file(path.c_str(), 0);
  if (!handle) return false;
  int64_t size = 0;
  int measured = files.seek_file(handle, 0, SEEK_FROM_END, &size) &&
                 files.seek_file(handle, 0, SEEK_FROM_START);
  // Examples: a 10,000,000-byte file has its first 4,194,304 bytes (4 << 20) read; a 300,000-byte
  // file is read whole.
  uint32_t count = measured ? static_cast<uint32_t>(std::min<int64_t>(size, STUB_SEARCH_BYTES)) : 0;
  std::string head(count, '\0');
  uint32_t got = 0;
  int read = files.read_file(handle, count, head.data(), &got);
  files.close_file(handle);
  // Keeps only the bytes actually read, so a short read leaves no trailing zeros in the search.
  head.resize(read ? got : 0);
  return carries_stub_mark(head);
}

constexpr const char* INCOMPLETE = " is incomplete: get a new copy";

// Why read_index refused the bundle, in the publisher's words.
std::string refusal(OpenBundle& bundle, const std::string& path) {
  const Archive& archive = bundle.archive;
  // Only the cases below get their own wording; any other value of archive.fault repeats the
  // reader's report message.
  switch (archive.fault) {
    case INDEX_NO_TRAILER:
      // Without a trailer, a file carrying the stub's mark is called a bundle cut short, and
      // anything else is called not a bundle.
      if (begins_as_stub(archive.files, path)) {
        return path + INCOMPLETE + " (the archive at its end is missing)";
      }
      return path + " is not a bundle (no archive at its end)";
    case INDEX_TOO_FEW_ENTRIES:
      return path + ": " + "the index has " + std::to_string(archive.index.entry_count) +
             " entries; a bundle needs at least four (image, description, licence, copyright)";
    case INDEX_ENTRY_OUTSIDE: {
      const IndexRecord& record = archive.index.records[archive.fault_entry];
      // The end is summed in 64 bits, so offset plus size cannot wrap when printed beside the
      // file's size.
      return path + INCOMPLETE + " (" + entry_words(archive, archive.fault_entry) +
             " ends at byte " + std::to_string(uint64_t{record.offset} + record.size) +
             ", the file has " + std::to_string(archive.file_size) + ")";
    }
    case INDEX_UNSAFE_NAME:
      return path + ": " + entry_words(archive, archive.fault_entry) +
             " has an unsafe file name: it would be written outside the current directory";
    case INDEX_CONTROL_NAME:
      return path + ": " + entry_words(archive, archive.fault_entry) +
             " has a control character in its file name";
    case INDEX_DAMAGED_BLOCK:
      return path + ": " + "the extension block before the index table is damaged: " +
             block_damage(archive.block_fault);
    default:
      return path + ": " + bundle.report.message;
  }
}

}  // namespace

int open_bundle(OpenBundle& bundle, const std::string& path, WholeFiles& whole,
                std::ostream& err) {
  // Returns 1 once the index reads; otherwise prints one "bundlet: ..." line on err and returns 0,
  // the path check coming first so a missing or non-regular path never reaches read_index.
  if (!is_regular_input(whole, path, err)) return 0;
  if (read_index(bundle.archive, path.c_str(), path.c_str())) return 1;
  err << "bundlet: " << refusal(bundle, path) << "\n";
  return 0;
}

// Prints nothing on success; on failure one line with read_facts' own problem, such as "PATH: not
// a regular file" for a named pipe.
bool is_regular_input(WholeFiles& whole, const std::string& path, std::ostream& err) {
  FileFacts facts;
  std::string problem;
  // The system's own words for a missing or unreadable file.
  if (whole.read_facts(path, facts, problem)) return true;
  err << "bundlet: " << problem << "\n";
  return false;
}

namespace {

// A JSON string of UTF-8 `text`.
std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// A publisher's or product's name, or null when the bundle gives none.
std::string json_name(const char* name) {
  // The stored name is code page 437 and is converted before quoting; an empty one becomes JSON
  // null.
  return *name == '\0' ? "null" : json_string(cp437_to_utf8(name));
}

// ISO 8601 of a DOS date and time, which know no zone: the packer's local
// time. null without a date.
std::string json_date(uint16_t date, uint16_t time) {
  // date_and_time gives "-" for no date; otherwise its character at index 10, between the date and
  // the time, becomes the T of ISO 8601.
  std::string shown = date_and_time(date, time);
  if (shown == "-") return "null";
  shown[10] = 'T';
  return json_string(shown);
}

// What list and verify tell of a bundle beyond its index.
struct Listing {
  // has_word tells a bundle with no acceptance word, printed as null, from one that carries a
  // word.
  bool has_word = false;
  std::string word;  // code page 437
  // verify: per entry 1 damaged, 0 sound; empty when not checked.
  std::vector<int> damaged;
  std::string problem;  // verify: why the bundle would not run
};

// The bundle as one JSON document; `verified` adds verify's verdict.
void write_json(std::ostream& out, const std::string& path, const Archive& archive,
                const Listing& listing, bool verified) {
  const ExtensionBlock& block = archive.block;
  out << "{\n  \"bundle\": " << json_string(path) << ",\n";
  // ok is true only with no problem and no entry marked damaged; entries never checked do not
  // count against it.
  if (verified) {
    bool damaged = std::count(listing.damaged.begin(), listing.damaged.end(), 1) > 0;
    out << "  \"ok\": " << (listing.problem.empty() && !damaged ? "true" : "false") << ",\n"
        << "  \"problem\": " << (listing.problem.empty() ? "null" : json_string(listing.problem))
        << ",\n";
  }
  out << "  \"extension_block\": " << (block.present ? "true" : "false") << ",\n"
      << "  \"accept_word\": "
      << (listing.has_word ? json_string(cp437_to_utf8(listing.word)) : "null") << ",\n"
      << "  \"publisher\": " << json_name(block.publisher) << ",\n"
      << "  \"product\": " << json_name(block.product) << ",\n"
      << "  \"entries\": [";
  for (int i = 0; i < archive.index.entry_count; ++i) {
    const IndexRecord& record = archive.index.records[i];
    // Both stay null without an extension block; the buffers fit a quoted 16-digit hex checksum
    // (19 bytes with the terminator) and a quoted 4-digit octal mode.
    char checksum[24] = "null";
    char mode[12] = "null";
    if (block.present) {
      std::snprintf(checksum, sizeof checksum, "\"%016llx\"",
                    static_cast<unsigned long long>(block.entries[i].checksum));
      // Only entries from FIRST_FILE_ENTRY on carry a mode; earlier ones print null.
      if (i >= FIRST_FILE_ENTRY) std::snprintf(mode, sizeof mode, "\"%04o\"", block.entries[i].mode);
    }
    out << (i == 0 ? "\n" : ",\n") << "    {\"entry\": " << i << ", \"name\": "
        << json_string(cp437_to_utf8(trimmed_name(record.name))) << ", \"role\": \"" << role_of(i)
        << "\", \"size\": " << record.size << ", \"offset\": " << record.offset
        << ", \"modified\": " << json_date(record.date, record.time) << ", \"mode\": " << mode
        << ", \"checksum\": " << checksum;
    if (verified) {
      // damaged holds one value per checked entry, so when verify skipped the checks every entry
      // shows null.
      bool checked = static_cast<size_t>(i) < listing.damaged.size();
      out << ", \"damaged\": " << (checked ? (listing.damaged[i] ? "true" : "false") : "null");
    }
    out << "}";
  }
  out << "\n  ]\n}\n";
}

// The rows of list: `wide` adds each entry's offset and checksum.
void write_rows(std::ostream& out, const Archive& archive, const Listing& listing, bool wide) {
  // Both streams of StreamOutput are out, so everything list_rows writes goes to standard output.
  StreamOutput lines(out, out);
  list_rows(archive, listing.has_word, listing.word, wide, lines);
}


}  // namespace

int list_command(const std::string& path, const CommandLine& line, ToolFiles io,
                 std::ostream& out, std::ostream& err) {
  OpenBundle bundle(io.files);
  if (!open_bundle(bundle, path, io.whole, err)) return EXIT_REFUSED;
  Listing listing;
  // A failure to read the acceptance word refuses the listing with the reader's message.
  if (!read_accept_word(bundle.archive, listing.has_word, listing.word)) {
    err << "bundlet: " << path << ": " << bundle.report.message << "\n";
    return EXIT_REFUSED;
  }
  // --json is tested first, so with both options --long has no effect.
  if (line.options.count("--json")) {
    write_json(out, path, bundle.archive, listing, false);
  } else {
    write_rows(out, bundle.archive, listing, line.options.count("--long") != 0);
  }
  return EXIT_DONE;
}

int verify_command(const std::string& path, const CommandLine& line, ToolFiles io,
                   std::ostream& out, std::ostream& err) {
  bool json = line.options.count("--json") != 0;
  OpenBundle bundle(io.files);
  if (!open_bundle(bundle, path, io.whole, err)) return EXIT_REFUSED;
  Archive& archive = bundle.archive;
  Listing listing;
  // run_refusal is empty when nothing stops the bundle from running; checksums are only compared
  // when it is empty and the extension block that holds them is present.
  listing.problem = run_refusal(bundle.archive, bundle.report);
  if (listing.problem.empty() && archive.block.present) {
    for (int entry = 0; entry < archive.index.entry_count; ++entry) {
      bool same = false;
      // entry_matches returns false when an entry cannot be read at all, which refuses the whole
      // verify instead of marking that one entry.
      if (!entry_matches(archive, entry, same)) {
        err << "bundlet: " << path << ": " << bundle.report.message << "\n";
        return EXIT_REFUSED;
      }
      listing.damaged.push_back(same ? 0 : 1);
    }
  }
  bool damaged = std::count(listing.damaged.begin(), listing.damaged.end(), 1) > 0;
  bool sound = listing.problem.empty() && !damaged;
  if (json) {
    // The acceptance word is only needed for the JSON document.
    if (!read_accept_word(archive, listing.has_word, listing.word)) {
      err << "bundlet: " << path << ": " << bundle.report.message << "\n";
      return EXIT_REFUSED;
    }
    write_json(out, path, archive, listing, true);
    // The document is printed even for an unsound bundle; only the exit status tells it apart.
    return sound ? EXIT_DONE : EXIT_REFUSED;
  }
  // A blocking problem is reported alone, since no entry was checked.
  if (!listing.problem.empty()) {
    err << "bundlet: " << path << ": " << listing.problem << "\n";
    return EXIT_REFUSED;
  }
  for (size_t entry = 0; entry < listing.damaged.size(); ++entry) {
    if (!listing.damaged[entry]) continue;
    err << "bundlet: " << path << ": " << entry_words(archive, static_cast<int>(entry))
        << " is damaged: its bytes differ from those packed\n";
  }
  if (damaged) return EXIT_REFUSED;
  // Without an extension block nothing was compared, so the success line says so.
  if (!archive.block.present) {
    out << "ok, but the bundle has no extension block: its entries cannot be checked\n";
  } else {
    out << "ok\n";
  }
  return EXIT_DONE;
}

}  // namespace bundlet
