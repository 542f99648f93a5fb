/*
 * Helpers for the end-to-end install tests, in three groups. Expected screens come from running
 * the pager and the notice against a headless terminal with keys queued in advance, or from
 * parsing the tool's printed previews. A running program is inspected through /proc to tell
 * whether it is waiting for a key or blocked writing to its terminal, and its raw output can be
 * replayed through libvterm. InstallRun ties these together: its constructor writes the bundle and
 * works out the licence pages, start must come before any key is sent, and each key waits for the
 * program's key wait when that wait can be seen.
 */
#include "install_steps.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "licence/licence.h"
#include "platform/dos_time.h"
#include "text/cp437.h"
#include "testing/headless_terminal.h"

namespace bundlet::e2e {

namespace {

// Each row ends with a newline, so the block reads as lines in failure messages.
std::string screen_text(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Copies the terminating NUL too, so the Text holds size + 1 bytes and ends like a C string.
Text text_of(const std::string& bytes) {
  Text text = allocate_text(bytes.size() + 1);
  std::memcpy(text.get(), bytes.c_str(), bytes.size() + 1);
  return text;
}

// Swallows what libvterm would send back to the program, such as answers to queries, since nothing
// reads them.
void no_replies(const char*, size_t, void*) {}

// The cells from (row, column) as UTF-8, as many as `expected` has.
std::string replayed_text(VTermScreen* screen, int row, int column, const std::string& expected) {
  std::string out;
  // The width in cells of `expected` sets how many cells are read; empty cells and cells holding 0
  // or -1 compare as blanks.
  int cells = cells_of(expected);
  for (int c = column; c < column + cells; ++c) {
    VTermScreenCell cell{};
    VTermPos position{row, c};
    uint32_t code_point = ' ';
    if (vterm_screen_get_cell(screen, position, &cell) != 0 && cell.chars[0] != 0 &&
        cell.chars[0] != static_cast<uint32_t>(-1)) {
      code_point = cell.chars[0];
    }
    append_utf8(out, code_point);
  }
  return out;
}

// The first line of /proc/<pid>/syscall, empty when it cannot be read.
std::string syscall_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

// Only the date half of the packed value is kept; the time fields are left at their defaults.
uint16_t dos_date(int year, int month, int day) {
  uint16_t date = 0, time = 0;
  pack_dos_time({year, month, day}, date, time);
  return date;
}

uint16_t dos_time(int hour, int minute, int second) {
  uint16_t date = 0, time = 0;
  // The date is fixed at 1 January 1980 because only the time half is returned.
  pack_dos_time({1980, 1, 1, hour, minute, second}, date, time);
  return time;
}

// The fields are wall-clock time in a zone `hours_east` of UTC: timegm reads them as UTC, and the
// offset is then taken off, so 12:00:00 with hours_east 2 gives the moment 10:00:00 UTC.
time_t dos_moment(uint16_t date, uint16_t time, int hours_east) {
  DosMoment moment = unpack_dos_time(date, time);
  tm fields{};
  fields.tm_year = moment.year - 1900;
  fields.tm_mon = moment.month - 1;
  fields.tm_mday = moment.day;
  fields.tm_hour = moment.hour;
  fields.tm_min = moment.minute;
  fields.tm_sec = moment.second;
  return timegm(&fields) - static_cast<time_t>(hours_east) * 3600;
}

Rows rows_of(const TextPage& page) {
  Rows rows;
  for (int row = 0; row < SCREEN_ROWS; ++row) rows.push_back(page.row_text(row));
  return rows;
}

// Every key is queued before run_pager starts, so the pager reads them in order. pages_at_read
// holds the screen as it stood at each key read, giving one Rows per read. The field starts as
// blanks as wide as the accept word, and `result` may be null.
std::vector<Rows> pager_screens(const std::string& body, const std::string& accept_word,
                                const PagerScript& script, int* result) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  AcceptanceField field{accept_word, std::string(accept_word.size(), ' ')};
  for (int i = 0; i < script.page_downs; ++i) terminal.pg_dn();
  terminal.type(script.typed.c_str());
  if (script.enter) terminal.enter();
  if (script.decline) terminal.f3().enter();
  RowBuffer buffer;
  Text text = text_of(body);
  int accepted = run_pager(ui, field, text.get(), static_cast<int>(body.size()), buffer);
  if (result != nullptr) *result = accepted;
  std::vector<Rows> screens;
  for (const TextPage& page : terminal.pages_at_read) screens.push_back(rows_of(page));
  return screens;
}

// paginate's result serves as the number of Page Down presses that reach the last page, so it
// doubles as the last page's index.
int last_page_of(const std::string& body, const std::string& accept_word) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  AcceptanceField field{accept_word, std::string(accept_word.size(), ' ')};
  RowBuffer buffer;
  Text text = text_of(body);
  Pager pager{ui, field, buffer, text.get(), static_cast<int>(body.size())};
  return paginate(pager);
}

Rows notice_screen(const std::string& program_name, const std::string& description,
                   const std::string& copyright) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  LicenceTexts texts;
  texts.description = text_of(description);
  texts.copyright = text_of(copyright);
  RowBuffer buffer;
  // Enter is queued first so show_notice's read returns; the first screen at a read is the notice,
  // and an empty Rows means it never read.
  terminal.enter();
  show_notice(ui, program_name.c_str(), texts, buffer);
  if (terminal.pages_at_read.empty()) return {};
  return rows_of(terminal.pages_at_read.front());
}

namespace {

// A printed row as the terminal shows it: blanks to the 80th column.
std::string full_row(const std::string& row) {
  int cells = 0;
  // Bytes of the form 10xxxxxx are UTF-8 continuation bytes, so only lead bytes count as cells:
  // "été" is 5 bytes but 3 cells, padded with 77 blanks.
  for (char c : row) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return row + std::string(cells < 80 ? 80 - cells : 0, ' ');
}

}  // namespace

// A line "--- screen N: TITLE ---" starts a screen named TITLE; the lines after it are its rows
// until the next header, and lines before any header go under the empty title. Every screen is
// then padded or cut to 25 rows of 80 cells, and `order`, when given, lists titles as met.
std::map<std::string, Rows> preview_screens(const std::string& out, std::vector<std::string>* order) {
  std::map<std::string, Rows> screens;
  std::istringstream lines(out);
  std::string title;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("--- screen ", 0) == 0) {
      title = line.substr(line.find(": ") + 2);
      // This assumes each header ends with " ---" and contains ": ".
      title.resize(title.size() - 4);  // " ---"
      if (order) order->push_back(title);
    } else {
      screens[title].push_back(full_row(line));
    }
  }
  for (auto& [name, rows] : screens) rows.resize(25, std::string(80, ' '));
  return screens;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overload a missing directory gives an empty list instead of an exception;
  // the names are sorted so comparisons do not depend on directory order.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> temporary_files_in(const std::string& directory) {
  std::vector<std::string> temporary;
  for (const std::string& name : names_in(directory)) {
    if (name.rfind(".bundlet-", 0) == 0) temporary.push_back(name);
  }
  return temporary;
}

bool output_showed(const std::string& output, int rows, int columns, int row, int column,
                   const Rows& lines) {
  // The output is fed in pieces, and after each piece the block is looked for at (row, column).
  // This returns true if it appeared at any moment, even if later output overwrote it.
  VTerm* terminal = vterm_new(rows, columns);
  vterm_set_utf8(terminal, 1);
  vterm_output_set_callback(terminal, &no_replies, nullptr);
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  bool shown = false;
  // Each piece ends where the next control sequence begins: the screen
  // between two pieces is one the terminal showed.
  for (size_t at = 0; at < output.size() && !shown;) {
    // The search starts at at + 1 so each piece keeps its own leading escape and stops before the
    // next one.
    size_t next = output.find('\x1b', at + 1);
    if (next == std::string::npos) next = output.size();
    vterm_input_write(terminal, output.data() + at, next - at);
    at = next;
    shown = true;
    for (size_t i = 0; i < lines.size() && shown; ++i) {
      shown = replayed_text(screen, row + static_cast<int>(i), column, lines[i]) == lines[i];
    }
  }
  vterm_free(terminal);
  return shown;
}

bool syscall_visible(pid_t pid) {
  std::string line = syscall_line(pid);
  // The file shows a call number while the process is blocked, or "running"; anything else means
  // key waits cannot be observed.
  return !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line == "running");
}

namespace {

// The system call a process is blocked in, with its first arguments.
struct BlockedCall {
  // -1 is what a failed or unparsable read of the syscall line leaves here.
  long number = -1;
  unsigned long arguments[2] = {};
};

BlockedCall blocked_call(pid_t pid) {
  BlockedCall call;
  std::istringstream fields(syscall_line(pid));
  std::string first;
  std::string second;
  // The line holds the number in decimal, then the arguments in hex.
  if (!(fields >> call.number >> first >> second)) return BlockedCall{};
  call.arguments[0] = std::strtoul(first.c_str(), nullptr, 16);
  call.arguments[1] = std::strtoul(second.c_str(), nullptr, 16);
  return call;
}

// The events asked for by a poll of process `pid` blocked in ppoll or poll
// (its first pollfd); -1 when they cannot be read.
int polled_events(pid_t pid, const BlockedCall& call) {
  // The second argument is the count of pollfds: a poll of none, such as the beep's pause, asks
  // for no events.
  if (call.arguments[1] == 0) return 0;
  // The first argument is the pollfd array's address in the child, so the first entry is read from
  // its memory.
  std::ifstream memory("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
  pollfd first{};
  if (!memory.seekg(static_cast<std::streamoff>(call.arguments[0])) ||
      !memory.read(reinterpret_cast<char*>(&first), sizeof first)) {
    return -1;
  }
  return first.events;
}

// SYS_poll is not defined on every architecture, while SYS_ppoll is.
bool is_poll(long number) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

}  // namespace

bool blocked_writing_output(pid_t pid) {
  BlockedCall call = blocked_call(pid);
  // A plain write counts only when it targets standard output.
  if (call.number == SYS_write) return call.arguments[0] == STDOUT_FILENO;
  // The run writes through a non-blocking descriptor and waits for the
  // terminal to take more.
  if (is_poll(call.number)) {
    int events = polled_events(pid, call);
    return events > 0 && (events & POLLOUT) != 0;
  }
  return false;
}

bool waiting_for_key(pid_t pid) {
  BlockedCall call = blocked_call(pid);
  if (is_poll(call.number)) {
    // Not the beep's pause (nothing polled) nor a wait for the terminal to
    // take output; where the events cannot be read, any poll.
    int events = polled_events(pid, call);
    return events < 0 || (events & POLLIN) != 0;
  }
#ifdef SYS_select
  if (call.number == SYS_select) return true;
#endif
  if (call.number == SYS_pselect6) return true;
  // A select or pselect6 call counts as a key wait without looking at its sets; a read counts only
  // on standard input.
  return call.number == SYS_read && call.arguments[0] == STDIN_FILENO;
}

// The run's local time zone is ZONE, so file dates it records match dos_moment with
// ZONE_HOURS_EAST.
PtyOptions zoned_options() {
  PtyOptions options;
  options.environment["TZ"] = ZONE;
  return options;
}

// A linear congruential generator keeps the top byte of each state, so equal seeds give equal
// bytes.
std::string patterned(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string readme_text() {
  std::string text;
  while (text.size() < 2000) text += "Run INSTALL to finish setting up the demo.\r\n";
  return text;
}

BundleSpec demo_bundle(std::vector<BundleFile> files) {
  BundleSpec spec;
  spec.description = "Bundlet demo package\r\nVersion 1.0";
  spec.copyright = "Copyright (c) 2024 Vantor\r\nAll rights reserved.";
  // Thirty clauses joined by '^' make a licence long enough to need several pager pages.
  for (int i = 1; i <= 30; ++i) {
    if (i > 1) spec.licence += "^";
    spec.licence += "Clause " + std::to_string(i) + ": the licensee keeps this clause.";
  }
  spec.accept_word = "AGREE";
  spec.files = std::move(files);
  return spec;
}

void expect_delivered(const std::string& directory, const BundleFile& file) {
  SCOPED_TRACE(file.name);
  std::string path = directory + "/" + file.name;
  struct stat status{};
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_NE(status.st_mode & S_IWUSR, 0u) << "written read-only";
  // umask can only be read by setting it, so it is put straight back; the run inherits this mask.
  mode_t mask = umask(0);  // the run's own: it inherits ours
  umask(mask);
  // The expected mode is the bundled mode's permission bits less the umask, with no set-id or
  // sticky bits.
  EXPECT_EQ(status.st_mode & 07777, file.mode & 0777 & ~mask) << std::oct << status.st_mode;
  EXPECT_EQ(status.st_size, static_cast<off_t>(file.bytes.size()));
  EXPECT_TRUE(read_file(path) == file.bytes) << "the bytes differ";
  // The modification time must be the stored DOS moment read in ZONE, with no fractional seconds.
  EXPECT_EQ(status.st_mtim.tv_sec, dos_moment(file.date, file.time, ZONE_HOURS_EAST));
  EXPECT_EQ(status.st_mtim.tv_nsec, 0);
}

void expect_terminal_given_back(PtySession& session) {
  EXPECT_TRUE(session.on_main_screen());
  EXPECT_TRUE(session.terminal_in_line_mode());
  EXPECT_TRUE(session.cursor_visible());
}

InstallRun::InstallRun(const BundleSpec& bundle_spec, const std::string& bundle_name)
    : spec(bundle_spec), name(bundle_name) {
  // The bundle is written once; the pages are computed by running the pager until it reaches the
  // last page and then declining, which ends it.
  bundle = write_bundle(dir.path(), name, spec);
  std::string word = spec.accept_word.value_or("");
  int last = last_page_of(spec.licence, word);
  PagerScript script;
  script.page_downs = last;
  script.decline = true;
  std::vector<Rows> screens = pager_screens(spec.licence, word, script);
  // Only screens 0..last are kept; if the pager showed fewer, `pages` stays empty.
  if (last >= 0 && screens.size() > static_cast<size_t>(last)) {
    pages.assign(screens.begin(), screens.begin() + last + 1);
  }
}

testing::AssertionResult InstallRun::start(PtyOptions options) {
  return start_program(bundle, std::move(options));
}

testing::AssertionResult InstallRun::start_program(const std::string& program, PtyOptions options) {
  // An empty directory means the run starts in the fixture's folder.
  if (options.directory.empty()) options.directory = dir.path();
  if (!session.start(program, options)) return testing::AssertionFailure() << session.error();
  // Checked once after start; when false, keys are sent without waiting for the program to read.
  key_waits_visible_ = syscall_visible(session.pid());
  return testing::AssertionSuccess();
}

void InstallRun::wait_for_key_wait() {
  if (key_waits_visible_) session.wait_until([&] { return waiting_for_key(session.pid()); });
}

void InstallRun::press(Key key, int times) {
  for (int i = 0; i < times; ++i) {
    wait_for_key_wait();
    session.press(key);
  }
}

void InstallRun::send_key(const std::string& bytes) {
  wait_for_key_wait();
  // With a positive key_gap the bytes go one at a time with a pause between, e.g. an escape
  // sequence split into separate reads.
  if (key_gap <= 0) {
    session.send(bytes);
    return;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) session.settle(key_gap);
    session.send(bytes.substr(i, 1));
  }
}

// Each character waits for its own key read.
void InstallRun::type(const std::string& text) {
  for (char c : text) {
    wait_for_key_wait();
    session.type(std::string(1, c));
  }
}

testing::AssertionResult InstallRun::shows(int row, int column, const Rows& lines) {
  if (session.wait_for_block(row, column, lines)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "expected from row " << row << ", column " << column
                                     << ":\n"
                                     << screen_text(lines) << "the screen:" << session.screen_text();
}

testing::AssertionResult InstallRun::shows_before_beep(const Rows& screen, int bell) {
  testing::AssertionResult shown = shows_screen(screen);
  if (!shown) return shown;
  // Bells are counted from the start of the session, so `bell` is the bell's ordinal.
  if (!session.wait_for_bells(bell)) {
    return testing::AssertionFailure() << "no bell " << bell << " with the screen";
  }
  // The beep lasts three clock ticks, then the wait throws the keys typed
  // so far away.
  if (!key_waits_visible_) session.settle(1.0);
  return testing::AssertionSuccess();
}

testing::AssertionResult InstallRun::pass_notice() {
  testing::AssertionResult shown =
      shows_screen(notice_screen(name, spec.description, spec.copyright));
  if (!shown) return shown << "(waiting for the notice)";
  press(Key::ENTER);
  return testing::AssertionSuccess();
}

testing::AssertionResult InstallRun::shows_page(int page) {
  // The range check keeps the index into `pages` in bounds.
  if (page < 0 || page > last_page()) {
    return testing::AssertionFailure() << "the licence has no page " << page;
  }
  testing::AssertionResult shown = shows_screen(pages[static_cast<size_t>(page)]);
  if (!shown) return shown << "(waiting for licence page " << page << ")";
  return shown;
}

testing::AssertionResult InstallRun::page_to_final() {
  // Each page is checked before Page Down is pressed, so a failure names the page where the run
  // went astray.
  for (int page = 0; page < last_page(); ++page) {
    testing::AssertionResult shown = shows_page(page);
    if (!shown) return shown;
    press(Key::PG_DN);
  }
  return shows_page(last_page());
}

testing::AssertionResult InstallRun::accept() {
  std::string word = spec.accept_word.value_or("");
  type(word);
  // Column 16 of FIELD_ROW must show the word in brackets before Enter is pressed.
  if (!session.wait_for_text_at(FIELD_ROW, 16, "[" + word + "]")) {
    return testing::AssertionFailure() << "the field does not show [" << word << "]:"
                                       << session.screen_text();
  }
  press(Key::ENTER);
  return testing::AssertionSuccess();
}

ExitStatus InstallRun::end_with_enter() {
  press(Key::ENTER);
  return session.wait_exit();
}

testing::AssertionResult InstallRun::shows_failed_copy(const std::vector<std::string>& message_rows) {
  // The error box comes first; Enter dismisses it, and the copy-incomplete dialog must follow.
  testing::AssertionResult box = shows(ERROR_TOP, ERROR_LEFT, error_box_rows(message_rows));
  if (!box) return box;
  press(Key::ENTER);
  return shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE);
}

}  // namespace bundlet::e2e
