#include "tool/pack_text.h"

#include <cstdio>

#include "text/cp437.h"

namespace bundlet {
namespace {

struct PlainForm {
  char32_t code_point;
  const char* plain;
};

// What a publisher's editor puts in for plain characters.
constexpr PlainForm PLAIN_FORMS[] = {
    {0x2018, "'"},  {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},  {0x2032, "'"},
    {0x201C, "\""}, {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""}, {0x2033, "\""},
    {0x2010, "-"},  {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},  {0x2212, "-"},
    {0x2014, "--"}, {0x2015, "--"},  {0x2026, "..."}, {0x00A9, "(c)"}, {0x00AE, "(R)"},
    {0x2122, "(TM)"},
};

const char* plain_form(char32_t code_point) {
  for (const PlainForm& form : PLAIN_FORMS) {
    if (form.code_point == code_point) return form.plain;
  }
  return nullptr;
}

std::string code_point_name(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

std::string byte_name(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

// Counts lines and columns as a reader of the file sees them.
struct Place {
  int line = 1;
  int column = 1;
  void pass(char32_t code_point, bool lf_follows) {
    if (code_point == '\n' || (code_point == '\r' && !lf_follows)) {
      ++line;
      column = 1;
    } else if (code_point != '\r') {
      ++column;
    }
  }
  std::string told() const { return std::to_string(line) + ":" + std::to_string(column) + ": "; }
};

void note_replaced(PackText& text, std::string& seen, char32_t code_point, const char* plain,
                   int& count) {
  ++count;
  std::string shown;
  append_utf8(shown, code_point);
  if (seen.find(shown) != std::string::npos) return;
  seen += shown;
  if (!text.replaced.empty()) text.replaced += ", ";
  text.replaced += shown + " as " + plain;
}

}  // namespace

PackText convert_pack_text(const std::string& utf8) {
  PackText text;
  std::string seen;
  int count = 0;
  Place place;
  // Editors may put a byte order mark first; it is no character of the text.
  size_t position = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (position < utf8.size()) {
    char32_t code_point = 0;
    int length = 1;
    if (!decode_utf8(utf8, position, code_point, length)) {
      text.problems.push_back(place.told() + "not valid UTF-8 (byte " +
                              byte_name(static_cast<unsigned char>(utf8[position])) + ")");
      length = 1;
      code_point = 0xFFFD;
    } else if (int byte = unicode_to_cp437(code_point); byte >= 0) {
      text.bytes += static_cast<char>(byte);
    } else if (const char* plain = plain_form(code_point)) {
      text.bytes += plain;
      note_replaced(text, seen, code_point, plain, count);
    } else {
      text.problems.push_back(place.told() + "character " + code_point_name(code_point) +
                              " is not in code page 437");
    }
    position += static_cast<size_t>(length);
    place.pass(code_point, position < utf8.size() && utf8[position] == '\n');
  }
  if (count > 0) {
    text.replaced = std::to_string(count) + (count == 1 ? " character" : " characters") +
                    " stored in plain form: " + text.replaced;
  }
  text.bytes = with_whole_line_ends(text.bytes);
  return text;
}

std::string with_whole_line_ends(const std::string& text) {
  std::string whole;
  whole.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    whole += text[i];
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) whole += '\n';
  }
  return whole;
}

}  // namespace bundlet
