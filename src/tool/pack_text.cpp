/*
 * Turns the bytes of a publisher's text file into code page 437 for a bundle, and tells what it
 * changed and what it could not store. convert_pack_text first refuses documents it knows by their
 * opening bytes, then decides whether the bytes are UTF-16 and, if so, converts them to UTF-8. A
 * Conversion then walks the UTF-8 one code point at a time, and its Place keeps the line and
 * column a reader sees, so each refusal names its position. take must run before finish, which
 * adds the notes and gives every lone CR an LF.
 */
#include "tool/pack_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

constexpr int TAB_STOP = 8;

// A linear search of PLAIN_FORMS. Null means the character has no plain form, and add then counts
// it as a problem.
const char* plain_form(char32_t code_point) {
  for (const PlainForm& form : PLAIN_FORMS) {
    if (form.code_point == code_point) return form.plain;
  }
  return nullptr;
}

std::string byte_name(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

bool starts_with(const std::string& bytes, const char* head, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), head, length) == 0;
}

// Compares the bytes from `from` on, folded to lower case (A to Z only), with `head`, which must
// already be lower case.
bool starts_with_no_case(const std::string& bytes, size_t from, const char* head) {
  size_t length = std::strlen(head);
  if (bytes.size() < from + length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = bytes[from + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != head[i]) return false;
  }
  return true;
}

// What kind of document `raw` is when it is no plain text, judged by how it
// begins; "" for text.
std::string document_kind(const std::string& raw) {
  if (starts_with(raw, "%PDF-", 5)) return "a PDF document";
  if (starts_with(raw, "{\\rtf", 5)) return "an RTF document";
  if (starts_with(raw, "PK\x03\x04", 4)) return "a ZIP file (a .docx or .odt document?)";
  if (starts_with(raw, "\xD0\xCF\x11\xE0", 4)) return "a Word document (.doc)";
  // A UTF-8 byte order mark, then blanks, TABs and line ends, may come before the HTML start. The
  // NUL test in the loop is needed because strchr also matches a zero byte, against the terminator
  // of its set.
  size_t first = starts_with(raw, "\xEF\xBB\xBF", 3) ? 3 : 0;
  while (first < raw.size() && std::strchr(" \t\r\n", raw[first]) && raw[first] != '\0') ++first;
  if (starts_with_no_case(raw, first, "<!doctype html") || starts_with_no_case(raw, first, "<html")) {
    return "an HTML page";
  }
  return "";
}

enum Utf16Order { NOT_UTF16, UTF16_LE, UTF16_BE };

// Whether `raw` is UTF-16: by its byte order mark, or, without one, by the
// zero bytes that Latin text in UTF-16 has in every other place.
Utf16Order utf16_order(const std::string& raw, bool& has_mark) {
  has_mark = true;
  if (starts_with(raw, "\xFF\xFE", 2)) return UTF16_LE;
  if (starts_with(raw, "\xFE\xFF", 2)) return UTF16_BE;
  has_mark = false;
  // Without a mark, an odd size cannot be UTF-16. Only the first 4096 pairs are checked, and a
  // pair whose bytes are both zero or both nonzero counts for neither order.
  if (raw.size() < 2 || raw.size() % 2 != 0) return NOT_UTF16;
  size_t pairs = std::min<size_t>(raw.size() / 2, 4096);
  size_t low_first = 0;
  size_t high_first = 0;
  for (size_t i = 0; i < pairs; ++i) {
    bool first_zero = raw[2 * i] == '\0';
    bool second_zero = raw[2 * i + 1] == '\0';
    if (!first_zero && second_zero) ++low_first;
    if (first_zero && !second_zero) ++high_first;
  }
  // One order must hold in at least 60% of the pairs and be more than four times as common as the
  // other. "a\0b\0c\0\n\0" has 4 of 4 pairs with the low byte first, so it is little-endian; eight
  // zero bytes count for neither and are read as UTF-8.
  if (low_first * 10 >= pairs * 6 && low_first > 4 * high_first) return UTF16_LE;
  if (high_first * 10 >= pairs * 6 && high_first > 4 * low_first) return UTF16_BE;
  return NOT_UTF16;
}

// UTF-8 of UTF-16 `raw`; a lone surrogate becomes U+FFFD, which code page
// 437 then refuses with its place.
std::string utf16_to_utf8(const std::string& raw, Utf16Order order, bool has_mark) {
  auto unit = [&](size_t at) -> char32_t {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(raw[i]); };
    return order == UTF16_LE ? byte(at) | (byte(at + 1) << 8) : (byte(at) << 8) | byte(at + 1);
  };
  std::string utf8;
  for (size_t at = has_mark ? 2 : 0; at + 1 < raw.size(); at += 2) {
    char32_t code = unit(at);
    // A high surrogate joins the low surrogate after it only if that lies inside `raw`. D83D DE00
    // gives 10000h + (3Dh << 10) + 200h = U+1F600.
    if (code >= 0xD800 && code < 0xDC00 && at + 3 < raw.size()) {
      char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
    append_utf8(utf8, code);
  }
  return utf8;
}

// Bytes 80h to 9Fh that Windows-1252 gives characters (curly quotes, dashes,
// the bullet, the ellipsis, ...) and Latin-1 leaves to control codes.
bool is_windows_1252_only(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F && byte != 0x81 && byte != 0x8D && byte != 0x8F &&
         byte != 0x90 && byte != 0x9D;
}

// The one line for a file that is not UTF-8: where, and which 8-bit code
// page its bytes suggest.
std::string not_utf8(const std::string& raw, const std::string& where, unsigned char byte) {
  std::string line = "not UTF-8 (" + where + "byte " + byte_name(byte) + ")";
  bool windows = false;
  for (char c : raw) windows = windows || is_windows_1252_only(static_cast<unsigned char>(c));
  line += windows ? "; it looks like Windows-1252" : "; it looks like Latin-1 or Windows-1252";
  return line + ": save it as UTF-8";
}

// Whether `code_point`, itself no line end, has a line end's byte.
bool is_line_end_glyph(char32_t code_point, int byte) {
  return (byte == '\n' || byte == '\r') && code_point != '\n' && code_point != '\r';
}

// Counts lines and columns as a reader of the file sees them.
struct Place {
  int line = 1;
  int column = 1;
  // LF, and a CR with no LF after it, start a new line; the CR of a CR LF pair moves nothing, so
  // the pair counts once. A TAB moves to the column after the next multiple of 8: from column 1 or
  // 4 to 9, and from 9 to 17.
  void pass(char32_t code_point, bool lf_follows) {
    if (code_point == '\n' || (code_point == '\r' && !lf_follows)) {
      ++line;
      column = 1;
    } else if (code_point == '\t') {
      column += TAB_STOP - (column - 1) % TAB_STOP;
    } else if (code_point != '\r') {
      ++column;
    }
  }
  std::string told() const { return std::to_string(line) + ":" + std::to_string(column) + ": "; }
};

class Conversion {
 public:
  explicit Conversion(TabRule tabs) : tabs_(tabs) {}

  void take(const std::string& utf8) {
    // Editors may put a byte order mark first; it is no character of the text.
    size_t position = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (position < utf8.size()) {
      char32_t code_point = 0;
      int length = 1;
      // A byte that starts no valid UTF-8 refuses the whole file at once, at the position reached
      // so far; the bytes already converted stay in `text`.
      if (!decode_utf8(utf8, position, code_point, length)) {
        text.refusal = not_utf8(utf8, "line " + std::to_string(place_.line) + ", column " +
                                          std::to_string(place_.column) + ": ",
                                static_cast<unsigned char>(utf8[position]));
        return;
      }
      // add runs before pass, so a problem or a TAB's width is taken at the character's own
      // column. lf_follows lets pass count a CR LF pair as one line end.
      add(code_point);
      position += static_cast<size_t>(length);
      place_.pass(code_point, position < utf8.size() && utf8[position] == '\n');
    }
  }

  PackText finish() {
    if (replaced_count_ > 0) {
      text.notes.push_back(std::to_string(replaced_count_) +
                           (replaced_count_ == 1 ? " character" : " characters") +
                           " stored in plain form: " + replaced_);
    }
    if (tab_count_ > 0) {
      std::string count = std::to_string(tab_count_) + (tab_count_ == 1 ? " TAB" : " TABs");
      text.notes.push_back(tabs_ == TABS_TO_STOPS
                               ? count + " stored as blanks up to the next multiple of 8 columns"
                               : count + " stored as one blank each: the licence flows into "
                                         "rows of its own, so columns are not kept");
    }
    // Lone CRs get their LF only here, after every character is converted, so the added LFs never
    // shift the columns counted above.
    text.bytes = with_whole_line_ends(text.bytes);
    return std::move(text);
  }

  PackText text;

 private:
  void add(char32_t code_point) {
    if (code_point == '\t') {
      ++tab_count_;
      // This is the rule Place::pass uses, on the same column, so the blanks end where the
      // reader's column does: "1234567\t8" reaches the TAB at column 8 and gets 1 blank.
      int blanks = tabs_ == TABS_TO_STOPS ? TAB_STOP - (place_.column - 1) % TAB_STOP : 1;
      text.bytes.append(static_cast<size_t>(blanks), ' ');
    } else if (int byte = unicode_to_cp437(code_point); is_line_end_glyph(code_point, byte)) {
      // ◙ and ♪ are the glyphs of the line-end bytes: stored, they would
      // end a line on screen.
      if (++text.problem_count <= MAX_PROBLEMS_TOLD) {
        text.problems.push_back(place_.told() + "character " + code_point_name(code_point) +
                                " cannot be stored: its code page 437 byte ends a line");
      }
    } else if (byte >= 0) {
      text.bytes += static_cast<char>(byte);
    } else if (const char* plain = plain_form(code_point)) {
      text.bytes += plain;
      note_replaced(code_point, plain);
    } else if (++text.problem_count <= MAX_PROBLEMS_TOLD) {
      text.problems.push_back(place_.told() + "character " + code_point_name(code_point) +
                              " is not in code page 437");
    }
  }

  void note_replaced(char32_t code_point, const char* plain) {
    // replaced_count_ counts every occurrence, but each character is listed only once, because
    // seen_ holds the UTF-8 of those already listed. Two of one quote and nine other characters
    // give "11 characters" with ten listed.
    ++replaced_count_;
    std::string shown;
    append_utf8(shown, code_point);
    if (seen_.find(shown) != std::string::npos) return;
    seen_ += shown;
    if (!replaced_.empty()) replaced_ += ", ";
    replaced_ += shown + " as " + plain;
  }

  TabRule tabs_;
  Place place_;
  std::string seen_;
  std::string replaced_;
  int replaced_count_ = 0;
  int tab_count_ = 0;
};

}  // namespace

// Documents are judged from the raw bytes, before any encoding is guessed. The UTF-16 note is
// added whatever take found, and finish runs even after a refusal.
PackText convert_pack_text(const std::string& raw, TabRule tabs) {
  Conversion conversion(tabs);
  std::string kind = document_kind(raw);
  if (!kind.empty()) {
    conversion.text.refusal = "not plain text but " + kind + ": save it as plain text (UTF-8)";
    return std::move(conversion.text);
  }
  bool has_mark = false;
  Utf16Order order = utf16_order(raw, has_mark);
  if (order == NOT_UTF16) {
    conversion.take(raw);
  } else {
    conversion.take(utf16_to_utf8(raw, order, has_mark));
    conversion.text.notes.push_back(
        std::string("read as UTF-16") + (order == UTF16_LE ? " (little-endian" : " (big-endian") +
        (has_mark ? ", with a byte order mark)" : ", without a byte order mark)") +
        " and converted; saved as UTF-8 it needs no conversion");
  }
  return conversion.finish();
}

std::string with_whole_line_ends(const std::string& text) {
  std::string whole;
  whole.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    whole += text[i];
    // A CR at the end, or before any byte but LF, gets an LF: "\r\r\n" becomes "\r\n\r\n".
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) whole += '\n';
  }
  return whole;
}

}  // namespace bundlet
