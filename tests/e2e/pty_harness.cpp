/*
 * Runs a program under a pseudo-terminal and feeds what it writes into a libvterm screen, so tests
 * can read cells, colours, the cursor, bells and the screen mode the way a terminal would show
 * them. PtySession::start opens the pty pair (and, with output_apart, a second pty for standard
 * output and error), builds the vterm with callbacks that record alternate-screen, cursor
 * visibility and bells, and forks the child with a trimmed environment. Most queries first drain
 * pending bytes from screen_master_ into both output_ and the vterm, and the wait helpers repeat
 * that in 50 ms steps until a condition holds or a deadline passes. reap records the exit status
 * once, and the destructor kills and reaps a child still running. run_without_terminal and the
 * file and bundle helpers serve tests that need no terminal.
 */
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "text/cp437.h"

// The test's own environment, which child_environment copies before trimming it.
extern char** environ;

namespace bundlet::e2e {

// libvterm calls these with the PtySession registered in start as `user`, and they update the
// session's private state directly.
struct VTermCallbacks {
  static int property(VTermProp property, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    // alternate_screen_ is what on_main_screen reports, negated, and cursor_shown_ is what
    // cursor_visible returns; other properties are accepted and ignored.
    if (property == VTERM_PROP_ALTSCREEN) session->alternate_screen_ = value->boolean != 0;
    if (property == VTERM_PROP_CURSORVISIBLE) session->cursor_shown_ = value->boolean != 0;
    return 1;
  }
  static int bell(void* user) {
    // A running total for the whole run, so wait_for_bells(2) means the second bell since start,
    // not two more.
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // Answers the terminal gives to the program's queries. Called while
  // libvterm takes in output, so it only writes.
  static void output(const char* bytes, size_t length, void* user) {
    int master = static_cast<PtySession*>(user)->master_;
    // master_ is non-blocking, so EAGAIN and EINTR are retried in a busy loop until every byte is
    // written; any other error drops the rest of the answer.
    while (length > 0) {
      ssize_t wrote = write(master, bytes, length);
      if (wrote < 0 && errno != EAGAIN && errno != EINTR) return;
      if (wrote > 0) {
        bytes += wrote;
        length -= static_cast<size_t>(wrote);
      }
    }
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// Seconds become whole microseconds, e.g. 0.25 gives now plus 250000 µs.
Clock::time_point deadline_after(double seconds) {
  return Clock::now() + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
}

// A prefix match, so "rxvt-unicode" counts as rxvt and "linux-16color" as the console.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// exited and code are set only for a normal exit and signal only for a kill; any other status
// leaves the defaults, which operator<< prints as "not started".
ExitStatus status_of(int wait_status) {
  ExitStatus status;
  if (WIFEXITED(wait_status)) {
    status.exited = true;
    status.code = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    status.signal = WTERMSIG(wait_status);
  }
  return status;
}

// The environment of the child: ours, less what would change how the
// program sees the terminal, plus the options.
std::vector<std::string> child_environment(const PtyOptions& options) {
  // The map keeps one value per name, so every later assignment replaces an inherited one; entries
  // without '=' are dropped.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const char* name : {"LINES", "COLUMNS", "NO_COLOR", "LANGUAGE", "ESCDELAY"}) variables.erase(name);
  for (auto it = variables.begin(); it != variables.end();) {
    // erase returns the next iterator, so the loop steps on by itself only over names it keeps.
    it = starts_with(it->first, "LC_") ? variables.erase(it) : std::next(it);
  }
  // Precedence runs upward: options.environment can override TERM, LANG and LC_ALL, and
  // options.unset removes names last, so unsetting "TERM" leaves the child with none.
  variables["TERM"] = options.term;
  variables["LANG"] = options.locale;
  variables["LC_ALL"] = options.locale;
  for (const auto& [name, value] : options.environment) variables[name] = value;
  for (const std::string& name : options.unset) variables.erase(name);
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers point into `texts`' own buffers, so `texts` must outlive their use and stay
// unchanged; the trailing null ends the list as execve needs.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// In the child, before exec: signals as a shell would hand them over.
void reset_signals(bool ignore_hangup) {
  // signal fails for SIGKILL and SIGSTOP and that is ignored; the mask is cleared too because a
  // blocked set survives exec.
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  if (ignore_hangup) signal(SIGHUP, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Any failure here ends the child with 127 after a message on standard error, which in a pty child
// lands on the screen the test reads.
[[noreturn]] void exec_child(const std::string& program, std::vector<std::string>& argv,
                             std::vector<std::string>& env, const std::string& directory,
                             bool ignore_hangup = false) {
  reset_signals(ignore_hangup);
  // The directory is entered before execve, so a relative `program` is looked up from `directory`,
  // not from the test's own directory.
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter %s: %s\n", directory.c_str(), std::strerror(errno));
    _exit(127);
  }
  std::vector<char*> argv_pointers = pointers_to(argv);
  std::vector<char*> env_pointers = pointers_to(env);
  execve(program.c_str(), argv_pointers.data(), env_pointers.data());
  std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  _exit(127);
}

// Only ORs flags in, never clears them; a zero argument leaves that kind of flag untouched.
void set_flags(int fd, int fd_flags, int status_flags) {
  if (fd_flags) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | fd_flags);
  if (status_flags) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | status_flags);
}

}  // namespace

// An empty BUNDLET_TEST_STUB counts as unset.
const char* sfx_path() {
  const char* other = std::getenv("BUNDLET_TEST_STUB");
  return other && *other ? other : BUNDLET_SFX_PATH;
}

// Byte sequences depend on the TERM prefix: F3 is "\x1bOR" for "xterm-256color" but "\x1b[[C" for
// "linux", while PG UP, PG DN and DEL are the same everywhere.
std::string key_bytes(Key key, const std::string& term) {
  bool linux_console = starts_with(term, "linux");
  bool rxvt = starts_with(term, "rxvt");
  // xterm, screen and tmux in keypad transmit mode send the arrows as SS3.
  bool ss3_arrows = !linux_console && !rxvt;
  switch (key) {
    case Key::ENTER: return "\r";
    case Key::ESCAPE: return "\x1b";
    case Key::F3: return linux_console ? "\x1b[[C" : rxvt ? "\x1b[13~" : "\x1bOR";
    case Key::PG_UP: return "\x1b[5~";
    case Key::PG_DN: return "\x1b[6~";
    case Key::LEFT: return ss3_arrows ? "\x1bOD" : "\x1b[D";
    case Key::RIGHT: return ss3_arrows ? "\x1bOC" : "\x1b[C";
    case Key::UP: return ss3_arrows ? "\x1bOA" : "\x1b[A";
    case Key::DOWN: return ss3_arrows ? "\x1bOB" : "\x1b[B";
    case Key::DEL: return "\x1b[3~";
    case Key::BACKSPACE: return "\x7f";
    case Key::TAB: return "\t";
    case Key::CTRL_C: return "\x03";
  }
  // A value outside the enumerators yields no bytes, so press then sends nothing.
  return "";
}

std::string Cell::text() const {
  std::string out;
  append_utf8(out, code_point);
  return out;
}

// Checked in this order, so a timed-out run is reported as such whatever else is set.
std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.timed_out) return out << "still running at the deadline";
  if (status.exited) return out << "exit status " << status.code;
  if (status.signal != 0) return out << "killed by signal " << status.signal;
  return out << "not started";
}

PtySession::PtySession() = default;

// A child never reaped is killed and waited for; screen_master_ is closed only when it is a
// separate pty, so master_ is not closed twice.
PtySession::~PtySession() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (screen_master_ >= 0 && screen_master_ != master_) close(screen_master_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

bool PtySession::start(const std::string& program, const PtyOptions& options) {
  if (pid_ > 0) {
    error_ = "a session runs one program";
    return false;
  }
  rows_ = options.rows;
  columns_ = options.columns;
  term_ = options.term;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // The window size is given at creation, so the child sees rows by columns from its first ioctl.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    error_ = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  // A non-blocking master lets drain_output stop when nothing is pending and lets send see EAGAIN;
  // close-on-exec keeps these descriptors out of the program while login_tty's copies on 0, 1 and
  // 2 stay open.
  set_flags(master_, FD_CLOEXEC, O_NONBLOCK);
  set_flags(slave_, FD_CLOEXEC, 0);
  // Extra input flags are set on the slave before the fork, so the program finds them from its
  // start.
  if (options.input_flags != 0) {
    termios modes{};
    tcgetattr(slave_, &modes);
    modes.c_iflag |= options.input_flags;
    tcsetattr(slave_, TCSANOW, &modes);
  }

  // The vterm matches the pty size; the output callback writes the terminal's answers to queries
  // back to the program through master_.
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VTermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Positional fields: settermprop fourth and bell fifth, every other callback left null.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &VTermCallbacks::property, &VTermCallbacks::bell,
      nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without altscreen support the switch to the alternate screen would not be reported as a
  // property; the hard reset starts the screen blank.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> argv = {options.argv0.empty() ? program : options.argv0};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> env = child_environment(options);
  // With output_apart the child's input and controlling terminal stay on the first pty while its
  // output and errors go to the second, which is the one read.
  screen_master_ = master_;
  int screen_slave = -1;
  if (options.output_apart) {
    if (openpty(&screen_master_, &screen_slave, nullptr, nullptr, &size) != 0) {
      error_ = std::string("openpty: ") + std::strerror(errno);
      return false;
    }
    set_flags(screen_master_, FD_CLOEXEC, O_NONBLOCK);
    set_flags(screen_slave, FD_CLOEXEC, 0);
  }
  pid_ = fork();
  // The parent gives up its end of the second slave, also when fork failed; the child keeps it to
  // dup2 below.
  if (pid_ != 0 && screen_slave >= 0) close(screen_slave);
  if (pid_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    close(master_);
    // A session of its own with the pseudo-terminal as controlling terminal
    // and as standard input, output and error.
    if (login_tty(slave_) != 0) _exit(127);
    // Done after login_tty, which has already set 0, 1 and 2 to the first slave.
    if (screen_slave >= 0 &&
        (dup2(screen_slave, STDOUT_FILENO) < 0 || dup2(screen_slave, STDERR_FILENO) < 0)) {
      _exit(127);
    }
    exec_child(program, argv, env, options.directory, options.ignore_hangup);
  }
  return true;
}

// With output cut there is nothing to poll, so it only sleeps to keep the wait loops' pace.
void PtySession::read_output(int timeout_ms) {
  if (screen_master_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return;
  }
  pollfd ready{screen_master_, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return;
  drain_output();
}

// Reads until read gives 0 or fails (EAGAIN when empty, or EIO once the slave side is gone); each
// chunk goes raw into output_ and into the vterm in the same order.
void PtySession::drain_output() {
  if (screen_master_ < 0) return;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(screen_master_, buffer, sizeof buffer);
    if (got <= 0) return;
    output_.append(buffer, static_cast<size_t>(got));
    vterm_input_write(vterm_, buffer, static_cast<size_t>(got));
  }
}

std::string PtySession::row_text(int row) { return text_at(row, 0, columns_); }

std::string PtySession::text_at(int row, int column, int length) {
  drain_output();
  return text_now(row, column, length);
}

// Reads the screen as it stands without draining, so a caller that drained once gets a consistent
// view across rows; columns past the right edge are dropped.
std::string PtySession::text_now(int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length && c < columns_; ++c) {
    append_utf8(out, cell_now(row, c).code_point);
  }
  return out;
}

// Starts with a newline so a failure message shows the screen from its first row; an all-space row
// erases to empty because npos plus one is 0.
std::string PtySession::screen_text() {
  drain_output();
  std::string out = "\n";
  for (int row = 0; row < rows_; ++row) {
    std::string line = text_now(row, 0, columns_);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// Matches only within one row, never across a line break.
bool PtySession::contains(const std::string& text) {
  drain_output();
  for (int row = 0; row < rows_; ++row) {
    if (text_now(row, 0, columns_).find(text) != std::string::npos) return true;
  }
  return false;
}

Cell PtySession::cell(int row, int column) {
  drain_output();
  return cell_now(row, column);
}

// Out-of-range positions and cells the vterm cannot give return a default Cell; a cell whose first
// character is 0 or the value -1 keeps the default code point.
Cell PtySession::cell_now(int row, int column) {
  Cell result;
  VTermScreenCell raw{};
  VTermPos position{row, column};
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ ||
      vterm_screen_get_cell(screen_, position, &raw) == 0) {
    return result;
  }
  if (raw.chars[0] != 0 && raw.chars[0] != static_cast<uint32_t>(-1)) result.code_point = raw.chars[0];
  result.bold = raw.attrs.bold != 0;
  result.reverse = raw.attrs.reverse != 0;
  // -1 stands for the default colour and -2 for a direct RGB colour; otherwise the palette index 0
  // to 255.
  auto index_of = [](const VTermColor& colour, bool is_default) {
    if (is_default) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? int{colour.indexed.idx} : -2;
  };
  // Converting a copy gives default and indexed colours an RGB value as well, so tests can compare
  // either form.
  auto rgb_of = [this](VTermColor colour) {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  };
  result.foreground = index_of(raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
  result.background = index_of(raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
  result.foreground_rgb = rgb_of(raw.fg);
  result.background_rgb = rgb_of(raw.bg);
  return result;
}

int PtySession::cursor_row() {
  drain_output();
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row;
}

int PtySession::cursor_column() {
  drain_output();
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col;
}

bool PtySession::cursor_visible() {
  drain_output();
  return cursor_shown_;
}

int PtySession::bells() {
  drain_output();
  return bells_;
}

bool PtySession::on_main_screen() {
  drain_output();
  return !alternate_screen_;
}

// Line mode means ICANON and ECHO both set; a failing tcgetattr counts as not in line mode.
bool PtySession::terminal_in_line_mode() {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

// The condition is tried before the deadline, so one already true succeeds even with 0 seconds; a
// false one can run up to about 50 ms past the deadline.
bool PtySession::wait_until(const std::function<bool()>& condition, double seconds) {
  Clock::time_point deadline = deadline_after(seconds);
  for (;;) {
    drain_output();
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    read_output(50);
  }
}

bool PtySession::wait_for_text(const std::string& text, double seconds) {
  return wait_until([&] { return contains(text); }, seconds);
}

bool PtySession::wait_for_text_at(int row, int column, const std::string& text, double seconds) {
  // The expected text's length in cells: one per UTF-8 lead byte.
  int cells = 0;
  // Counts UTF-8 lead bytes: "─┐" is six bytes but two cells, so two cells are read and compared.
  for (char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return wait_until([&] { return text_at(row, column, cells) == text; }, seconds);
}

bool PtySession::wait_for_block(int row, int column, const std::vector<std::string>& lines,
                                double seconds) {
  auto cells_of = [](const std::string& text) {
    int cells = 0;
    for (char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return cells;
  };
  return wait_until(
      [&] {
        // Every row must match in the same pass, so a block half drawn from an earlier screen does
        // not count.
        for (size_t i = 0; i < lines.size(); ++i) {
          int r = row + static_cast<int>(i);
          if (text_now(r, column, cells_of(lines[i])) != lines[i]) return false;
        }
        return true;
      },
      seconds);
}

bool PtySession::wait_for_bells(int count, double seconds) {
  return wait_until([&] { return bells_ >= count; }, seconds);
}

// Keeps reading for the whole time even if nothing arrives, so output written meanwhile reaches
// the vterm.
void PtySession::settle(double seconds) {
  Clock::time_point deadline = deadline_after(seconds);
  while (Clock::now() < deadline) read_output(20);
}

void PtySession::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
      // Any other error abandons the rest of the bytes silently.
      return;
    } else {
      // The program is not reading: take in its output meanwhile.
      read_output(10);
    }
  }
}

void PtySession::press(Key key, int times) {
  for (int i = 0; i < times; ++i) send(key_bytes(key, term_));
}

// Pending output is interpreted at the old size before the vterm is resized.
void PtySession::resize(int rows, int columns) {
  drain_output();
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::hang_up() {
  drain_output();
  // With shared output, later reads only sleep; with a separate output pty the screen is still
  // read after the hang-up.
  if (screen_master_ == master_) screen_master_ = -1;
  if (master_ >= 0) close(master_);
  master_ = -1;
}

// The program's output then goes unread; with a shared pty, master_ stays open for input.
void PtySession::cut_output() {
  drain_output();
  if (screen_master_ >= 0 && screen_master_ != master_) close(screen_master_);
  screen_master_ = -1;
}

bool PtySession::set_flow_control(bool on) {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) return false;
  if (on) {
    modes.c_iflag |= IXON;
  } else {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  }
  return tcsetattr(slave_, TCSANOW, &modes) == 0;
}

// Sets the slave as a shell would (canonical, echo, CR to NL) and writes `text` from the slave
// side, so it appears as terminal output after the program's own.
void PtySession::shell_takes_terminal(const std::string& text) {
  termios modes{};
  if (tcgetattr(slave_, &modes) == 0) {
    modes.c_lflag |= ICANON | ECHO;
    modes.c_iflag |= ICRNL;
    tcsetattr(slave_, TCSANOW, &modes);
  }
  if (write(slave_, text.data(), text.size()) < 0) return;
}

unsigned PtySession::input_flags() {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) return 0;
  return modes.c_iflag;
}

namespace {

// The fields of /proc/PID/stat after the program's name, its state first;
// empty when the system does not tell.
std::string stat_fields(pid_t pid) {
  // The name is cut at the last ')' because it may itself hold spaces or ')'; +2 skips ") ", and a
  // missing file gives an empty string.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() ? line.substr(end + 2) : "";
}

}  // namespace

// State 'T' means stopped; an empty string gives false.
bool PtySession::stopped() { return stat_fields(pid_).rfind('T', 0) == 0; }

// The state is field 3, so counting starts at 3; e.g. 150 ticks at 100 ticks a second give 1500
// ms.
double PtySession::processor_ms() {
  std::istringstream fields(stat_fields(pid_));
  std::string field;
  long ticks = 0;
  // Fields 14 and 15, counted from 1 with the process number: user and
  // system time in clock ticks.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  }
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// No signal once reaped, so a reused process number is never hit.
void PtySession::send_signal(int signal_number) {
  if (pid_ > 0 && !ended_) kill(pid_, signal_number);
}

// Idempotent: after the first success it returns true and keeps the status it recorded.
bool PtySession::reap(int options) {
  if (ended_) return true;
  if (pid_ <= 0) return false;
  int wait_status = 0;
  pid_t got = waitpid(pid_, &wait_status, options);
  if (got != pid_) return false;
  ended_ = true;
  status_ = status_of(wait_status);
  // Everything the program wrote before it ended is in the terminal's buffer.
  drain_output();
  return true;
}

bool PtySession::running() {
  drain_output();
  return pid_ > 0 && !reap(WNOHANG);
}

// Without a started child this is a default ExitStatus; a timeout leaves the program running, to
// be killed by the destructor.
ExitStatus PtySession::wait_exit(double seconds) {
  if (pid_ <= 0) return ExitStatus{};
  if (!wait_until([&] { return reap(WNOHANG); }, seconds)) {
    ExitStatus late;
    late.timed_out = true;
    return late;
  }
  return status_;
}

PipeRun run_without_terminal(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& directory, const std::string& input,
                             double seconds) {
  PipeRun run;
  int in[2], out[2], err[2];
  // Close-on-exec pipes: the dup2 copies on 0, 1 and 2 survive exec while the originals close.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return run;
  }
  PtyOptions options;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = child_environment(options);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A session of its own: no controlling terminal to fall back on.
    setsid();
    exec_child(program, argv, env, directory);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Process-wide: writing to a program that has ended gives EPIPE instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    // The program may end without reading its input.
  }
  // Closing the write end gives the program end of file after `input`.
  close(in[1]);
  set_flags(out[0], 0, O_NONBLOCK);
  set_flags(err[0], 0, O_NONBLOCK);
  Clock::time_point deadline = deadline_after(seconds);
  int wait_status = 0;
  bool ended = false;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    poll(fds, 2, 20);
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, got);
    while ((got = read(err[0], buffer, sizeof buffer)) > 0) run.errors.append(buffer, got);
    // After reaping, one more pass of reads has taken what remained in the pipes before the loop
    // ends.
    if (ended) break;
    ended = waitpid(pid, &wait_status, WNOHANG) == pid;
    // On the deadline the child is killed, output read so far is kept and status shows timed_out
    // only.
    if (!ended && Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      run.status.timed_out = true;
      break;
    }
  }
  close(out[0]);
  close(err[0]);
  if (ended) run.status = status_of(wait_status);
  return run;
}

// A missing file gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool write_file(const std::string& path, const std::string& bytes, int mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  return chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

// The spec's image is replaced by the stub from sfx_path, so BUNDLET_TEST_STUB changes every
// bundle written.
std::string write_bundle(const std::string& directory, const std::string& name,
                         const BundleSpec& spec) {
  BundleSpec full = spec;
  full.image = read_file(sfx_path());
  std::string path = directory + "/" + name;
  write_file(path, lay_out_bundle(full).bytes, 0755);
  return path;
}

std::string copy_sfx(const std::string& directory, const std::string& name) {
  std::string path = directory + "/" + name;
  write_file(path, read_file(sfx_path()), 0755);
  return path;
}

}  // namespace bundlet::e2e
