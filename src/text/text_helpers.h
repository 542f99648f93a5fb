// Operations on NUL-terminated single-byte (code page 437) texts, and the
// filling of message templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/heap.h"

namespace bundlet {

// Bytes before the terminator.
int text_length(const char* text);

// Copies source with its terminator into destination, which holds
// `capacity` bytes; a source too long is cut to fit. False when it was cut.
bool copy_text(char* destination, size_t capacity, const char* source);

// Copies source with its terminator behind the last character of
// destination, which holds `capacity` bytes in all; cut to fit like
// copy_text. False when it was cut.
bool append_text(char* destination, size_t capacity, const char* source);

template <size_t N>
bool copy_text(char (&destination)[N], const char* source) {
  return copy_text(destination, N, source);
}
template <size_t N>
bool append_text(char (&destination)[N], const char* source) {
  return append_text(destination, N, source);
}

// The part of `path` after its last "/".
const char* base_name(const char* path);

// Reverses the characters in place; the terminator stays at the end.
void reverse_text(char* text);

// 0 when the texts are equal over at most `count` characters, folding only
// a to z to upper case; otherwise the difference of the first unequal pair.
int compare_no_case(const char* first, const char* second, int count);

// Writes the decimal text of `value` into `output` (at least 12 bytes).
void format_long(int32_t value, char* output);

// A new text in which every placeholder (two adjacent single quotes) holds
// `argument` between its quotes. Null when the heap has no room.
Text fill_template(const char* template_text, const char* argument);

// `bytes` with every byte outside printable ASCII written as \xHH, so that
// nothing from a bundle can drive the terminal it is shown on.
std::string escaped(const std::string& bytes);

}  // namespace bundlet
