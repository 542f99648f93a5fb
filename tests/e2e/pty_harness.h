// Runs a real program on a pseudo-terminal and reads its screen through
// libvterm, as a user at a terminal would see it.
//
//   TempDir dir;                                   // removed after the test
//   std::string bundle = write_bundle(dir.path(), "setup", spec);
//   PtyOptions options;                            // 80 x 25, xterm-256color
//   options.directory = dir.path();
//   PtySession s;
//   ASSERT_TRUE(s.start(bundle, options)) << s.error();
//   ASSERT_TRUE(s.wait_for_block(4, 14, expected_box_rows)) << s.screen_text();
//   EXPECT_EQ(s.text_at(15, 17, 33), "Press ENTER to exit this program.");
//   Cell c = s.cell(5, 34);                        // code point, colours, bold
//   s.press(Key::ENTER);
//   ExitStatus status = s.wait_exit();
//   EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
//   EXPECT_TRUE(s.on_main_screen());
//   EXPECT_TRUE(s.terminal_in_line_mode());
//
// Rows and columns count from 0 at the top left, as on the page. Output
// arrives in pieces: wait for the last thing a screen draws (or the whole of
// it, wait_for_block) before reading the rest of it. Every wait
// reads the program's output while it waits and gives up only after a
// generous deadline (DEFAULT_WAIT seconds): a slow machine makes a test
// slower, never failed. Send a key only once the screen that waits for it
// is visible: each wait throws away the keys typed before it, and the
// screen is shown only after that. The reads (row_text, cell, ...) first take in what
// output has arrived. The child gets TERM, LANG and LC_ALL from the options
// (a UTF-8 locale by default), no LINES, COLUMNS or NO_COLOR unless asked,
// and the default action for every signal (SIGHUP ignored when asked).
#pragma once

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "archive/bundle_writer.h"
#include "testing/scratch_folder.h"

struct VTerm;
struct VTermScreen;

namespace bundlet::e2e {

struct VTermCallbacks;

inline constexpr double DEFAULT_WAIT = 30.0;  // seconds

// The bundlet-sfx built with the tests, or the one BUNDLET_TEST_STUB names
// (the benchmarks measure a stub of another build so, side by side).
const char* sfx_path();

// Keys as a terminal sends them.
enum class Key { ENTER, ESCAPE, F3, PG_UP, PG_DN, LEFT, RIGHT, UP, DOWN, DEL, BACKSPACE, TAB, CTRL_C };

// The bytes a terminal of type `term` sends for `key` while a full-screen
// program runs (keypad transmit on): xterm and screen send F3 as ESC O R and the
// arrows as ESC O x, the Linux console F3 as ESC [ [ C and the arrows as
// ESC [ x, rxvt F3 as ESC [ 1 3 ~.
std::string key_bytes(Key key, const std::string& term);

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";  // LANG and LC_ALL
  std::string directory;           // the program's working directory; empty: ours
  std::string argv0;               // empty: the program's path
  std::vector<std::string> arguments;        // after argv[0]
  std::map<std::string, std::string> environment;  // set last, over the others
  std::vector<std::string> unset;                  // taken out of the environment
  bool ignore_hangup = false;  // started with SIGHUP ignored (nohup, trap '' HUP)
  unsigned input_flags = 0;    // c_iflag bits set on the terminal before the start (IGNCR, ...)
  // Standard output and error on a second terminal of the same size, whose
  // output is the screen read; keys still go to the first. cut_output()
  // closes the second one's other side.
  bool output_apart = false;
};

// One cell of the terminal's screen.
struct Cell {
  char32_t code_point = U' ';  // a blank for a cell never written
  int foreground = -1;         // palette index 0-255; -1 the default colour; -2 direct RGB
  int background = -1;
  uint32_t foreground_rgb = 0;  // 0xRRGGBB as libvterm's palette shows the colour
  uint32_t background_rgb = 0;
  bool bold = false;
  bool reverse = false;

  std::string text() const;  // the code point as UTF-8
};

// How a program ended.
struct ExitStatus {
  bool exited = false;  // by exit(), with `code`
  int code = -1;
  int signal = 0;       // killed by this signal
  bool timed_out = false;

  static ExitStatus code_of(int code) { return {true, code, 0, false}; }
  bool operator==(const ExitStatus& other) const {
    return exited == other.exited && code == other.code && signal == other.signal &&
           timed_out == other.timed_out;
  }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

class PtySession {
 public:
  PtySession();
  // Kills the program if it still runs.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts `program` on a new pseudo-terminal of the options' size. False,
  // with error() telling why, when it could not be started.
  bool start(const std::string& program, const PtyOptions& options = {});
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // The screen. row_text is the whole row in UTF-8, blanks included;
  // screen_text all rows, trailing blanks cut, for failure messages.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::string row_text(int row);
  std::string text_at(int row, int column, int length);
  std::string screen_text();
  bool contains(const std::string& text);
  Cell cell(int row, int column);
  // Where the cursor is and whether the program shows it.
  int cursor_row();
  int cursor_column();
  bool cursor_visible();
  // Bells rung so far.
  int bells();
  // Everything the program has written to the terminal so far, as sent: the
  // record of screens that stood too briefly to be caught by a wait.
  const std::string& output() {
    drain_output();
    return output_;
  }
  // Whether the terminal shows its main screen (not the alternate one).
  bool on_main_screen();
  // Whether the terminal is back in line mode: ICANON and ECHO on, as a
  // shell leaves it and every full-screen program must restore it.
  bool terminal_in_line_mode();

  // Waits, reading output, until the condition holds; false at the deadline.
  bool wait_until(const std::function<bool()>& condition, double seconds = DEFAULT_WAIT);
  bool wait_for_text(const std::string& text, double seconds = DEFAULT_WAIT);
  bool wait_for_text_at(int row, int column, const std::string& text,
                        double seconds = DEFAULT_WAIT);
  // Waits until `lines` stand one below the other from (row, column): a
  // whole box, not only its first rows (output arrives in pieces).
  bool wait_for_block(int row, int column, const std::vector<std::string>& lines,
                      double seconds = DEFAULT_WAIT);
  bool wait_for_bells(int count, double seconds = DEFAULT_WAIT);
  // Reads output for `seconds`: time for the program to act on what was sent
  // when the test expects nothing to change.
  void settle(double seconds = 0.5);

  // Input, as typed at the terminal.
  void send(const std::string& bytes);
  void press(Key key, int times = 1);
  void type(const std::string& utf8) { send(utf8); }
  // A new terminal size: the program gets SIGWINCH, the screen follows.
  void resize(int rows, int columns);
  void send_signal(int signal_number);
  // The terminal goes away, as when its window is closed: the master side
  // is closed. Nothing more is read or sent.
  void hang_up();
  // With output_apart: the terminal that shows the output goes away, while
  // the keyboard's stays; the program's writes fail with EIO from then on.
  void cut_output();
  // Turns the terminal's output flow control (XOFF / XON) on or off under
  // the running program.
  bool set_flow_control(bool on);
  // What a job-control shell does when its job stops: the terminal back in
  // line mode with echo, and `text` written on it.
  void shell_takes_terminal(const std::string& text);
  // The terminal's input mode bits (c_iflag) now.
  unsigned input_flags();
  // Whether the program is stopped (SIGSTOP, SIGTSTP, ...).
  bool stopped();
  // Processor time the program has used so far, user and system, in ms.
  double processor_ms();

  bool running();
  // Waits for the program to end; timed_out set when it did not.
  ExitStatus wait_exit(double seconds = DEFAULT_WAIT);

 private:
  void read_output(int timeout_ms);
  void drain_output();
  // Without first taking in output: one consistent view.
  Cell cell_now(int row, int column);
  std::string text_now(int row, int column, int length);
  bool reap(int options);

  std::string error_;
  std::string term_;
  pid_t pid_ = -1;
  int master_ = -1;
  int screen_master_ = -1;  // where the output is read: master_, or the second terminal's
  int slave_ = -1;  // kept open: the terminal modes stay readable after the end
  int rows_ = 0;
  int columns_ = 0;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  ExitStatus status_;
  bool ended_ = false;
  // Kept up to date by libvterm's callbacks.
  bool alternate_screen_ = false;
  bool cursor_shown_ = true;
  int bells_ = 0;
  std::string output_;

  friend struct VTermCallbacks;
};

// A program run with pipes for standard input, output and error.
struct PipeRun {
  ExitStatus status;
  std::string output;
  std::string errors;
};
PipeRun run_without_terminal(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& directory, const std::string& input = "",
                             double seconds = DEFAULT_WAIT);

// A scratch directory, removed with its contents when the test ends.
class TempDir : public ScratchFolder {
 public:
  TempDir() : ScratchFolder("e2e") {}
};

std::string read_file(const std::string& path);
// Writes `bytes` to `path` with permission bits `mode`; false on failure.
bool write_file(const std::string& path, const std::string& bytes, int mode = 0644);

// A bundle: bundlet-sfx with the archive of `spec` appended (spec.image is
// replaced by the program image), written as `name` in `directory` and made
// executable. Returns its path.
std::string write_bundle(const std::string& directory, const std::string& name,
                         const BundleSpec& spec);
// The plain bundlet-sfx, nothing appended, copied as `name` into `directory`.
std::string copy_sfx(const std::string& directory, const std::string& name = "setup");

}  // namespace bundlet::e2e
