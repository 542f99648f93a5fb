/*
 * Turns a terminal into a TerminalDescription, either by finding and decoding a compiled terminfo
 * file or by building a fixed xterm-style table, and expands the parameterized capability strings
 * such a description holds. find_terminfo walks the paths from terminfo_candidates, reads each
 * file up to a size cap and keeps the first one parse_terminfo accepts; parse_terminfo writes its
 * output only on success, so a failed file leaves `out` as it was. fill_parameters runs a fresh
 * ParameterFiller for each call, a small stack machine whose conditionals jump forward with
 * skip_branch. locale_is_utf8 stands apart and only inspects the codeset of the locale variables.
 */
#include "terminal/terminal_description.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace bundlet {
namespace {

// The header words are little-endian 16-bit values; the magic alone decides whether the numbers
// section uses 2 or 4 bytes per number.
constexpr int MAGIC_CLASSIC = 0432;  // numbers of 16 bits
constexpr int MAGIC_WIDE = 01036;    // numbers of 32 bits
// Index of max_colors within the numbers section.
constexpr int NUMBER_MAX_COLORS = 13;
// Caps how much of a candidate file is read, so an oversized file cannot make the run hold it
// whole.
constexpr size_t ENTRY_LIMIT = 1 << 16;  // compiled entries are a few KiB

// Little-endian and signed, so the stored -1 and -2 markers come back negative.
int16_t read_s16(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

int32_t read_s32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Builds the value from the highest byte down, which gives little-endian order: bytes 01 00 00
  // 00 read as 1.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(value);
}

// Skips from just after a false %t (or a %e being passed over) to the
// matching %e (`to_else`) or %; at the same nesting depth.
const char* skip_branch(const char* s, bool to_else) {
  // Depth counts %? opened inside the skipped branch, so their own %e and %; are passed over.
  int depth = 0;
  for (; *s != '\0'; ++s) {
    // A '%' that is the last byte cannot start an operator and is ignored.
    if (*s != '%' || s[1] == '\0') continue;
    ++s;
    if (*s == '?') {
      ++depth;
    } else if (*s == ';') {
      if (depth == 0) return s;
      --depth;
    } else if (*s == 'e' && to_else && depth == 0) {
      return s;
    }
  }
  // At the terminator, returns the byte before it, so the caller's ++s lands on the NUL and its
  // loop ends without reading past it.
  return s - 1;
}

}  // namespace

// The pointer refers into the map's string, so it stays valid only while that entry is neither
// changed nor erased and the description lives.
const char* TerminalDescription::get(int capability) const {
  auto found = strings.find(capability);
  return found == strings.end() ? nullptr : found->second.c_str();
}

bool parse_terminfo(const std::string& bytes, TerminalDescription& out) {
  // The six header words take 12 bytes; anything shorter cannot be an entry.
  if (bytes.size() < 12) return false;
  int magic = read_s16(bytes, 0);
  size_t number_size = magic == MAGIC_CLASSIC ? 2 : magic == MAGIC_WIDE ? 4 : 0;
  int names_size = read_s16(bytes, 2);
  int bool_count = read_s16(bytes, 4);
  int number_count = read_s16(bytes, 6);
  int string_count = read_s16(bytes, 8);
  int table_size = read_s16(bytes, 10);
  // A negative count or an unknown magic would make the offsets below meaningless.
  if (number_size == 0 || names_size < 0 || bool_count < 0 || number_count < 0 ||
      string_count < 0 || table_size < 0) {
    return false;
  }
  size_t at = 12;
  size_t numbers_at = at + static_cast<size_t>(names_size) + static_cast<size_t>(bool_count);
  // Example: 12 header bytes, 8 name bytes and 3 booleans end at byte 23, so the numbers begin at
  // 24.
  numbers_at += numbers_at % 2;  // the numbers start on an even byte
  size_t offsets_at = numbers_at + static_cast<size_t>(number_count) * number_size;
  size_t table_at = offsets_at + static_cast<size_t>(string_count) * 2;
  // Every later read lies before the end of the string table, so checking that end here refuses a
  // truncated file before anything is decoded.
  if (table_at + static_cast<size_t>(table_size) > bytes.size()) return false;

  TerminalDescription result;
  result.names = bytes.substr(at, static_cast<size_t>(names_size));
  // Cuts at the first NUL, so the terminator counted in names_size is dropped: 8 bytes "t1|test\0"
  // become "t1|test".
  result.names = result.names.c_str();  // up to its terminating NUL
  // Only an entry with at least 14 numbers has a max_colors slot; otherwise colours stays -1.
  if (number_count > NUMBER_MAX_COLORS) {
    size_t place = numbers_at + NUMBER_MAX_COLORS * number_size;
    int value = number_size == 2 ? read_s16(bytes, place) : read_s32(bytes, place);
    // Absent (-1) and cancelled (-2) both become -1, the value for "not stated".
    result.colours = value < 0 ? -1 : value;
  }
  for (int i = 0; i < string_count; ++i) {
    int offset = read_s16(bytes, offsets_at + static_cast<size_t>(i) * 2);
    // -1 absent, -2 cancelled.
    if (offset < 0 || offset >= table_size) continue;
    size_t start = table_at + static_cast<size_t>(offset);
    size_t end = bytes.find('\0', start);
    // A string must end inside the table; one whose NUL lies beyond it, or is missing, is left out
    // instead of running into later bytes.
    if (end == std::string::npos || end >= table_at + static_cast<size_t>(table_size)) continue;
    // Keyed by the string's index, which is why the Capability enumerators are positions in this
    // section.
    result.strings[i] = bytes.substr(start, end - start);
  }
  out = std::move(result);
  return true;
}

TerminalDescription builtin_xterm_description(bool sixteen_colours) {
  TerminalDescription d;
  d.names = "xterm-compatible|built-in description";
  d.colours = sixteen_colours ? 16 : 8;
  // Keys here are Capability positions, so get and has answer the same way as for a parsed entry.
  d.strings = {
      {CAP_BELL, "\a"},
      {CAP_CLEAR_SCREEN, "\x1b[H\x1b[2J"},
      {CAP_CURSOR_ADDRESS, "\x1b[%i%p1%d;%p2%dH"},
      {CAP_CURSOR_INVISIBLE, "\x1b[?25l"},
      {CAP_CURSOR_NORMAL, "\x1b[?25h"},
      {CAP_ENTER_ALT_CHARSET, "\x1b(0"},
      {CAP_EXIT_ALT_CHARSET, "\x1b(B"},
      {CAP_ENTER_BOLD, "\x1b[1m"},
      {CAP_ENTER_REVERSE, "\x1b[7m"},
      {CAP_EXIT_ATTRIBUTES, "\x1b(B\x1b[m"},
      {CAP_ENTER_CA_MODE, "\x1b[?1049h"},
      {CAP_EXIT_CA_MODE, "\x1b[?1049l"},
      {CAP_KEYPAD_XMIT, "\x1b[?1h\x1b="},
      {CAP_KEYPAD_LOCAL, "\x1b[?1l\x1b>"},
      {CAP_KEY_BACKSPACE, "\x7f"},
      {CAP_ACS_CHARS, "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"},
  };
  if (sixteen_colours) {
    // Colours 0 to 7 give 30 + n; 8 to 15 give 90 + (n - 8), so 15 becomes "\x1b[97m".
    d.strings[CAP_SET_A_FOREGROUND] = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
    d.strings[CAP_SET_A_BACKGROUND] = "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m";
  } else {
    // Writes p1 straight after the "3", so only 0 to 7 map onto the standard foreground codes.
    d.strings[CAP_SET_A_FOREGROUND] = "\x1b[3%p1%dm";
    d.strings[CAP_SET_A_BACKGROUND] = "\x1b[4%p1%dm";
  }
  return d;
}

bool builtin_wants_sixteen_colours(const std::string& term, const char* colorterm) {
  // Any non-empty COLORTERM is enough, whatever its value.
  if (colorterm != nullptr && colorterm[0] != '\0') return true;
  for (const char* more : {"256col", "16color", "direct", "truecolor", "kitty", "alacritty", "foot",
                           "ghostty", "wezterm"}) {
    // A plain substring test: "xterm-kitty" matches "kitty", "vte-256color" matches "256col".
    if (term.find(more) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> terminfo_candidates(const std::string& term, const char* terminfo,
                                             const char* home, const char* terminfo_dirs) {
  std::vector<std::string> paths;
  // A name that is empty, starts with '.' or contains '/' could resolve outside the terminfo
  // directories, so no path is offered for it.
  if (term.empty() || term[0] == '.' || term.find('/') != std::string::npos) return paths;
  const std::string system_dir = "/usr/share/terminfo";
  std::vector<std::string> dirs;
  if (terminfo != nullptr && terminfo[0] != '\0') dirs.push_back(terminfo);
  if (home != nullptr && home[0] != '\0') dirs.push_back(std::string(home) + "/.terminfo");
  if (terminfo_dirs != nullptr && terminfo_dirs[0] != '\0') {
    std::string list = terminfo_dirs;
    size_t start = 0;
    for (;;) {
      size_t colon = list.find(':', start);
      std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      // An empty element stands for the system directory: "/a:" yields "/a" and then
      // /usr/share/terminfo.
      dirs.push_back(dir.empty() ? system_dir : dir);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  // These three are always appended, so a valid name always gets at least six paths.
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) dirs.push_back(dir);
  char hex[3];
  // The second layout names the subdirectory by the first byte in hex: 'x' gives "78".
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs) {
    paths.push_back(dir + "/" + term[0] + "/" + term);
    paths.push_back(dir + "/" + hex + "/" + term);
  }
  return paths;
}

bool find_terminfo(const std::string& term, const char* terminfo, const char* home,
                   const char* terminfo_dirs, TerminalDescription& out) {
  for (const std::string& path : terminfo_candidates(term, terminfo, home, terminfo_dirs)) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    // Reads in 4 KiB chunks and stops once the cap is reached, so at most one chunk beyond
    // ENTRY_LIMIT is kept.
    while (bytes.size() < ENTRY_LIMIT && (got = read(fd, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    // A file that opens but does not parse is skipped and the search goes on.
    if (parse_terminfo(bytes, out)) return true;
  }
  return false;
}

namespace {

// The stack machine that fills a parameterized capability. Every step takes
// the capability at the byte after its '%' and returns the last byte it
// used.
class ParameterFiller {
 public:
  ParameterFiller(int p1, int p2) : params_{p1, p2} {}

  std::string fill(const char* capability) {
    for (const char* s = capability; *s != '\0'; ++s) {
      // Padding runs from "$<" to the next '>'; without a closing '>' the '$' is copied as plain
      // text.
      if (s[0] == '$' && s[1] == '<') {
        // Padding: the delay a slow terminal needs; nothing is sent for it.
        if (const char* end = std::strchr(s, '>')) {
          s = end;
          continue;
        }
      }
      if (*s != '%') {
        out_ += *s;
        continue;
      }
      // A '%' at the very end produces nothing.
      if (*++s == '\0') break;
      s = is_conversion(*s) ? convert(s) : operate(s);
      // A step may leave s on the terminator (a skipped branch that never closes); stopping here
      // keeps ++s from passing it.
      if (*s == '\0') break;
    }
    return out_;
  }

 private:
  // An empty stack gives 0, so a malformed capability yields zeros rather than failing.
  int pop() {
    if (stack_.empty()) return 0;
    int value = stack_.back();
    stack_.pop_back();
    return value;
  }

  // Lower-case names map to slots 0 to 25 and upper-case to 26 to 51; any other byte names no
  // variable.
  int* variable(char name) {
    if (name >= 'a' && name <= 'z') return &variables_[name - 'a'];
    if (name >= 'A' && name <= 'Z') return &variables_[26 + name - 'A'];
    return nullptr;
  }

  // %d, %2d, %02x, %:-3d ... (without the colon, %- and %+ are arithmetic).
  static bool is_conversion(char op) { return op == ':' || std::strchr("# 0123456789.doxXs", op) != nullptr; }

  // A printf conversion of the top of the stack. Widths are kept small.
  const char* convert(const char* s) {
    std::string format = "%";
    // The ':' only lets a '-' or '+' flag follow; it is not kept in the printf format.
    if (*s == ':') ++s;
    while (*s != '\0' && std::strchr("-+# 0", *s) != nullptr) format += *s++;
    // First pass reads the width; when a '.' follows, a second pass reads the precision.
    for (bool precision = false;; precision = true) {
      int number = -1;
      while (std::isdigit(static_cast<unsigned char>(*s))) {
        // Clamped at 999 while digits accumulate so a long digit run cannot overflow, then at 64
        // when written, which keeps the output within the 160-byte buffer.
        number = std::min(std::max(number, 0) * 10 + (*s++ - '0'), 999);
      }
      if (number >= 0) format += std::to_string(std::min(number, 64));
      if (precision || *s != '.') break;
      format += *s++;
    }
    // Any other letter, 's' included, is printed as %d; the letter is consumed either way.
    char conversion = *s != '\0' && std::strchr("doxX", *s) != nullptr ? *s : 'd';
    format += conversion;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format.c_str(), pop());
    out_ += buffer;
    return s;
  }

  // Everything but a conversion: parameters, variables, constants, the
  // conditional and the operators.
  const char* operate(const char* s) {
    switch (*s) {
      case '%': out_ += '%'; return s;
      case 'c': out_ += static_cast<char>(pop()); return s;
      case 'p':
        // Pushes the parameter and consumes its digit; without a digit nothing is pushed.
        if (s[1] >= '1' && s[1] <= '9') stack_.push_back(params_[*++s - '1']);
        return s;
      case 'P':
        if (int* v = variable(s[1])) *v = pop();
        // Consumes the variable name even when it is not a letter, unless it is the terminator.
        return s[1] != '\0' ? s + 1 : s;
      case 'g':
        if (int* v = variable(s[1])) stack_.push_back(*v);
        return s[1] != '\0' ? s + 1 : s;
      case '\'':
        if (s[1] == '\0') return s;
        stack_.push_back(static_cast<unsigned char>(s[1]));
        // %'c' pushes the character's code and also consumes the closing quote; without one only
        // the character is consumed.
        return s + (s[2] == '\'' ? 2 : 1);
      case '{': return constant(s);
      // Replaces the popped value with 0 instead of a string length.
      case 'l': pop(); stack_.push_back(0); return s;
      // Makes the first two parameters one-based for every later %p1 and %p2: cursor address (4,
      // 9) becomes "5;10".
      case 'i': ++params_[0]; ++params_[1]; return s;
      case '!': stack_.push_back(!pop()); return s;
      case '~': stack_.push_back(~pop()); return s;
      // Markers only: %? needs no action, and a %; reached in a taken branch just ends it.
      case '?': case ';': return s;
      // A false condition jumps past the then part to its %e or %;; a true one goes on into the
      // then part.
      case 't': return pop() ? s : skip_branch(s + 1, true);
      // Reaching %e means the then part has just run, so the else part is skipped up to the
      // matching %;.
      case 'e': return skip_branch(s + 1, false);
      default: {
        // The second operand is popped first, so "%p1%p2%-" computes p1 - p2.
        int b = pop();
        int a = pop();
        int result = 0;
        if (binary(*s, a, b, result)) stack_.push_back(result);
        return s;
      }
    }
  }

  // %{123}
  const char* constant(const char* s) {
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(s[1]))) {
      // Unsigned arithmetic wraps instead of overflowing on a long digit run.
      value = static_cast<int>(static_cast<unsigned>(value) * 10u + static_cast<unsigned>(*++s - '0'));
    }
    // A missing '}' is tolerated; the value is pushed all the same.
    if (s[1] == '}') ++s;
    stack_.push_back(value);
    return s;
  }

  // Wrapping arithmetic: an entry cannot make the run overflow. False for
  // an unknown operator, which leaves nothing.
  static bool binary(char op, int a, int b, int& result) {
    auto ua = static_cast<unsigned>(a);
    auto ub = static_cast<unsigned>(b);
    switch (op) {
      case '+': result = static_cast<int>(ua + ub); return true;
      case '-': result = static_cast<int>(ua - ub); return true;
      case '*': result = static_cast<int>(ua * ub); return true;
      // Dividing by -1 is done as unsigned negation, so INT_MIN / -1 gives INT_MIN instead of
      // overflowing; dividing by zero gives 0.
      case '/': result = b == 0 ? 0 : b == -1 ? static_cast<int>(0u - ua) : a / b; return true;
      // For b == -1 the remainder is always 0, and returning it directly avoids INT_MIN % -1.
      case 'm': result = b == 0 || b == -1 ? 0 : a % b; return true;
      case '&': result = a & b; return true;
      case '|': result = a | b; return true;
      case '^': result = a ^ b; return true;
      case '=': result = a == b; return true;
      case '<': result = a < b; return true;
      case '>': result = a > b; return true;
      case 'A': result = a && b; return true;
      case 'O': result = a || b; return true;
      default: return false;
    }
  }

  // The text built so far; fill returns it.
  std::string out_;
  // Nine slots for %p1 to %p9; only the first two are ever set from the arguments.
  int params_[9] = {};
  int variables_[52] = {};
  std::vector<int> stack_;
};

}  // namespace

std::string fill_parameters(const char* capability, int p1, int p2) {
  // Lets callers pass get() of a capability the terminal lacks and receive an empty sequence.
  if (capability == nullptr) return "";
  // A fresh filler each call, so stack and variables never carry over between capabilities.
  return ParameterFiller(p1, p2).fill(capability);
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* chosen = nullptr;
  // Only the first variable that is set and non-empty is looked at, even when it names no UTF-8
  // codeset.
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && value[0] != '\0') {
      chosen = value;
      break;
    }
  }
  if (chosen == nullptr) return false;
  const char* dot = std::strchr(chosen, '.');
  if (dot == nullptr) return false;
  std::string codeset;
  // Codeset runs from the dot to '@' or the end, with '-' and '_' dropped and letters lowered:
  // "UTF-8@euro" becomes "utf8".
  for (const char* c = dot + 1; *c != '\0' && *c != '@'; ++c) {
    if (*c == '-' || *c == '_') continue;
    codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return codeset == "utf8";
}

}  // namespace bundlet
