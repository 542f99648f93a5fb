// The facts of the bundle format that the run, the writer and the tool share:
// its limits, the names the writer gives, how a record's name is trimmed and
// how the licence entry's acceptance-word header is cut off. The byte format
// is described in archive/FORMAT.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/text_helpers.h"

namespace bundlet {

inline constexpr int INDEX_RECORD_SIZE = 25;
inline constexpr int MAX_INDEX_RECORDS = 56;
inline constexpr int MAX_FILES = 51;
inline constexpr int MAX_NAME_LENGTH = 12;
inline constexpr int MAX_ACCEPT_WORD = 45;
// The licence entry as stored, acceptance-word header included.
inline constexpr uint32_t LICENCE_SIZE_LIMIT = 7500;
// Whether a licence entry of `stored_size` bytes is one a run accepts.
inline bool licence_fits(uint32_t stored_size) { return stored_size <= LICENCE_SIZE_LIMIT; }
// Why a licence entry of `stored_size` bytes is refused, for the tool's
// messages: "the licence entry is N bytes; at most 7500 are accepted".
std::string licence_size_refusal(uint32_t stored_size);
// One read of an entry; a text is read with one byte more, so it holds one less.
inline constexpr uint32_t MAX_ENTRY_READ = 65535;
inline constexpr uint64_t MAX_ENTRY_SIZE = 0xFFFFFFFFu;  // sizes and offsets are 32-bit

enum EntryRole {
  ENTRY_IMAGE = 0,
  ENTRY_DESCRIPTION = 1,
  ENTRY_LICENCE = 2,
  ENTRY_COPYRIGHT = 3,
  FIRST_FILE_ENTRY = 4,
};

// Names the writer gives the image and text entries; the run never reads them.
inline constexpr const char* IMAGE_ENTRY_NAME = "bundlet-sfx";
inline constexpr const char* DESCRIPTION_ENTRY_NAME = "DESCRIPT.TXT";
inline constexpr const char* LICENCE_ENTRY_NAME = "LICENCE.TXT";
inline constexpr const char* COPYRIGHT_ENTRY_NAME = "COPYRITE.TXT";
inline constexpr const char* TRAILER_NAME = "FIT002";

// The acceptance-word header at the start of a licence entry: "@", the word,
// and the byte that ends it followed by any "@", CR and LF.
struct LicenceHeader {
  bool present = false;     // the entry begins with "@"
  std::string accept_word;  // empty without a header
  size_t size = 0;          // header bytes; the body begins here
};

// Splits the header off the first `length` bytes of a licence entry. The word
// ends at the next "@" or after MAX_ACCEPT_WORD bytes; the text ends at
// `length` or at a NUL, whichever comes first, and nothing behind it is read.
LicenceHeader split_licence_header(const char* text, size_t length);

// Bytes of a record name before its trailing blanks.
size_t trimmed_length(const char* name);
// Removes the blanks at the end of a record name in place.
void trim_name(char* name);
// The record name without its trailing blanks.
std::string trimmed_name(const char* name);

// The program name as messages and the notice show it: a name longer than
// `limit` bytes is cut to `limit` - 3 bytes followed by "...", so that every
// text that names the program stays whole in its box.
inline constexpr size_t MAX_SHOWN_NAME = 40;
std::string shown_program_name(const std::string& name, size_t limit = MAX_SHOWN_NAME);

}  // namespace bundlet
