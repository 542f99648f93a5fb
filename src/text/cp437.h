// Code page 437 and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>

namespace bundlet {

// The Unicode code point that code page 437 shows for `byte` (the PC glyph
// set: 01h is a smiling face, B3h a vertical line, ...). 00h maps to a blank.
char32_t cp437_to_unicode(uint8_t byte);

// The CP437 byte for a code point, or -1 when code page 437 lacks it.
// Control characters 0A and 0D (and 09) map to themselves.
int unicode_to_cp437(char32_t code_point);

// Appends the UTF-8 bytes of one code point.
void append_utf8(std::string& out, char32_t code_point);

// UTF-8 text of CP437 bytes.
std::string cp437_to_utf8(const std::string& bytes);

// Decodes the UTF-8 character at `position`: its code point and its length
// in bytes. False for a malformed or overlong sequence or a surrogate.
bool decode_utf8(const std::string& utf8, size_t position, char32_t& code_point, int& length);

// Converts UTF-8 to CP437 bytes. On a character that CP437 lacks, or on
// malformed UTF-8, returns false and sets `bad_offset` to its byte offset.
bool utf8_to_cp437(const std::string& utf8, std::string& out, size_t& bad_offset);

// A code point as Unicode names it: "U+00E9", "U+1F600".
std::string code_point_name(char32_t code_point);

}  // namespace bundlet
