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
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

std::string entry_words(const Archive& archive, int entry) {
  return "entry " + std::to_string(entry) + " (\"" +
         escaped(trimmed_name(archive.index.records[entry].name)) + "\")";
}

std::string block_damage(BlockFault fault) {
  switch (fault) {
    case BLOCK_BAD_LENGTH: return "its length, record size and entry count do not agree";
    case BLOCK_BAD_CHECKSUM: return "its own checksum differs";
    case BLOCK_BAD_COUNT: return "it describes another number of entries than the index has";
    default: return "it cannot be read";
  }
}

// The bytes at the start of a file searched for the stub's mark: the
// stub's whole image.
constexpr uint32_t STUB_SEARCH_BYTES = 4 << 20;

// Whether the file `path` begins as a bundlet-sfx does, its mark within
// the image: a bundle whose end is missing.
bool begins_as_stub(FileLayer& files, const std::string& path) {
  FileHandle handle = files.open_file(path.c_str(), 0);
  if (!handle) return false;
  std::string head(STUB_SEARCH_BYTES, '\0');
  uint32_t got = 0;
  int read = files.read_file(handle, STUB_SEARCH_BYTES, head.data(), &got);
  files.close_file(handle);
  head.resize(read ? got : 0);
  return carries_stub_mark(head);
}

constexpr const char* INCOMPLETE = " is incomplete: get a new copy";

// Why read_index refused the bundle, in the publisher's words.
std::string refusal(OpenBundle& bundle, const std::string& path) {
  const Archive& archive = bundle.archive;
  switch (archive.fault) {
    case INDEX_NO_TRAILER:
      if (begins_as_stub(archive.files, path)) {
        return path + INCOMPLETE + " (the archive at its end is missing)";
      }
      return path + " is not a bundle (no archive at its end)";
    case INDEX_TOO_FEW_ENTRIES:
      return path + ": " + "the index has " + std::to_string(archive.index.entry_count) +
             " entries; a bundle needs at least four (image, description, licence, copyright)";
    case INDEX_ENTRY_OUTSIDE: {
      const IndexRecord& record = archive.index.records[archive.fault_entry];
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

std::string date_and_time(uint16_t date, uint16_t time) {
  if (date == 0) return "-";
  DosMoment moment = unpack_dos_time(date, time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", moment.year, moment.month,
                moment.day, moment.hour, moment.minute, moment.second);
  return text;
}

const char* role_of(int entry) {
  switch (entry) {
    case ENTRY_IMAGE: return "image";
    case ENTRY_DESCRIPTION: return "description";
    case ENTRY_LICENCE: return "licence";
    case ENTRY_COPYRIGHT: return "copyright";
    default: return "file";
  }
}

}  // namespace

int open_bundle(OpenBundle& bundle, const std::string& path, WholeFiles& whole,
                std::ostream& err) {
  if (!is_regular_input(whole, path, err)) return 0;
  if (read_index(bundle.archive, path.c_str(), path.c_str())) return 1;
  err << "bundlet: " << refusal(bundle, path) << "\n";
  return 0;
}

// The acceptance word of the licence header, cut as the run cuts it. 0
// after a failed read.
int read_accept_word(Archive& archive, bool& has_word, std::string& word) {
  // "@", the longest word and the byte that ends it.
  uint32_t count =
      std::min<uint32_t>(archive.index.records[ENTRY_LICENCE].size, MAX_ACCEPT_WORD + 2);
  Block head;
  if (!load_entry(archive, ENTRY_LICENCE, 0, count, head)) return 0;
  LicenceHeader header = split_licence_header(reinterpret_cast<const char*>(head.get()), count);
  has_word = header.present;
  word = header.accept_word;
  return 1;
}

bool is_regular_input(WholeFiles& whole, const std::string& path, std::ostream& err) {
  FileFacts facts;
  std::string problem;
  // The system's own words for a missing or unreadable file.
  if (whole.read_facts(path, facts, problem)) return true;
  err << "bundlet: " << problem << "\n";
  return false;
}

namespace {

// Whether the image entry carries the stub's mark. False with `problem` set
// when the image cannot be read.
bool image_carries_mark(OpenBundle& bundle, std::string& problem) {
  Archive& archive = bundle.archive;
  std::string image;
  uint32_t size = archive.index.records[ENTRY_IMAGE].size;
  for (uint32_t done = 0; done < size;) {
    uint32_t count = std::min<uint32_t>(32768, size - done);
    Block piece;
    if (!load_entry(archive, ENTRY_IMAGE, done, count, piece)) {
      problem = bundle.report.message;
      return false;
    }
    image.append(reinterpret_cast<const char*>(piece.get()), count);
    done += count;
  }
  return carries_stub_mark(image);
}

// Whether the bytes of `entry` are those the extension block records; 0
// after a failed read.
int entry_matches(Archive& archive, int entry, bool& same) {
  constexpr uint32_t PIECE = 32768;
  EntryChecksum checksum;
  uint32_t size = archive.index.records[entry].size;
  for (uint32_t done = 0; done < size;) {
    uint32_t count = std::min(PIECE, size - done);
    Block piece;
    if (!load_entry(archive, entry, done, count, piece)) return 0;
    checksum.add(piece.get(), count);
    done += count;
  }
  same = checksum.value() == archive.block.entries[entry].checksum;
  return 1;
}

}  // namespace

int list_command(const std::string& path, ToolFiles io, std::ostream& out, std::ostream& err) {
  OpenBundle bundle(io.files);
  if (!open_bundle(bundle, path, io.whole, err)) return EXIT_REFUSED;
  Archive& archive = bundle.archive;
  bool has_word = false;
  std::string word;
  if (!read_accept_word(archive, has_word, word)) {
    err << "bundlet: " << path << ": " << bundle.report.message << "\n";
    return EXIT_REFUSED;
  }
  char line[200];
  std::snprintf(line, sizeof line, "%5s  %-12s  %10s  %10s  %-19s  %4s  %-16s  %s\n", "entry",
                "name", "size", "offset", "modified", "mode", "checksum", "role");
  out << line;
  const ExtensionBlock& block = archive.block;
  for (int i = 0; i < archive.index.entry_count; ++i) {
    const IndexRecord& record = archive.index.records[i];
    char mode[8] = "-";
    char checksum[20] = "-";
    if (block.present) {
      if (i >= FIRST_FILE_ENTRY) std::snprintf(mode, sizeof mode, "%04o", block.entries[i].mode);
      std::snprintf(checksum, sizeof checksum, "%016llx",
                    static_cast<unsigned long long>(block.entries[i].checksum));
    }
    std::snprintf(line, sizeof line, "%5d  %-12s  %10u  %10u  %-19s  %4s  %-16s  %s\n", i,
                  escaped(trimmed_name(record.name)).c_str(), record.size, record.offset,
                  date_and_time(record.date, record.time).c_str(), mode, checksum, role_of(i));
    out << line;
  }
  if (!block.present) out << "no extension block: no checksums or permission bits recorded\n";
  if (has_word) {
    out << "acceptance word: \"" << cp437_to_utf8(word) << "\"\n";
  } else {
    out << "acceptance word: none (the licence has no \"@\" header)\n";
  }
  return EXIT_DONE;
}

int verify_command(const std::string& path, ToolFiles io, std::ostream& out, std::ostream& err) {
  OpenBundle bundle(io.files);
  if (!open_bundle(bundle, path, io.whole, err)) return EXIT_REFUSED;
  const Archive& archive = bundle.archive;
  const IndexRecord* records = archive.index.records;
  std::string problem;
  if (records[ENTRY_LICENCE].size > LICENCE_SIZE_LIMIT) {
    problem = "the licence entry is " + std::to_string(records[ENTRY_LICENCE].size) +
              " bytes; at most " + std::to_string(LICENCE_SIZE_LIMIT) + " are accepted";
  }
  for (int entry = ENTRY_DESCRIPTION; problem.empty() && entry <= ENTRY_COPYRIGHT; ++entry) {
    // A text is read with the byte behind it, in one block.
    uint64_t end = uint64_t{records[entry].offset} + records[entry].size + 1;
    if (records[entry].size >= MAX_ENTRY_READ) {
      problem = entry_words(archive, entry) + " is " + std::to_string(records[entry].size) +
                " bytes; a text may have at most " + std::to_string(MAX_ENTRY_READ - 1);
    } else if (end > archive.file_size) {
      problem = entry_words(archive, entry) + " ends at the end of the file; the byte read "
                "behind a text is missing";
    }
  }
  if (problem.empty() && !image_carries_mark(bundle, problem)) {
    if (problem.empty()) problem = entry_words(archive, ENTRY_IMAGE) + " " + stub_mark_missing();
  }
  if (!problem.empty()) {
    err << "bundlet: " << path << ": " << problem << "\n";
    return EXIT_REFUSED;
  }
  if (!archive.block.present) {
    out << "ok, but the bundle has no extension block: its entries cannot be checked\n";
    return EXIT_DONE;
  }
  int damaged = 0;
  for (int entry = 0; entry < archive.index.entry_count; ++entry) {
    bool same = false;
    if (!entry_matches(bundle.archive, entry, same)) {
      err << "bundlet: " << path << ": " << bundle.report.message << "\n";
      return EXIT_REFUSED;
    }
    if (!same) {
      err << "bundlet: " << path << ": " << entry_words(archive, entry)
          << " is damaged: its bytes differ from those packed\n";
      ++damaged;
    }
  }
  if (damaged > 0) return EXIT_REFUSED;
  out << "ok\n";
  return EXIT_DONE;
}

}  // namespace bundlet
