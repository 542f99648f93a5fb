// Code page 437 as the PC shows it: every byte has a glyph, the control
// bytes included.
#include "text/cp437.h"

#include <cstdio>

namespace bundlet {
namespace {

// Glyphs of 00h-1Fh (00h shows as a blank) and of 7Fh-FFh; 20h-7Eh are ASCII.
constexpr char32_t LOW_GLYPHS[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

// There are 129 entries, one for each byte from 7Fh to FFh, indexed by the byte minus 0x7F, so FFh
// is entry 128.
constexpr char32_t HIGH_GLYPHS[129] = {
    0x2302,                                                          // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

}  // namespace

// For example, U+00E9 is below 0x800, so it takes two bytes: 0xC0|(0xE9>>6) is C3 and
// 0x80|(0xE9&0x3F) is A9.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    // For example, U+2550 gives E2, then 0x80|(0x95&0x3F) = 95, then 0x80|0x10 = 90.
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

namespace {

// Number of bytes of a UTF-8 sequence led by `lead`, 0 for a byte that
// cannot lead one.
int sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  // C0h and C1h could only lead overlong two-byte forms, so they are refused here. Continuation
  // bytes 80h-BFh and bytes F5h and up lead nothing.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
  // Bytes below 20h come from LOW_GLYPHS, 20h-7Eh are their own code points, and 7Fh-FFh come from
  // HIGH_GLYPHS.
  if (byte < 0x20) return LOW_GLYPHS[byte];
  if (byte < 0x7F) return byte;
  return HIGH_GLYPHS[byte - 0x7F];
}

int unicode_to_cp437(char32_t code_point) {
  // Line ends and tabs of a text stay what they are.
  if (code_point == 0x09 || code_point == 0x0A || code_point == 0x0D) return static_cast<int>(code_point);
  // The code point 7F is refused, but byte 7Fh's glyph still maps back through the search of
  // HIGH_GLYPHS below.
  if (code_point < 0x20 || code_point == 0x7F) return -1;
  if (code_point < 0x7F) return static_cast<int>(code_point);
  // The search starts at 1, so the blank shown for 00h never maps back to 00h; a space was already
  // taken as ASCII above.
  for (int byte = 1; byte < 0x20; ++byte) {
    if (LOW_GLYPHS[byte] == code_point) return byte;
  }
  // A linear search of up to 129 entries; a code point found in neither table gives -1.
  for (int byte = 0x7F; byte <= 0xFF; ++byte) {
    if (HIGH_GLYPHS[byte - 0x7F] == code_point) return byte;
  }
  return -1;
}

std::string cp437_to_utf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

bool decode_utf8(const std::string& utf8, size_t position, char32_t& code_point, int& length) {
  if (position >= utf8.size()) return false;
  uint8_t lead = static_cast<uint8_t>(utf8[position]);
  // length is set before any check, so a caller sees it even when the decode fails.
  length = sequence_length(lead);
  if (length == 0 || position + length > utf8.size()) return false;
  if (length == 1) {
    code_point = lead;
    return true;
  }
  // 0x7F >> length keeps the lead's payload bits. For E2 95 90 the mask is 0x0F, giving 2, then
  // (2<<6)|0x15 = 0x95, then (0x95<<6)|0x10 = 0x2550.
  code_point = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    uint8_t next = static_cast<uint8_t>(utf8[position + i]);
    if ((next & 0xC0) != 0x80) return false;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past the last plane.
  if (length == 3 && code_point < 0x800) return false;
  // F4 90 80 80 decodes to 0x110000, one past the last plane.
  if (length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF)) return false;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  return true;
}

bool utf8_to_cp437(const std::string& utf8, std::string& out, size_t& bad_offset) {
  out.clear();
  size_t position = 0;
  while (position < utf8.size()) {
    char32_t code_point = 0;
    int length = 0;
    // Malformed UTF-8 and a character CP437 lacks both give -1, so both report the offset where
    // the bad sequence starts.
    int byte = decode_utf8(utf8, position, code_point, length) ? unicode_to_cp437(code_point) : -1;
    if (byte < 0) {
      // bad_offset is written only on failure, and out keeps the bytes converted up to that point.
      bad_offset = position;
      return false;
    }
    out += static_cast<char>(byte);
    // The position moves by the sequence length, so any offset reported is a byte offset into the
    // UTF-8 text.
    position += length;
  }
  return true;
}

std::string code_point_name(char32_t code_point) {
  char text[16];
  // %04X pads to at least four hex digits; a longer code point such as 1F600 prints in full.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

}  // namespace bundlet
