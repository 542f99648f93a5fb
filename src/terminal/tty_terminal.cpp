#include "terminal/tty_terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/interrupt.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_output.h"
#include "terminal/terminal_description.h"
#include "terminal/tty_io.h"

namespace bundlet {
namespace {

// How long the rest of an escape sequence or of a UTF-8 character may take
// to arrive. Over ssh on a busy link or a serial console the bytes of one
// key come well apart; a lone ESC only matters on "Copy Incomplete".
constexpr int ESCAPE_DELAY_MS = 500;
constexpr long BEEP_NS = 165'000'000;  // three PC clock ticks
// How long the terminal is given to take the bytes that give it back when a
// signal ends the run: a terminal that has stopped reading must not hold
// the end.
constexpr int ENDING_WRITE_MS = 300;

// The terminal went away (its window closed, the connection dropped): the
// run ends as the hang-up signal ends it, even where that signal is ignored.
[[noreturn]] void hang_up() { terminate_for_signal(SIGHUP); }

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

class TtyTerminal;

// The terminal the signal clean-up gives back. A run has at most one: the
// one open_terminal made, from its construction to its destruction.
TtyTerminal* active_terminal = nullptr;
void restore_active_terminal();

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal(TerminalDescription description, bool utf8, const termios& found)
      : description_(std::move(description)),
        colours_(usable_colours(description_, env_set("NO_COLOR"))),
        output_(description_, utf8, colours_),
        decoder_(utf8),
        found_(found),
        private_output_(open_private_output()),
        out_(private_output_ >= 0 ? private_output_ : STDOUT_FILENO) {
    decoder_.learn(description_);
    active_terminal = this;
    at_signal_exit(restore_active_terminal);
    handle_terminal_signals();
  }
  ~TtyTerminal() override {
    restore_console();
    active_terminal = nullptr;
    if (private_output_ >= 0) close(private_output_);
  }

  void init_video() override;
  int colour_class() const override { return colour_class_; }
  void save_cursor() override { cursor_.visible = false; }
  void restore_console() override;
  void clear_screen(int role) override { page_.fill(' ', colour_attribute(colour_class_, role)); }
  void set_cursor(int row, int column) override {
    cursor_.row = row;
    cursor_.column = column;
  }
  void show_cursor() override { cursor_.visible = true; }
  void hide_cursor() override { cursor_.visible = false; }
  void put_text(int row, int column, const char* text, uint8_t attribute) override {
    page_.put_text(row, column, text, attribute);
  }
  void read_key(KeyEvent& event) override;
  void flush_keyboard() override;
  void beep() override;
  void present() override;
  const TextPage& page() const override { return page_; }

  // Gives the terminal back while a signal ends the run: nothing waits
  // long, and nothing looks at signals again.
  void restore_for_ending() {
    ending_ = true;
    restore_console();
  }

 private:
  void enter();
  void leave();
  void write_out(const std::string& bytes);
  void terminal_size(int& lines, int& columns) const;
  bool read_input(int64_t timeout_ns);
  bool take_events();
  void hold_until_fits();

  TerminalDescription description_;
  int colours_;
  // Keeps a reference to description_, declared before it.
  ScreenOutput output_;
  KeyDecoder decoder_;
  termios found_;
  int private_output_;        // ours alone, non-blocking; -1 when none
  int out_;                   // where output goes: private_output_ or standard output
  bool active_ = false;       // in program mode, from init_video until restore_console
  bool ending_ = false;       // a signal ends the run
  bool output_lost_ = false;  // a write failed for good: nothing more is sent
  bool output_waited_ = false;  // a write had to wait for the terminal
  int colour_class_ = 0;
  PageCursor cursor_;
  TextPage page_;
  int lines_ = 0;  // the size the page was last presented at
  int columns_ = 0;
  std::string input_;        // typed and not yet decoded
  int64_t input_at_ms_ = 0;  // when the last of it came
};

void restore_active_terminal() {
  if (active_terminal != nullptr) active_terminal->restore_for_ending();
}

void TtyTerminal::init_video() {
  // A terminal shown without colours is a monochrome adapter; any other a VGA.
  colour_class_ = colours_ > 0 ? 3 : 0;
  enter();
  page_.fill(' ', 0x07);
  present();
}

// Keys one at a time, as typed, without echo: no carriage return turned
// into a line feed or ignored, no eighth bit stripped, Ctrl-S, Ctrl-Q and
// Ctrl-V reach the run. The interrupt keys keep their meaning.
void TtyTerminal::enter() {
  termios modes = found_;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IGNCR | ICRNL | INLCR | ISTRIP | PARMRK);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  active_ = true;
  std::string out;
  for (int capability : {CAP_ENTER_CA_MODE, CAP_KEYPAD_XMIT, CAP_ENA_ACS}) {
    out += fill_parameters(description_.get(capability));
  }
  output_.forget();
  output_.forget_modes();
  write_out(out);
}

void TtyTerminal::leave() {
  std::string out;
  for (int capability : {CAP_EXIT_ATTRIBUTES, CAP_CURSOR_NORMAL, CAP_KEYPAD_LOCAL, CAP_EXIT_CA_MODE}) {
    out += fill_parameters(description_.get(capability));
  }
  if (!description_.has(CAP_ENTER_CA_MODE)) {
    // No alternate screen to leave (the Linux console, a VT100): the page
    // is cleared, and the shell goes on at the top.
    out += fill_parameters(description_.get(CAP_CLEAR_SCREEN));
  }
  write_out(out);
  tcsetattr(STDIN_FILENO, TCSANOW, &found_);
}

void TtyTerminal::restore_console() {
  if (!active_) return;
  leave();
  active_ = false;
}

// Everything of `bytes`, unless the terminal has gone: then nothing more is
// sent, and the next wait ends the run. While the terminal takes no output
// the run waits on it and on the signals together.
void TtyTerminal::write_out(const std::string& bytes) {
  size_t done = 0;
  int64_t give_up_ns = monotonic_ns() + ENDING_WRITE_MS * 1'000'000LL;
  while (done < bytes.size() && !output_lost_) {
    ssize_t wrote = write(out_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno != EINTR && errno != EAGAIN) {
      output_lost_ = true;  // EIO: the terminal has gone
      break;
    }
    bool would_block = wrote < 0 && errno == EAGAIN;
    output_waited_ = true;
    pollfd ready{out_, POLLOUT, 0};
    if (ending_) {
      int64_t left = give_up_ns - monotonic_ns();
      if (left <= 0) break;
      wait_ready(&ready, 1, left, false);
      continue;
    }
    // A signal that ends the run is met here, not once the terminal takes
    // output again.
    check_signal();
    if (would_block) {
      wait_ready(&ready, 1, -1, false);
      check_signal();
    }
  }
}

void TtyTerminal::terminal_size(int& lines, int& columns) const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    lines = SCREEN_ROWS;
    columns = SCREEN_COLUMNS;
    return;
  }
  lines = size.ws_row;
  columns = size.ws_col;
}

// Waits up to `timeout_ns` (-1: no limit) for typed bytes and adds them to
// input_; a signal cuts the wait short. While idle work remains, a slice
// of it runs instead of the wait. False when no bytes came. A terminal that
// has gone away ends the run.
bool TtyTerminal::read_input(int64_t timeout_ns) {
  if (output_lost_) hang_up();
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  bool working = idle_work_left();
  int count = wait_ready(&ready, 1, working ? 0 : timeout_ns);
  if (count < 0) hang_up();
  if (count == 0) {
    if (working) run_idle_slice();
    return false;
  }
  if (ready.revents & POLLIN) {
    char buffer[256];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      input_.append(buffer, static_cast<size_t>(got));
      input_at_ms_ = monotonic_ms();
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    hang_up();  // end of file, or an error: the terminal is gone
  }
  if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) hang_up();
  return false;
}

// Acts on what the signals recorded: one that ends the run ends it; after
// Ctrl-Z the terminal is given back, the run stops, and takes the terminal
// again once continued; after any other stop (SIGSTOP, a debugger) the
// shell has put its own modes back, so the run takes the terminal again.
// True when the terminal must be shown anew (a new size too).
bool TtyTerminal::take_events() {
  check_signal();
  bool anew = false;
  if (take_suspend_request() && active_) {
    leave();
    stop_process();
    // The shell may have changed the modes meanwhile: give back those.
    tcgetattr(STDIN_FILENO, &found_);
    enter();
    take_continue();
    anew = true;
  }
  if (take_continue()) {
    // Whatever the terminal went through meanwhile, it is left and entered
    // again as after Ctrl-Z.
    if (active_) {
      leave();
      enter();
    }
    anew = true;
  }
  if (take_size_change()) anew = true;
  return anew;
}

void TtyTerminal::read_key(KeyEvent& event) {
  present();
  for (;;) {
    if (take_events()) present();
    int64_t wait_ns = -1;
    if (!input_.empty()) {
      int64_t waited = monotonic_ms() - input_at_ms_;
      size_t used = 0;
      Decoded decoded = decoder_.decode(reinterpret_cast<const uint8_t*>(input_.data()), input_.size(),
                                        waited >= ESCAPE_DELAY_MS, event, used);
      input_.erase(0, used);
      if (decoded == Decoded::KEY) return;
      if (decoded == Decoded::NOTHING) continue;
      wait_ns = std::max<int64_t>(1, ESCAPE_DELAY_MS - waited) * 1'000'000;
    }
    read_input(wait_ns);
  }
}

// What was typed before the screen was out whole is thrown away. The page
// goes out here; when the terminal was slow to take it, the keys typed
// while it arrived are thrown away too once it is drained.
void TtyTerminal::flush_keyboard() {
  if (!active_) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  input_.clear();
  output_waited_ = false;
  present();
  if (output_waited_) {
    tcdrain(out_);
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
}

void TtyTerminal::beep() {
  present();
  write_out(fill_parameters(description_.get(CAP_BELL)));
  int64_t end = monotonic_ns() + BEEP_NS;
  for (;;) {
    if (take_events()) present();
    int64_t left = end - monotonic_ns();
    if (left <= 0) return;
    wait_ready(nullptr, 0, left);
  }
}

void TtyTerminal::present() {
  if (!active_) return;
  if (continue_recorded()) take_events();
  if (output_lost_) hang_up();
  int lines = 0;
  int columns = 0;
  terminal_size(lines, columns);
  if (!ScreenOutput::fits(lines, columns)) {
    hold_until_fits();
    terminal_size(lines, columns);
  }
  lines_ = lines;
  columns_ = columns;
  write_out(output_.show(page_, cursor_, lines, columns));
}

// Too small a terminal shows one line and holds the run until it is made
// large enough. Keys typed meanwhile are thrown away.
void TtyTerminal::hold_until_fits() {
  int lines = 0;
  int columns = 0;
  terminal_size(lines, columns);
  while (!ScreenOutput::fits(lines, columns)) {
    write_out(output_.show_size_request(columns));
    do {
      read_input(-1);
      input_.clear();
    } while (!take_events());
    terminal_size(lines, columns);
  }
  input_.clear();
}

// The terminal's description: its terminfo entry, else the built-in one.
// False with the reason when the terminal cannot be driven.
bool describe_terminal(const std::string& type, TerminalDescription& description, std::string& why_not) {
  bool found = find_terminfo(type, std::getenv("TERMINFO"), std::getenv("HOME"),
                             std::getenv("TERMINFO_DIRS"), description);
  if (!found && type != "dumb") {
    description = builtin_xterm_description(builtin_wants_sixteen_colours(type, std::getenv("COLORTERM")));
    found = true;
  }
  if (!found || !description.has(CAP_CURSOR_ADDRESS)) {
    why_not = "the terminal type \"" + type + "\" cannot place the cursor";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Terminal> open_terminal(std::string& why_not) {
  if (!isatty(STDIN_FILENO)) {
    why_not = "standard input is not a terminal";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    why_not = "standard output is not a terminal";
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || type[0] == '\0') {
    why_not = "TERM is not set";
    return nullptr;
  }
  TerminalDescription description;
  if (!describe_terminal(type, description, why_not)) return nullptr;
  termios found{};
  if (tcgetattr(STDIN_FILENO, &found) != 0) {
    why_not = "the terminal's modes cannot be read";
    return nullptr;
  }
  bool utf8 = locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return std::make_unique<TtyTerminal>(std::move(description), utf8, found);
}

}  // namespace bundlet
