// What the run needs to know of a terminal: the capabilities of its terminfo
// entry (read from the compiled file, no library involved) or of the
// built-in description of an xterm-compatible terminal, and how to fill a
// capability's parameters.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bundlet {

// Places of the string capabilities the run uses in a compiled entry.
enum Capability : int {
  CAP_BELL = 1,
  CAP_CLEAR_SCREEN = 5,
  CAP_CURSOR_ADDRESS = 10,
  CAP_CURSOR_INVISIBLE = 13,
  CAP_CURSOR_NORMAL = 16,
  CAP_ENTER_ALT_CHARSET = 25,
  CAP_ENTER_BOLD = 27,
  CAP_ENTER_CA_MODE = 28,
  CAP_ENTER_REVERSE = 34,
  CAP_EXIT_ALT_CHARSET = 38,
  CAP_EXIT_ATTRIBUTES = 39,
  CAP_EXIT_CA_MODE = 40,
  CAP_KEY_BACKSPACE = 55,
  CAP_KEY_DC = 59,
  CAP_KEY_DOWN = 61,
  CAP_KEY_F1 = 66,
  CAP_KEY_F10 = 67,
  CAP_KEY_F2 = 68,
  CAP_KEY_F3 = 69,
  CAP_KEY_F4 = 70,
  CAP_KEY_F5 = 71,
  CAP_KEY_F6 = 72,
  CAP_KEY_F7 = 73,
  CAP_KEY_F8 = 74,
  CAP_KEY_F9 = 75,
  CAP_KEY_HOME = 76,
  CAP_KEY_IC = 77,
  CAP_KEY_LEFT = 79,
  CAP_KEY_NPAGE = 81,
  CAP_KEY_PPAGE = 82,
  CAP_KEY_RIGHT = 83,
  CAP_KEY_UP = 87,
  CAP_KEYPAD_LOCAL = 88,
  CAP_KEYPAD_XMIT = 89,
  CAP_ACS_CHARS = 146,
  CAP_ENA_ACS = 155,
  CAP_KEY_END = 164,
  CAP_KEY_ENTER = 165,
  CAP_KEY_F11 = 216,
  CAP_KEY_F12 = 217,
  CAP_SET_FOREGROUND = 302,  // the older, non-ANSI colour numbering
  CAP_SET_BACKGROUND = 303,
  CAP_SET_A_FOREGROUND = 359,
  CAP_SET_A_BACKGROUND = 360,
};

struct TerminalDescription {
  std::string names;  // "xterm-256color|xterm with 256 colors"
  int colours = -1;   // max_colors; -1 when the entry does not say
  std::map<int, std::string> strings;

  // The capability, or null when the terminal lacks it.
  const char* get(int capability) const;
  bool has(int capability) const { return get(capability) != nullptr; }
};

// Reads a compiled terminfo entry (the classic format or the one with 32-bit
// numbers). False when `bytes` is not one.
bool parse_terminfo(const std::string& bytes, TerminalDescription& out);

// The built-in description: sequences that xterm, VTE, kitty, alacritty,
// foot, tmux, screen and the Linux console all accept. 16 colours when
// `sixteen_colours`, else 8 with the bright ones shown bold.
TerminalDescription builtin_xterm_description(bool sixteen_colours);

// Whether the built-in description for a terminal unknown here should offer
// 16 colours: its name promises more than 8, or COLORTERM is set.
bool builtin_wants_sixteen_colours(const std::string& term, const char* colorterm);

// The files that may hold the entry of `term`, in the order the terminfo
// library looks: $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS (an empty
// one standing for the system directory), then /etc/terminfo, /lib/terminfo
// and /usr/share/terminfo; in each both the letter and the hexadecimal
// layout. Empty for a name that cannot be an entry (empty, with "/", or
// starting with ".").
std::vector<std::string> terminfo_candidates(const std::string& term, const char* terminfo,
                                             const char* home, const char* terminfo_dirs);

// Reads the entry of `term` from the first of terminfo_candidates that
// holds one. False when none does.
bool find_terminfo(const std::string& term, const char* terminfo, const char* home,
                   const char* terminfo_dirs, TerminalDescription& out);

// A capability with its parameters filled in (%p1, %d, %i, %?..%;, ...) and
// its padding ($<5>) left out.
std::string fill_parameters(const char* capability, int p1 = 0, int p2 = 0);

// Whether the locale of the run takes UTF-8, from LC_ALL, LC_CTYPE and LANG
// as the C library ranks them (the first one set and not empty decides).
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace bundlet
