// The UTF-8 to code page 437 conversion (pack's texts, the typed keys) over
// arbitrary bytes. Taken as UTF-8: a conversion succeeds exactly when every
// character decodes and has a CP437 byte, and then yields those bytes, one a
// character; a refusal points at the first character that fails. Taken as
// CP437: the UTF-8 of the glyphs converts back to the same bytes (NUL, shown
// as a blank, to a blank).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/cp437.h"

namespace bundlet {
namespace {

// The conversion done character by character, apart from utf8_to_cp437.
bool convert_slowly(const std::string& utf8, std::string& out, size_t& bad) {
  out.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t code_point = 0;
    int length = 0;
    int byte = decode_utf8(utf8, at, code_point, length) ? unicode_to_cp437(code_point) : -1;
    if (byte < 0) {
      bad = at;
      return false;
    }
    require(length >= 1 && length <= 4 && at + length <= utf8.size(), "a character's length is wrong");
    out += static_cast<char>(byte);
    at += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace
}  // namespace bundlet

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string out, expected;
  size_t bad = 0, expected_bad = 0;
  bool converted = utf8_to_cp437(bytes, out, bad);
  bool slowly = convert_slowly(bytes, expected, expected_bad);
  require(converted == slowly, "the conversion and its character walk disagree");
  if (converted) {
    require(out == expected, "a character converted to another byte");
  } else {
    require(bad == expected_bad && bad < bytes.size(), "a refusal points at the wrong place");
  }

  std::string glyphs = cp437_to_utf8(bytes);
  std::string back;
  require(utf8_to_cp437(glyphs, back, bad), "the glyphs of CP437 bytes do not convert back");
  std::string blanked = bytes;
  for (char& c : blanked) {
    if (c == '\0') c = ' ';
  }
  require(back == blanked, "CP437 bytes do not survive the way through their glyphs");
  return 0;
}
