/*
 * Small C-string helpers: bounded copy and append that report truncation, comparison that ignores
 * case, decimal formatting, base names, filling the '' placeholders of the message texts into a
 * heap Text, and escaping bytes for display. fill_template sizes its result with the same
 * left-to-right placeholder scan it fills with, so the two scans must stay in step.
 */
#include "text/text_helpers.h"

#include <cstdio>
#include <cstring>

namespace bundlet {

namespace {

// Folds ASCII letters only; every other byte is returned unchanged.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Placeholders are found left to right without overlap: "''" is one.
int count_placeholders(const char* text) {
  int count = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '\'' && p[1] == '\'') {
      ++count;
      // The second quote is skipped, so "'''" holds one placeholder and its third quote stays
      // literal.
      ++p;
    }
  }
  return count;
}

}  // namespace

int text_length(const char* text) { return static_cast<int>(std::strlen(text)); }

bool copy_text(char* destination, size_t capacity, const char* source) {
  // With no room at all, the copy succeeds only when the source is empty.
  if (capacity == 0) return *source == '\0';
  size_t length = std::strlen(source);
  // One byte is kept back for the terminator: "hello" into capacity 4 gives "hel" and false.
  size_t kept = length < capacity ? length : capacity - 1;
  std::memcpy(destination, source, kept);
  destination[kept] = '\0';
  return kept == length;
}

bool append_text(char* destination, size_t capacity, const char* source) {
  // strnlen stops at capacity, so a buffer with no terminator is not read past its room.
  size_t used = strnlen(destination, capacity);
  if (used == capacity) return *source == '\0';  // no terminator within the room: nothing fits
  return copy_text(destination + used, capacity - used, source);
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void reverse_text(char* text) {
  for (int i = 0, j = text_length(text) - 1; i < j; ++i, --j) {
    char c = text[i];
    text[i] = text[j];
    text[j] = c;
  }
}

int compare_no_case(const char* first, const char* second, int count) {
  for (int k = 0; k < count; ++k) {
    char a = fold(first[k]);
    char b = fold(second[k]);
    // The difference is taken on the folded bytes as unsigned values.
    if (a != b) return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
    // Once both texts end together the comparison stops; count only sets an upper bound on how
    // many bytes are compared.
    if (first[k] == '\0') return 0;
  }
  return 0;
}

void format_long(int32_t value, char* output) {
  bool negative = value < 0;
  // The magnitude of the most negative value does not fit 32 bits.
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int n = 0;
  // Digits are written least significant first and the sign last, then reversed: -42 builds "24-"
  // and becomes "-42". output needs up to 12 bytes.
  do {
    output[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (negative) output[n++] = '-';
  output[n] = '\0';
  reverse_text(output);
}

Text fill_template(const char* template_text, const char* argument) {
  size_t argument_length = std::strlen(argument);
  // Each placeholder becomes the argument between its own two quotes, so this size is exact: "The
  // file '' could not be opened." (32 bytes) with "A.TXT" needs 32 + 5 + 1 = 38.
  size_t size = std::strlen(template_text) +
                static_cast<size_t>(count_placeholders(template_text)) * argument_length + 1;
  Text result = allocate_text(size);
  // On failure the null Text is returned; report_filled then shows the memory message instead.
  if (!result) return result;
  char* out = result.get();
  for (const char* p = template_text; *p != '\0'; ++p) {
    if (p[0] == '\'' && p[1] == '\'') {
      *out++ = '\'';
      std::memcpy(out, argument, argument_length);
      out += argument_length;
      *out++ = '\'';
      ++p;
    } else {
      *out++ = *p;
    }
  }
  *out = '\0';
  return result;
}

std::string escaped(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Printable ASCII is shown as it is; every other byte becomes \x and two lowercase hex digits,
    // so a newline shows as \x0a.
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
  }
  return shown;
}

}  // namespace bundlet
