// Operations on NUL-terminated single-byte (code page 437) texts, and the
// filling of message templates.
#pragma once

#include <cstdint>
#include <string>

#include "text/heap.h"

namespace bundlet {

// Bytes before the terminator.
int text_length(const char* text);

// Copies source with its terminator into destination, which must have room.
void copy_text(char* destination, const char* source);

// Copies source with its terminator behind the last character of destination.
void append_text(char* destination, const char* source);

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
