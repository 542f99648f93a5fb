/*
 * Cuts the acceptance-word header off a licence entry, trims the blanks that pad record names,
 * shortens the program name for messages and words the refusal of an oversized licence entry; the
 * functions share no state.
 */
#include "archive/format.h"

#include <cstring>

namespace bundlet {
namespace {

bool header_filler(char c) { return c == '@' || c == '\r' || c == '\n'; }

}  // namespace

LicenceHeader split_licence_header(const char* text, size_t length) {
  LicenceHeader header;
  if (length == 0 || text[0] != '@') return header;
  header.present = true;
  // Example: in "@AGREE@\r\nBody" the scan stops at 6 on the second "@", giving the word "AGREE";
  // a 45-byte word stops at 46 whatever that byte is.
  size_t end = 1;
  while (end < length && end - 1 < static_cast<size_t>(MAX_ACCEPT_WORD) && text[end] != '@' &&
         text[end] != '\0') {
    ++end;
  }
  header.accept_word.assign(text + 1, end - 1);
  if (end >= length || text[end] == '\0') {
    header.size = end;
    return header;
  }
  ++end;
  while (end < length && header_filler(text[end])) ++end;
  header.size = end;
  return header;
}

size_t trimmed_length(const char* name) {
  size_t length = std::strlen(name);
  while (length > 0 && name[length - 1] == ' ') --length;
  return length;
}

void trim_name(char* name) { name[trimmed_length(name)] = '\0'; }

std::string trimmed_name(const char* name) { return std::string(name, trimmed_length(name)); }

std::string shown_program_name(const std::string& name, size_t limit) {
  // With limit 40, a 45-byte name becomes 37 bytes plus "..."; a limit under 3 leaves the name
  // whole.
  if (name.size() <= limit || limit < 3) return name;
  return name.substr(0, limit - 3) + "...";
}

std::string licence_size_refusal(uint32_t stored_size) {
  return "the licence entry is " + std::to_string(stored_size) + " bytes; at most " +
         std::to_string(LICENCE_SIZE_LIMIT) + " are accepted";
}

}  // namespace bundlet
