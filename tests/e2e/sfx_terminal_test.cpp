// bundlet-sfx at a real terminal: a program with nothing appended shows the
// index error box; the terminal is given back on every way out.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "pty_harness.h"

namespace bundlet::e2e {
namespace {

constexpr const char* PROMPT = "Press ENTER to exit this program.";

// The error box as it stands at rows 4 to 17, columns 14 to 63.
const char* const ERROR_BOX[] = {
    "┌────────────────────────────────────────────────┐",
    "│                   Error                        │",
    "│────────────────────────────────────────────────│",
    "│  ╔═════════╗   The file index table            │",
    "│  ║         ║   contains errors.  Get a new     │",
    "│  ║    !    ║   copy of this program.  The      │",
    "│  ║         ║   copy program cannot             │",
    "│  ╚═════════╝   continue.                       │",
    "│                                                │",
    "│                                                │",
    "│────────────────────────────────────────────────│",
    "│  Press ENTER to exit this program.             │",
    "│                                                │",
    "└────────────────────────────────────────────────┘",
};

void expect_error_box(PtySession& session, int top, int left) {
  std::vector<std::string> box(std::begin(ERROR_BOX), std::end(ERROR_BOX));
  if (session.wait_for_block(top, left, box)) return;
  for (size_t i = 0; i < box.size(); ++i) {
    EXPECT_EQ(session.text_at(top + static_cast<int>(i), left, 50), box[i]) << "box row " << i;
  }
}

class SfxTerminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    stub_ = copy_sfx(dir_.path());
  }

  // Starts the stub at a terminal of that size and type.
  void start(int rows, int columns, const std::string& term = "xterm-256color",
             std::map<std::string, std::string> environment = {}) {
    PtyOptions options;
    options.rows = rows;
    options.columns = columns;
    options.term = term;
    options.directory = dir_.path();
    options.environment = std::move(environment);
    ASSERT_TRUE(session_.start(stub_, options)) << session_.error();
  }

  // Waits for the error box with its top left corner at (top, left).
  void expect_box_at(int top, int left) { expect_error_box(session_, top, left); }

  // ENTER ends the run with status 1, the terminal as it was found.
  void expect_enter_ends_run() {
    session_.press(Key::ENTER);
    ExitStatus status = session_.wait_exit();
    EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
    EXPECT_TRUE(session_.on_main_screen());
    EXPECT_TRUE(session_.terminal_in_line_mode());
    // Nothing of the run stays on the display, an alternate screen to
    // leave or not (the Linux console, a VT100).
    EXPECT_EQ(session_.screen_text().find_first_not_of(" \n"), std::string::npos) << session_.screen_text();
  }

  TempDir dir_;
  std::string stub_;
  PtySession session_;
};

TEST_F(SfxTerminal, IndexErrorBoxIsBrightWhiteOnRedAndWaitsForEnter) {
  start(25, 80);
  expect_box_at(4, 14);
  EXPECT_EQ(session_.text_at(5, 34, 5), "Error");
  EXPECT_EQ(session_.text_at(9, 22, 1), "!");
  EXPECT_EQ(session_.bells(), 2);
  EXPECT_FALSE(session_.cursor_visible());
  for (int row = 4; row <= 17; ++row) {
    for (int column = 14; column <= 63; ++column) {
      Cell cell = session_.cell(row, column);
      ASSERT_EQ(cell.foreground, 15) << row << "," << column;
      ASSERT_EQ(cell.background, 1) << row << "," << column;
      ASSERT_FALSE(cell.bold);
    }
  }
  // Around the box: blanks in light grey on black.
  Cell outside = session_.cell(3, 14);
  EXPECT_EQ(outside.text(), " ");
  EXPECT_EQ(outside.foreground, 7);
  EXPECT_EQ(outside.background, 0);
  EXPECT_EQ(session_.cell(18, 63).background, 0);

  // Only ENTER ends the wait.
  for (Key key : {Key::ESCAPE, Key::F3, Key::PG_DN, Key::PG_UP, Key::LEFT, Key::RIGHT, Key::DEL,
                  Key::BACKSPACE, Key::TAB, Key::UP}) {
    session_.press(key);
  }
  session_.type("x é");
  session_.settle();
  EXPECT_TRUE(session_.running());
  expect_box_at(4, 14);
  expect_enter_ends_run();
}

TEST_F(SfxTerminal, EightyByTwentyFourShowsTheTopRowsUnshifted) {
  start(24, 80);
  expect_box_at(4, 14);
  expect_enter_ends_run();
}

TEST_F(SfxTerminal, LargerTerminalShowsThePageCentred) {
  start(31, 100);
  expect_box_at(4 + 3, 14 + 10);
  expect_enter_ends_run();
}

TEST_F(SfxTerminal, TooSmallTerminalAsksToBeEnlargedAndGoesOnWhenItIs) {
  start(20, 60);
  ASSERT_TRUE(session_.wait_for_text("at least 80 × 24")) << session_.screen_text();
  session_.press(Key::ENTER);  // held, not read
  session_.settle();
  EXPECT_TRUE(session_.running());
  session_.resize(22, 90);  // wider, still too low
  session_.settle();
  EXPECT_TRUE(session_.contains("at least 80 × 24")) << session_.screen_text();
  session_.resize(25, 80);
  expect_box_at(4, 14);
  EXPECT_FALSE(session_.contains("at least"));
  // The ENTER typed while held was thrown away with the type-ahead.
  EXPECT_TRUE(session_.running());
  expect_enter_ends_run();
}

TEST_F(SfxTerminal, ShrinkingWhileTheBoxWaitsHoldsAndRedraws) {
  start(25, 80);
  expect_box_at(4, 14);
  session_.resize(20, 70);
  ASSERT_TRUE(session_.wait_for_text("at least 80 × 24")) << session_.screen_text();
  session_.press(Key::ENTER);  // thrown away: it would end the run if it were kept
  session_.settle();
  session_.resize(27, 84);
  expect_box_at(4 + 1, 14 + 2);
  session_.settle();
  EXPECT_TRUE(session_.running());
  expect_enter_ends_run();
}

struct SignalCase {
  const char* name;
  int signal_number;  // sent with kill, or 0
  Key key;            // typed when no signal is sent
  int status;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SfxSignals : public SfxTerminal, public testing::WithParamInterface<SignalCase> {};

TEST_P(SfxSignals, SignalRestoresTheTerminalAndEndsWith128PlusSignal) {
  const SignalCase& c = GetParam();
  start(25, 80);
  expect_box_at(4, 14);
  EXPECT_FALSE(session_.on_main_screen());
  EXPECT_FALSE(session_.terminal_in_line_mode());
  if (c.signal_number != 0) {
    session_.send_signal(c.signal_number);
  } else {
    session_.press(c.key);
  }
  ExitStatus status = session_.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(c.status)) << status;
  EXPECT_TRUE(session_.on_main_screen());
  EXPECT_TRUE(session_.terminal_in_line_mode());
  EXPECT_TRUE(session_.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Signals, SfxSignals,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM, Key::ENTER, 143},
                                         SignalCase{"SIGHUP", SIGHUP, Key::ENTER, 129},
                                         SignalCase{"SIGQUIT", SIGQUIT, Key::ENTER, 131},
                                         SignalCase{"CtrlC", 0, Key::CTRL_C, 130}),
                         [](const testing::TestParamInfo<SignalCase>& param) { return param.param.name; });

struct ColourCase {
  const char* name;
  const char* term;
  const char* no_color;  // NO_COLOR, or null to leave it unset
  int foreground;        // palette index, -1 for the terminal's default, -2 an RGB value
  int background;
  bool bold;
  bool reverse;
  const char* terminfo = nullptr;  // the source of TERM's entry, compiled for the test
  uint32_t foreground_rgb = 0;     // with -2
  uint32_t background_rgb = 0;
};

// A direct-colour entry as the "-direct" ones of ncurses: above 7 the
// colour capabilities take an RGB value.
const char* const DIRECT_ENTRY = R"(xterm-direct|a terminal whose colours are RGB values,
	am, bce, xenl, RGB,
	colors#0x1000000, cols#80, lines#24, pairs#0x10000,
	acsc=``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~,
	bel=^G, bold=\E[1m, civis=\E[?25l, clear=\E[H\E[2J,
	cnorm=\E[?12l\E[?25h, cup=\E[%i%p1%d;%p2%dH, rev=\E[7m,
	rmacs=\E(B, rmcup=\E[?1049l, rmkx=\E[?1l\E>, sgr0=\E(B\E[m,
	smacs=\E(0, smcup=\E[?1049h, smkx=\E[?1h\E=,
	kbs=^?, kcub1=\EOD, kcuf1=\EOC, kdch1=\E[3~, kent=\EOM,
	kf3=\EOR, knp=\E[6~, kpp=\E[5~,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e48:2:%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e38:2:%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,
)";

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class SfxColours : public SfxTerminal, public testing::WithParamInterface<ColourCase> {};

TEST_P(SfxColours, ErrorBoxLooksRightForTheTerminalsColours) {
  const ColourCase& c = GetParam();
  std::map<std::string, std::string> environment;
  if (c.no_color != nullptr) environment["NO_COLOR"] = c.no_color;
  if (c.terminfo != nullptr) {
    if (access("/usr/bin/tic", X_OK) != 0) GTEST_SKIP() << "tic is missing (ncurses-bin)";
    std::string source = dir_.file("entry.src");
    ASSERT_TRUE(write_file(source, c.terminfo));
    std::string compile = "/usr/bin/tic -x -o '" + dir_.file("terminfo") + "' '" + source + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    environment["TERMINFO"] = dir_.file("terminfo");
  }
  start(25, 80, c.term, environment);
  expect_box_at(4, 14);
  Cell cell = session_.cell(5, 34);
  EXPECT_EQ(cell.text(), "E");
  EXPECT_EQ(cell.foreground, c.foreground);
  EXPECT_EQ(cell.background, c.background);
  if (c.foreground == -2) {
    EXPECT_EQ(cell.foreground_rgb, c.foreground_rgb) << std::hex << cell.foreground_rgb;
    EXPECT_EQ(cell.background_rgb, c.background_rgb) << std::hex << cell.background_rgb;
  }
  EXPECT_EQ(cell.bold, c.bold);
  EXPECT_EQ(cell.reverse, c.reverse);
  expect_enter_ends_run();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SfxColours,
    testing::Values(
        // 16 colours: bright white is a colour of its own.
        ColourCase{"Xterm256", "xterm-256color", nullptr, 15, 1, false, false},
        // 8 colours: bright white is white shown bold.
        ColourCase{"LinuxConsole", "linux", nullptr, 7, 1, true, false},
        // NO_COLOR or no colours at all: the monochrome look, reverse video.
        ColourCase{"NoColor", "xterm-256color", "1", -1, -1, false, true},
        ColourCase{"EmptyNoColorIsUnset", "xterm-256color", "", 15, 1, false, false},
        ColourCase{"Vt100", "vt100", nullptr, -1, -1, false, true},
        // A type this system does not know: the built-in description, 8
        // colours unless the name or COLORTERM promises more.
        ColourCase{"UnknownType", "no-such-terminal", nullptr, 7, 1, true, false},
        ColourCase{"UnknownKittyType", "xterm-kitty", nullptr, 15, 1, false, false},
        // Colours as RGB values: the PC palette's bright white on red.
        ColourCase{"DirectColour", "xterm-direct", nullptr, -2, -2, false, false, DIRECT_ENTRY, 0xFFFFFF,
                   0xAA0000}),
    [](const testing::TestParamInfo<ColourCase>& param) { return param.param.name; });

TEST_F(SfxTerminal, OutsideUtf8TheBoxIsDrawnWithTheLineDrawingSet) {
  PtyOptions options;
  options.locale = "C";
  options.directory = dir_.path();
  ASSERT_TRUE(session_.start(stub_, options)) << session_.error();
  // The line-drawing set has single lines only.
  std::vector<std::string> box;
  for (std::string row : ERROR_BOX) {
    for (auto [from, to] : {std::pair{"╔", "┌"}, {"╗", "┐"}, {"╚", "└"}, {"╝", "┘"},
                            {"═", "─"}, {"║", "│"}}) {
      for (size_t at = row.find(from); at != std::string::npos; at = row.find(from, at)) {
        row.replace(at, std::string(from).size(), to);
      }
    }
    box.push_back(row);
  }
  EXPECT_TRUE(session_.wait_for_block(4, 14, box)) << session_.screen_text();
  expect_enter_ends_run();
}

TEST(SfxWithoutTerminal, SaysSoInOneLineAndTouchesNothing) {
  TempDir dir;
  std::string stub = copy_sfx(dir.path());
  PipeRun run = run_without_terminal(stub, {"extra", "arguments"}, dir.path(), "\r\n");
  EXPECT_EQ(run.status, ExitStatus::code_of(1)) << run.status;
  EXPECT_EQ(run.output, "");
  // The bundle by the name it was started with, and how to go on.
  EXPECT_EQ(run.errors, "setup: this installer needs an interactive terminal; to install without "
                        "one: " + stub + " --accept-licence [--target DIR] (" + stub +
                        " --licence shows the licence)\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"setup"});
}

TEST(SfxWithoutTerminal, OutputIntoAFileIsRefusedToo) {
  TempDir dir;
  std::string stub = copy_sfx(dir.path());
  PtyOptions options;
  options.columns = 160;
  options.directory = dir.path();
  options.arguments = {"-c", "exec ./setup > out.txt"};
  PtySession session;
  ASSERT_TRUE(session.start("/bin/sh", options)) << session.error();
  ExitStatus status = session.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  EXPECT_TRUE(session.contains("setup: this installer needs an interactive terminal; to install "
                               "without one: ./setup --accept-licence"))
      << session.screen_text();
  EXPECT_EQ(read_file(dir.file("out.txt")), "");
  EXPECT_TRUE(session.terminal_in_line_mode());
}

// A terminal type that cannot place the cursor is refused before anything
// is sent.
TEST(SfxWithoutTerminal, DumbTerminalIsRefusedBeforeAnythingIsSent) {
  TempDir dir;
  std::string stub = copy_sfx(dir.path());
  PtyOptions options;
  options.term = "dumb";
  options.columns = 160;  // the whole line on one row
  options.directory = dir.path();
  PtySession session;
  ASSERT_TRUE(session.start(stub, options)) << session.error();
  ExitStatus status = session.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  EXPECT_TRUE(session.contains("setup: this installer needs an interactive terminal "
                               "(the terminal type \"dumb\" cannot place the cursor); to install "
                               "without one: "))
      << session.screen_text();
  EXPECT_TRUE(session.on_main_screen());
  EXPECT_TRUE(session.terminal_in_line_mode());
}

TEST(SfxWithoutTerminal, UnsetTermIsRefused) {
  TempDir dir;
  std::string stub = copy_sfx(dir.path());
  PtyOptions options;
  options.unset = {"TERM"};
  options.columns = 160;
  options.directory = dir.path();
  PtySession session;
  ASSERT_TRUE(session.start(stub, options)) << session.error();
  EXPECT_EQ(session.wait_exit(), ExitStatus::code_of(1));
  EXPECT_TRUE(session.contains("setup: this installer needs an interactive terminal "
                               "(TERM is not set); to install without one: "))
      << session.screen_text();
}

// Ctrl-Z needs a shell with job control: a program without one cannot stop.
TEST(SfxUnderShell, CtrlZSuspendsAndTheResumedRunRedrawsItsPage) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  TempDir dir;
  std::string stub = copy_sfx(dir.path());
  PtyOptions options;
  options.directory = dir.path();
  options.arguments = {"--norc", "--noprofile", "-i"};
  options.environment["PS1"] = "ready$ ";
  PtySession shell;
  ASSERT_TRUE(shell.start("/bin/bash", options)) << shell.error();
  ASSERT_TRUE(shell.wait_for_text("ready$")) << shell.screen_text();
  shell.type(stub + "\r");
  expect_error_box(shell, 4, 14);

  shell.send("\x1a");
  ASSERT_TRUE(shell.wait_for_text("Stopped")) << shell.screen_text();
  EXPECT_TRUE(shell.on_main_screen());
  EXPECT_FALSE(shell.contains(PROMPT));

  shell.type("fg\r");
  expect_error_box(shell, 4, 14);
  EXPECT_FALSE(shell.on_main_screen());

  shell.press(Key::ENTER);
  ASSERT_TRUE(shell.wait_until([&] { return shell.on_main_screen(); })) << shell.screen_text();
  shell.type("echo status=$?\r");
  EXPECT_TRUE(shell.wait_for_text("status=1")) << shell.screen_text();
  shell.type("exit\r");
  EXPECT_EQ(shell.wait_exit(), ExitStatus::code_of(0));
}

}  // namespace
}  // namespace bundlet::e2e
