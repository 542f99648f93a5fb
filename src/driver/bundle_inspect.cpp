// bundlet list and verify and a bundle's own --list and --verify: the
// bundle read through the same index reader and entry loader as the run.
#include "driver/bundle_inspect.h"

#include <algorithm>
#include <cstdio>

#include "archive/entry_checksum.h"
#include "archive/stub_mark.h"
#include "platform/dos_time.h"
#include "text/cp437.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

// The stored name is trimmed of its padding and escaped before it is quoted, so the same words
// serve every message about an entry.
std::string entry_words(const Archive& archive, int entry) {
  return "entry " + std::to_string(entry) + " (\"" +
         escaped(trimmed_name(archive.index.records[entry].name)) + "\")";
}

std::string block_damage(BlockFault fault) {
  // Any fault not named here, including a new one, falls to the generic "cannot be read".
  switch (fault) {
    case BLOCK_BAD_LENGTH: return "its length, record size and entry count do not agree";
    case BLOCK_BAD_CHECKSUM: return "its own checksum differs";
    case BLOCK_BAD_COUNT: return "it describes another number of entries than the index has";
    case BLOCK_BAD_NAMES: return "its named records do not fill their room, or hold a name that is none";
    default: return "it cannot be read";
  }
}

std::string date_and_time(uint16_t date, uint16_t time) {
  // A date of 0 marks an entry with no time recorded; the time is then ignored.
  if (date == 0) return "-";
  DosMoment moment = unpack_dos_time(date, time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", moment.year, moment.month,
                moment.day, moment.hour, moment.minute, moment.second);
  return text;
}

const char* role_of(int entry) {
  // Only the four fixed entries have their own roles; every other index is reported as a file.
  switch (entry) {
    case ENTRY_IMAGE: return "image";
    case ENTRY_DESCRIPTION: return "description";
    case ENTRY_LICENCE: return "licence";
    case ENTRY_COPYRIGHT: return "copyright";
    default: return "file";
  }
}

namespace {

// The line of a publisher's or product's name.
std::string name_line(const char* what, const char* name, const char* standing,
                      const char* where) {
  // An empty name names the default that stands in, and where it shows. For example, an empty
  // product reads "product: none (the messages say " followed by the default product name and ")".
  if (*name == '\0') return std::string(what) + ": none (" + where + " " + standing + ")";
  return std::string(what) + ": \"" + cp437_to_utf8(name) + "\"";
}

// Hands every piece of `entry`, 32 KiB at the most, to `take`. 0 after a
// failed read (the archive's report has the message).
template <typename Take>
int read_pieces(Archive& archive, int entry, Take take) {
  constexpr uint32_t PIECE = 32768;
  uint32_t size = archive.index.records[entry].size;
  // A 70000-byte entry is read as pieces of 32768, 32768 and 4464 bytes. An empty entry reads
  // nothing and returns 1.
  for (uint32_t done = 0; done < size;) {
    uint32_t count = std::min(PIECE, size - done);
    Block piece;
    if (!load_entry(archive, entry, done, count, piece)) return 0;
    take(piece.get(), count);
    done += count;
  }
  return 1;
}

// Whether the image entry carries the stub's mark. 0 after a failed read.
int image_carries_mark(Archive& archive, bool& carries) {
  // The whole image is gathered in memory, because the mark check is handed one string.
  std::string image;
  int read = read_pieces(archive, ENTRY_IMAGE, [&](const uint8_t* bytes, uint32_t count) {
    image.append(reinterpret_cast<const char*>(bytes), count);
  });
  // The mark is looked for only after a complete read; a failed read leaves `carries` false.
  carries = read && carries_stub_mark(image);
  return read;
}

}  // namespace

int entry_matches(Archive& archive, int entry, bool& same) {
  EntryChecksum checksum;
  // The checksum runs over the pieces in order, so it covers exactly the entry's recorded size.
  int read = read_pieces(archive, entry, [&](const uint8_t* bytes, uint32_t count) {
    checksum.add(bytes, count);
  });
  // This indexes the extension block's entries, so callers need the block present; verify_bundle
  // checks that before calling.
  same = read && checksum.value() == archive.block.entries[entry].checksum;
  return read;
}

std::string run_refusal(Archive& archive, const KeptReport& report) {
  const IndexRecord* records = archive.index.records;
  // The checks run in the same order as the refusals a run would meet: licence size first, then
  // the three texts, then the image mark.
  if (!licence_fits(records[ENTRY_LICENCE].size)) {
    return licence_size_refusal(records[ENTRY_LICENCE].size);
  }
  for (int entry = ENTRY_DESCRIPTION; entry <= ENTRY_COPYRIGHT; ++entry) {
    // A text is read with the byte behind it, in one block.
    uint64_t end = uint64_t{records[entry].offset} + records[entry].size + 1;
    // The read includes one byte behind the text, so the longest text allowed is MAX_ENTRY_READ -
    // 1 bytes.
    if (records[entry].size >= MAX_ENTRY_READ) {
      return entry_words(archive, entry) + " is " + std::to_string(records[entry].size) +
             " bytes; a text may have at most " + std::to_string(MAX_ENTRY_READ - 1);
    }
    if (end > archive.file_size) {
      return entry_words(archive, entry) + " ends at the end of the file; the byte read "
             "behind a text is missing";
    }
  }
  bool carries = false;
  // A failed image read gives back the message the run's report already holds.
  if (!image_carries_mark(archive, carries)) return report.message;
  if (!carries) return entry_words(archive, ENTRY_IMAGE) + " " + stub_mark_missing();
  return "";
}

// Why read_index refused the bundle, in the publisher's words.
std::string index_refusal(const Archive& archive, const std::string& message) {
  // Each fault that read_index records gets its own wording; anything else falls back to the run's
  // message.
  switch (archive.fault) {
    case INDEX_NO_TRAILER:
      return "no trailer record (a name beginning with \"fit\") within 56 records of the index "
             "table: not a bundle, or a damaged one";
    case INDEX_TOO_FEW_ENTRIES:
      return "the index has " + std::to_string(archive.index.entry_count) +
             " entries; a bundle needs at least four (image, description, licence, copyright)";
    case INDEX_ENTRY_OUTSIDE: {
      // fault_entry is read only for the faults that set it: outside, unsafe name and control
      // name.
      const IndexRecord& record = archive.index.records[archive.fault_entry];
      return entry_words(archive, archive.fault_entry) + " lies outside the file: offset " +
             std::to_string(record.offset) + " + size " + std::to_string(record.size) +
             " passes the file size " + std::to_string(archive.file_size) +
             " (a truncated copy?)";
    }
    case INDEX_UNSAFE_NAME:
      return entry_words(archive, archive.fault_entry) +
             " has an unsafe file name: it would be written outside the current directory";
    case INDEX_CONTROL_NAME:
      return entry_words(archive, archive.fault_entry) +
             " has a control character in its file name";
    case INDEX_DAMAGED_BLOCK:
      return "the extension block before the index table is damaged: " +
             block_damage(archive.block_fault);
    default:
      return message;
  }
}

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

void list_rows(const Archive& archive, bool has_word, const std::string& word, bool wide,
               LineOutput& output) {
  const ExtensionBlock& block = archive.block;
  // snprintf cuts any row longer than 199 characters instead of overrunning the buffer.
  char line[200];
  auto row = [&](const char* entry, const std::string& name, const std::string& size,
                 const std::string& offset, const std::string& modified, const char* mode,
                 const char* checksum, const char* role) {
    if (wide) {
      std::snprintf(line, sizeof line, "%5s  %-12s  %10s  %10s  %-19s  %4s  %-16s  %s", entry,
                    name.c_str(), size.c_str(), offset.c_str(), modified.c_str(), mode, checksum,
                    role);
    } else {
      std::snprintf(line, sizeof line, "%5s  %-12s  %10s  %-19s  %4s  %s", entry, name.c_str(),
                    size.c_str(), modified.c_str(), mode, role);
    }
    output.out(line);
  };
  // The heading row goes through the same format as the entries, so its columns line up with
  // theirs.
  row("entry", "name", "size", "offset", "modified", "mode", "checksum", "role");
  for (int i = 0; i < archive.index.entry_count; ++i) {
    const IndexRecord& record = archive.index.records[i];
    // Without an extension block, both columns show "-". With one, the fixed entries still show no
    // mode, because only files carry permission bits.
    char mode[8] = "-";
    char checksum[20] = "-";
    if (block.present) {
      if (i >= FIRST_FILE_ENTRY) std::snprintf(mode, sizeof mode, "%04o", block.entries[i].mode);
      std::snprintf(checksum, sizeof checksum, "%016llx",
                    static_cast<unsigned long long>(block.entries[i].checksum));
    }
    row(std::to_string(i).c_str(), escaped(trimmed_name(record.name)), std::to_string(record.size),
        std::to_string(record.offset), date_and_time(record.date, record.time), mode, checksum,
        role_of(i));
  }
  // This line explains the "-" columns above.
  if (!block.present) output.out("no extension block: no checksums or permission bits recorded");
  output.out(name_line("publisher", block.publisher, DEFAULT_PUBLISHER, "the notice names"));
  output.out(name_line("product", block.product, DEFAULT_PRODUCT, "the messages say"));
  if (has_word) {
    output.out("acceptance word: \"" + cp437_to_utf8(word) + "\"");
  } else {
    output.out("acceptance word: none (the licence has no \"@\" header)");
  }
}

int list_bundle(UnattendedBundle& bundle, LineOutput& output) {
  bool has_word = false;
  std::string word;
  if (!read_accept_word(bundle.archive, has_word, word)) {
    output.err(bundle.about + ": " + bundle.report.message);
    return 1;
  }
  // --list always uses the narrow form, without offsets or checksums.
  list_rows(bundle.archive, has_word, word, false, output);
  return 0;
}

int verify_bundle(UnattendedBundle& bundle, LineOutput& output) {
  const Archive& archive = bundle.archive;
  // The run's refusals come first; checksums are only worth recomputing for a bundle the run would
  // accept.
  std::string problem = run_refusal(bundle.archive, bundle.report);
  if (!problem.empty()) {
    output.err(bundle.about + ": " + problem);
    return 1;
  }
  if (!archive.block.present) {
    output.out("ok, but the bundle has no extension block: its entries cannot be checked");
    return 0;
  }
  int damaged = 0;
  // A damaged entry is reported and the loop goes on, so every damaged entry is named. A failed
  // read stops at once with exit status 1.
  for (int entry = 0; entry < archive.index.entry_count; ++entry) {
    bool same = false;
    if (!entry_matches(bundle.archive, entry, same)) {
      output.err(bundle.about + ": " + bundle.report.message);
      return 1;
    }
    if (!same) {
      output.err(bundle.about + ": " + entry_words(archive, entry) +
                 " is damaged: its bytes differ from those packed");
      ++damaged;
    }
  }
  if (damaged > 0) return 1;
  output.out("ok");
  return 0;
}

}  // namespace bundlet
