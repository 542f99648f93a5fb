/*
 * Checks the terminfo reader, the path search, the parameter filler, the built-in description and
 * the locale test against hand-built inputs. compiled_entry assembles a compiled entry byte by
 * byte with put16 and put32, so the parser can be fed both number widths and deliberately damaged
 * copies. One test reads the installed xterm-256color entry and skips itself where the system has
 * none.
 */
#include "terminal/terminal_description.h"

#include <gtest/gtest.h>


namespace bundlet {
namespace {

// Little-endian, matching the byte order the parser reads.
void put16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, int32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// A compiled entry: names "t1|test", 3 booleans (so the numbers need the
// even-byte pad), 14 numbers with max_colors `colours`, strings bell, a
// cancelled clear, and cursor_address.
std::string compiled_entry(bool wide, int32_t colours) {
  std::string names = "t1|test";
  std::string table;
  table += std::string("\a") + '\0';
  int cup_at = static_cast<int>(table.size());
  table += std::string("\x1b[%i%p1%d;%p2%dH") + '\0';
  std::string out;
  put16(out, wide ? 01036 : 0432);
  // The name size counts the terminating NUL, 8 for "t1|test".
  put16(out, static_cast<int>(names.size() + 1));
  put16(out, 3);
  put16(out, 14);
  put16(out, 11);
  put16(out, static_cast<int>(table.size()));
  out += names + '\0';
  out += std::string("\1\0\1", 3);
  // 12 + 8 + 3 ends at byte 23, so one pad byte is added, the same pad the parser expects.
  if (out.size() % 2) out += '\0';
  for (int i = 0; i < 14; ++i) {
    // Index 13 is max_colors; every other number is absent.
    int32_t value = i == 13 ? colours : -1;
    if (wide) {
      put32(out, value);
    } else {
      put16(out, value);
    }
  }
  // Index 1 is bell at offset 0, index 5 (clear screen) is cancelled, index 10 is cursor_address;
  // the rest are absent.
  const int offsets[11] = {-1, 0, -1, -1, -1, -2, -1, -1, -1, -1, cup_at};
  for (int offset : offsets) put16(out, offset);
  return out + table;
}

TEST(Terminfo, ReadsBothCompiledFormats) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit numbers" : "16-bit numbers");
    TerminalDescription d;
    // 0x1000000 does not fit in 16 bits, so reading it back proves the 32-bit numbers are used.
    ASSERT_TRUE(parse_terminfo(compiled_entry(wide, wide ? 0x1000000 : 8), d));
    EXPECT_EQ(d.names, "t1|test");
    EXPECT_EQ(d.colours, wide ? 0x1000000 : 8);
    ASSERT_NE(d.get(CAP_BELL), nullptr);
    EXPECT_STREQ(d.get(CAP_BELL), "\a");
    EXPECT_STREQ(d.get(CAP_CURSOR_ADDRESS), "\x1b[%i%p1%d;%p2%dH");
    EXPECT_FALSE(d.has(CAP_CLEAR_SCREEN));  // cancelled
    EXPECT_FALSE(d.has(CAP_CURSOR_INVISIBLE));
  }
}

TEST(Terminfo, RefusesWhatIsNoEntry) {
  std::string entry = compiled_entry(false, 8);
  TerminalDescription d;
  EXPECT_FALSE(parse_terminfo("", d));
  EXPECT_FALSE(parse_terminfo("#!/bin/sh\necho not terminfo\n", d));
  // Removing three bytes from the table makes the bounds check fail.
  EXPECT_FALSE(parse_terminfo(entry.substr(0, entry.size() - 3), d));  // the table cut short
  std::string bad_magic = entry;
  // Changing the first byte leaves neither magic value.
  bad_magic[0] = 0x1B;
  EXPECT_FALSE(parse_terminfo(bad_magic, d));
  // The untouched entry still parses, so each refusal above comes from its own change.
  EXPECT_TRUE(parse_terminfo(entry, d));
}

TEST(Terminfo, ColoursAbsentIsMinusOne) {
  TerminalDescription d;
  // A stored -1 for max_colors must come back as -1.
  ASSERT_TRUE(parse_terminfo(compiled_entry(false, -1), d));
  EXPECT_EQ(d.colours, -1);
}

// The entries this system installs, as the run reads them.
TEST(Terminfo, ReadsTheSystemsXtermEntry) {
  TerminalDescription d;
  if (!find_terminfo("xterm-256color", nullptr, nullptr, nullptr, d)) {
    GTEST_SKIP() << "no terminfo entry for xterm-256color here";
  }
  EXPECT_NE(d.names.find("xterm-256color"), std::string::npos);
  EXPECT_EQ(d.colours, 256);
  // %i turns the zero-based (4, 9) into row 5, column 10.
  EXPECT_EQ(fill_parameters(d.get(CAP_CURSOR_ADDRESS), 4, 9), "\x1b[5;10H");
  EXPECT_STREQ(d.get(CAP_KEY_NPAGE), "\x1b[6~");
  EXPECT_STREQ(d.get(CAP_KEY_F3), "\x1bOR");
  EXPECT_STREQ(d.get(CAP_ENTER_CA_MODE), "\x1b[?1049h\x1b[22;0;0t");
}

TEST(Terminfo, CandidatesInTheLibrarysOrder) {
  std::vector<std::string> expected = {
      "/opt/ti/x/xterm",      "/opt/ti/78/xterm",      "/home/me/.terminfo/x/xterm",
      "/home/me/.terminfo/78/xterm", "/a/x/xterm",     "/a/78/xterm",
      "/usr/share/terminfo/x/xterm", "/usr/share/terminfo/78/xterm",  // the empty one
      "/etc/terminfo/x/xterm", "/etc/terminfo/78/xterm", "/lib/terminfo/x/xterm",
      "/lib/terminfo/78/xterm", "/usr/share/terminfo/x/xterm", "/usr/share/terminfo/78/xterm",
  };
  // "/a:" gives "/a" and then, for its empty element, the system directory, ahead of the three
  // fixed directories.
  EXPECT_EQ(terminfo_candidates("xterm", "/opt/ti", "/home/me", "/a:"), expected);
  // Empty variables add nothing, leaving the three fixed directories in two layouts each.
  EXPECT_EQ(terminfo_candidates("xterm", "", "", "").size(), 6u);
  for (const char* bad : {"", "../../etc/passwd", "a/b", ".hidden"}) {
    // Each of these names would escape the directories or names nothing, so no path may be
    // produced.
    EXPECT_TRUE(terminfo_candidates(bad, nullptr, "/home/me", nullptr).empty()) << bad;
  }
}

TEST(FillParameters, ComputesWhatTheTerminalsAsk) {
  // The three-way colour form: below 8 "3n", below 16 "9(n-8)", otherwise "38;5;n"; 12 gives "94".
  const char* xterm_colour = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  const struct {
    const char* capability;
    int p1, p2;
    const char* filled;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 0, 0, "\x1b[1;1H"},
      {"\x1b[%i%p1%d;%p2%dH", 23, 79, "\x1b[24;80H"},
      {"\x1b[%i%p1%d;%p2%dH$<5>", 2, 3, "\x1b[3;4H"},  // padding left out
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", 1, 2, "\x1b=!\""},
      {xterm_colour, 3, 0, "\x1b[33m"},
      {xterm_colour, 12, 0, "\x1b[94m"},
      {xterm_colour, 200, 0, "\x1b[38;5;200m"},
      {"\x1b[3%p1%dm", 5, 0, "\x1b[35m"},
      {"%p1%02d|%p1%3d|%p1%x|%p1%:-3d|", 7, 0, "07|  7|7|7  |"},
      {"%p1%{10}%*%p2%+%d %p1%p2%-%d %p2%p1%/%d %p2%p1%m%d", 3, 7, "37 -4 2 1"},
      {"%p1%Pa%ga%ga%+%d%%", 21, 0, "42%"},
      {"%?%p1%t1%e0%;%?%p2%!%t-%;", 0, 0, "0-"},
      {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", 2, 0, "two"},
      {"%?%p1%t%?%p2%tboth%eonly%;%enone%;", 1, 0, "only"},
      // Nothing an entry computes can overflow or divide by zero.
      {"%p1%p2%*%d %p1%{0}%/%d %p1%p2%/%d %p1%p2%m%d", -2147483647 - 1, -1, "-2147483648 0 -2147483648 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_parameters(c.capability, c.p1, c.p2), c.filled) << c.capability;
  }
  // A missing capability fills to an empty string.
  EXPECT_EQ(fill_parameters(nullptr), "");
}

TEST(BuiltinDescription, DrivesAnXtermCompatibleTerminal) {
  for (bool sixteen : {false, true}) {
    TerminalDescription d = builtin_xterm_description(sixteen);
    EXPECT_EQ(d.colours, sixteen ? 16 : 8);
    EXPECT_EQ(fill_parameters(d.get(CAP_CURSOR_ADDRESS), 0, 0), "\x1b[1;1H");
    EXPECT_EQ(fill_parameters(d.get(CAP_SET_A_FOREGROUND), 4), "\x1b[34m");
    EXPECT_EQ(fill_parameters(d.get(CAP_SET_A_BACKGROUND), 1), "\x1b[41m");
    // Colour 15 goes through the bright branch with 16 colours; the 8-colour form writes the
    // number after "3" unchanged.
    EXPECT_EQ(fill_parameters(d.get(CAP_SET_A_FOREGROUND), 15), sixteen ? "\x1b[97m" : "\x1b[315m");
    for (int capability : {CAP_ENTER_CA_MODE, CAP_EXIT_CA_MODE, CAP_CURSOR_INVISIBLE, CAP_CURSOR_NORMAL,
                           CAP_EXIT_ATTRIBUTES, CAP_CLEAR_SCREEN, CAP_ACS_CHARS, CAP_BELL}) {
      EXPECT_TRUE(d.has(capability)) << capability;
    }
  }
  EXPECT_TRUE(builtin_wants_sixteen_colours("xterm-kitty", nullptr));
  EXPECT_TRUE(builtin_wants_sixteen_colours("foot", nullptr));
  EXPECT_TRUE(builtin_wants_sixteen_colours("vte-256color", nullptr));
  // A set COLORTERM decides even for a name that matches nothing.
  EXPECT_TRUE(builtin_wants_sixteen_colours("linux", "truecolor"));
  EXPECT_FALSE(builtin_wants_sixteen_colours("linux", nullptr));
  // An empty COLORTERM counts as unset.
  EXPECT_FALSE(builtin_wants_sixteen_colours("screen", ""));
}

TEST(LocaleIsUtf8, TheFirstVariableSetDecides) {
  const struct {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, "de_DE.UTF-8@euro", "C", true},
      {"", "", "fr_FR.Utf_8", true},
      {"C", "en_US.UTF-8", "en_US.UTF-8", false},  // LC_ALL wins
      {nullptr, "POSIX", "en_US.UTF-8", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "UTF-8", false},  // no codeset part
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace bundlet
