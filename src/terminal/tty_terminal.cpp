#include "terminal/tty_terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/interrupt.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_output.h"
#include "terminal/terminal_description.h"

namespace bundlet {
namespace {

constexpr int POLL_MS = 50;            // how soon a signal or a resize is seen in a wait
constexpr int ESCAPE_DELAY_MS = 50;    // how long the rest of an escape sequence may take
constexpr long BEEP_NS = 165'000'000;  // three PC clock ticks

class TtyTerminal;
TtyTerminal* active_terminal = nullptr;
void restore_active_terminal();

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t monotonic_ms() { return monotonic_ns() / 1'000'000; }

void sleep_ns(int64_t ns) {
  timespec pause{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  // A signal cuts the pause short; the caller looks at it then.
  nanosleep(&pause, nullptr);
}

// The terminal went away (its window closed, the connection dropped): the
// run ends as the hang-up signal ends it, even where that signal is ignored.
[[noreturn]] void hang_up() { terminate_for_signal(SIGHUP); }

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal(TerminalDescription description, bool utf8, const termios& found)
      : description_(std::move(description)),
        colours_(usable_colours(description_, env_set("NO_COLOR"))),
        output_(description_, utf8, colours_),
        decoder_(utf8),
        found_(found) {
    decoder_.learn(description_);
    active_terminal = this;
    at_signal_exit(restore_active_terminal);
  }
  ~TtyTerminal() override {
    restore_console();
    active_terminal = nullptr;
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

 private:
  void enter();
  void leave();
  void write_out(const std::string& bytes);
  void terminal_size(int& lines, int& columns) const;
  bool read_input(int timeout_ms);
  bool resume_if_suspended();
  void hold_until_fits();

  TerminalDescription description_;
  int colours_;
  ScreenOutput output_;
  KeyDecoder decoder_;
  termios found_;
  bool active_ = false;       // in program mode, from init_video until restore_console
  bool output_lost_ = false;  // a write failed for good: nothing more is sent
  int colour_class_ = 0;
  PageCursor cursor_;
  TextPage page_;
  int lines_ = 0;  // the size the page was last presented at
  int columns_ = 0;
  std::string input_;        // typed and not yet decoded
  int64_t input_at_ms_ = 0;  // when the last of it came
};

void restore_active_terminal() {
  if (active_terminal != nullptr) active_terminal->restore_console();
}

void TtyTerminal::init_video() {
  // A terminal shown without colours is a monochrome adapter; any other a VGA.
  colour_class_ = colours_ > 0 ? 3 : 0;
  enter();
  page_.fill(' ', 0x07);
  present();
}

// Keys one at a time without echo; the interrupt keys keep their meaning,
// Ctrl-S and Ctrl-Q reach the run instead of stopping the output.
void TtyTerminal::enter() {
  termios modes = found_;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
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
  if (!description_.has(CAP_ENTER_CA_MODE) && lines_ > 0) {
    // No alternate screen (the Linux console): the page stays, and the
    // shell goes on below its last line.
    out += fill_parameters(description_.get(CAP_CURSOR_ADDRESS), lines_ - 1, 0) + "\n";
  }
  write_out(out);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &found_);
}

void TtyTerminal::restore_console() {
  if (!active_) return;
  active_ = false;
  leave();
}

void TtyTerminal::write_out(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && !output_lost_) {
    ssize_t wrote = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      // A signal while the terminal would not take more: the screen is
      // finished first; the signal is met at the next wait or file write.
    } else if (wrote < 0 && errno == EAGAIN) {
      pollfd ready{STDOUT_FILENO, POLLOUT, 0};
      poll(&ready, 1, POLL_MS);
    } else {
      output_lost_ = true;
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

// Waits up to `timeout_ms` for typed bytes and adds them to input_. False
// when none came. A terminal that has gone away ends the run.
bool TtyTerminal::read_input(int timeout_ms) {
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  int count = poll(&ready, 1, timeout_ms);
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    hang_up();
  }
  if (count == 0) return false;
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

// After Ctrl-Z: gives the terminal back, stops, and takes the terminal
// again once continued. True when the page must be presented anew.
bool TtyTerminal::resume_if_suspended() {
  if (!take_suspend_request() || !active_) return false;
  leave();
  stop_process();
  // The shell may have changed the modes meanwhile: give back those.
  tcgetattr(STDIN_FILENO, &found_);
  enter();
  return true;
}

void TtyTerminal::read_key(KeyEvent& event) {
  present();
  for (;;) {
    check_signal();
    if (resume_if_suspended()) present();
    int wait_ms = POLL_MS;
    if (!input_.empty()) {
      int64_t waited = monotonic_ms() - input_at_ms_;
      size_t used = 0;
      Decoded decoded = decoder_.decode(reinterpret_cast<const uint8_t*>(input_.data()), input_.size(),
                                        waited >= ESCAPE_DELAY_MS, event, used);
      input_.erase(0, used);
      if (decoded == Decoded::KEY) return;
      if (decoded == Decoded::NOTHING) continue;
      wait_ms = static_cast<int>(std::max<int64_t>(1, ESCAPE_DELAY_MS - waited));
    }
    if (read_input(wait_ms)) continue;
    int lines = 0;
    int columns = 0;
    terminal_size(lines, columns);
    if (lines != lines_ || columns != columns_) present();
  }
}

void TtyTerminal::flush_keyboard() {
  if (!active_) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  input_.clear();
}

void TtyTerminal::beep() {
  present();
  write_out(fill_parameters(description_.get(CAP_BELL)));
  int64_t end = monotonic_ns() + BEEP_NS;
  for (;;) {
    check_signal();
    int64_t left = end - monotonic_ns();
    if (left <= 0) return;
    sleep_ns(std::min<int64_t>(left, POLL_MS * 1'000'000LL));
  }
}

void TtyTerminal::present() {
  if (!active_) return;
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
    int shown_lines = lines;
    int shown_columns = columns;
    while (lines == shown_lines && columns == shown_columns) {
      check_signal();
      if (resume_if_suspended()) break;
      read_input(POLL_MS);
      input_.clear();
      terminal_size(lines, columns);
    }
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
