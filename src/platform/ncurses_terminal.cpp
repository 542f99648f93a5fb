#include "platform/ncurses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/interrupt.h"
#include "platform/ncurses_mapping.h"
#include "text/cp437.h"

namespace bundlet {
namespace {

constexpr int MIN_ROWS = 24;  // row 24 of the page only ever holds a frame line
constexpr int POLL_MS = 50;   // how soon a signal or a resize is seen in a wait
constexpr long BEEP_NS = 165'000'000;  // three PC clock ticks

class NcursesTerminal;
NcursesTerminal* active_terminal = nullptr;
void restore_active_terminal();
bool terminal_type_usable(const char* type, std::string& why_not);

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleep_ns(int64_t ns) {
  timespec pause{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  // A signal cuts the pause short; the caller looks at it then.
  nanosleep(&pause, nullptr);
}

class NcursesTerminal final : public Terminal {
 public:
  explicit NcursesTerminal(SCREEN* screen) : screen_(screen) {
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    active_terminal = this;
    at_signal_exit(restore_active_terminal);
  }
  ~NcursesTerminal() override {
    restore_console();
    delscreen(screen_);
    active_terminal = nullptr;
  }

  void init_video() override;
  int colour_class() const override { return colour_class_; }
  void save_cursor() override { cursor_visible_ = false; }
  void restore_console() override;
  void clear_screen(int role) override { page_.fill(' ', colour_attribute(colour_class_, role)); }
  void set_cursor(int row, int column) override {
    cursor_row_ = row;
    cursor_column_ = column;
  }
  void show_cursor() override { cursor_visible_ = true; }
  void hide_cursor() override { cursor_visible_ = false; }
  void put_text(int row, int column, const char* text, uint8_t attribute) override {
    page_.put_text(row, column, text, attribute);
  }
  void read_key(KeyEvent& event) override;
  void flush_keyboard() override {
    if (active_) flushinp();
  }
  void beep() override;
  void present() override;
  const TextPage& page() const override { return page_; }

 private:
  static bool fits() { return LINES >= MIN_ROWS && COLS >= SCREEN_COLUMNS; }
  void follow_terminal_size();
  void hold_until_fits();
  void draw_cell(int y, int x, uint8_t character, uint8_t attribute);
  short pair_for(const CellLook& look);

  SCREEN* screen_;
  TextPage page_;
  bool active_ = true;  // in curses mode, from newterm until restore_console
  bool utf8_ = false;
  int colours_ = 0;
  int colour_class_ = 0;
  bool cursor_visible_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  short pairs_[16 * 16] = {};  // colour pair of foreground * 16 + background; 0 until made
  int next_pair_ = 1;          // pair 0 is the terminal's own
  int drawn_lines_ = -1;       // the terminal size when the page was last drawn
  int drawn_columns_ = -1;
};

void restore_active_terminal() {
  if (active_terminal != nullptr) active_terminal->restore_console();
}

void NcursesTerminal::init_video() {
  // cbreak, not raw: the interrupt keys keep their meaning.
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(25);
  const char* no_color = std::getenv("NO_COLOR");
  bool colour_wanted = no_color == nullptr || no_color[0] == '\0';
  if (colour_wanted && has_colors() && start_color() == OK) {
    colours_ = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
  }
  // A terminal shown without colours is a monochrome adapter; any other a VGA.
  colour_class_ = colours_ > 0 ? 3 : 0;
  page_.fill(' ', 0x07);
  present();
}

void NcursesTerminal::restore_console() {
  if (!active_) return;
  active_ = false;
  // Leaves the alternate screen, shows the cursor and puts the terminal
  // modes back as curses found them.
  endwin();
}

void NcursesTerminal::read_key(KeyEvent& event) {
  present();
  for (;;) {
    timeout(POLL_MS);
    wint_t code = 0;
    int kind = get_wch(&code);
    check_signal();
    if (kind == ERR) continue;
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
      present();
      continue;
    }
    if (decode_key(kind == KEY_CODE_YES, static_cast<uint32_t>(code), event)) return;
  }
}

void NcursesTerminal::beep() {
  present();
  ::beep();
  int64_t end = monotonic_ns() + BEEP_NS;
  for (;;) {
    check_signal();
    int64_t left = end - monotonic_ns();
    if (left <= 0) return;
    sleep_ns(std::min<int64_t>(left, POLL_MS * 1'000'000LL));
  }
}

void NcursesTerminal::present() {
  if (!active_) return;
  follow_terminal_size();
  if (!fits()) hold_until_fits();
  int top = std::max(0, (LINES - SCREEN_ROWS) / 2);
  int left = (COLS - SCREEN_COLUMNS) / 2;
  if (LINES != drawn_lines_ || COLS != drawn_columns_) {
    // A new size (or the hold message stood there): start from blank.
    clear();
    drawn_lines_ = LINES;
    drawn_columns_ = COLS;
  }
  int rows = std::min(SCREEN_ROWS, LINES - top);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      draw_cell(top + row, left + column, page_.character(row, column), page_.attribute(row, column));
    }
  }
  bool cursor_shown = cursor_visible_ && cursor_row_ >= 0 && cursor_row_ < rows &&
                      cursor_column_ >= 0 && cursor_column_ < SCREEN_COLUMNS;
  if (cursor_shown) move(top + cursor_row_, left + cursor_column_);
  curs_set(cursor_shown ? 1 : 0);
  refresh();
}

// Takes up a size change that curses has not yet reported (a KEY_RESIZE
// thrown away with the type-ahead, or a resize during the hold).
void NcursesTerminal::follow_terminal_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row != LINES || size.ws_col != COLS) resize_term(size.ws_row, size.ws_col);
}

// Too small a terminal shows one line and holds the run, keys unread, until
// it is made large enough.
void NcursesTerminal::hold_until_fits() {
  const char* request = utf8_ ? "Please make this terminal at least 80 \u00d7 24 characters."
                              : "Please make this terminal at least 80 x 24 characters.";
  while (!fits()) {
    attr_set(A_NORMAL, 0, nullptr);
    erase();
    mvaddnstr(0, 0, request, COLS);
    curs_set(0);
    refresh();
    drawn_lines_ = -1;
    int lines = LINES;
    int columns = COLS;
    while (LINES == lines && COLS == columns) {
      check_signal();
      sleep_ns(POLL_MS * 1'000'000LL);
      follow_terminal_size();
    }
  }
}

void NcursesTerminal::draw_cell(int y, int x, uint8_t character, uint8_t attribute) {
  CellLook look = cell_look(attribute, colours_);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  short pair = colours_ > 0 ? pair_for(look) : 0;
  if (utf8_) {
    wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(character)), L'\0'};
    if (wcwidth(glyph[0]) != 1) glyph[0] = L'?';
    cchar_t cell;
    setcchar(&cell, glyph, attrs, pair, nullptr);
    mvadd_wch(y, x, &cell);
    return;
  }
  chtype shown = '?';
  if (character == 0) {
    shown = ' ';
  } else if (character >= 0x20 && character <= 0x7E) {
    shown = character;
  } else if (char letter = line_drawing_letter(character)) {
    shown = NCURSES_ACS(letter);
  }
  attr_set(attrs, pair, nullptr);
  mvaddch(y, x, shown);
  attr_set(A_NORMAL, 0, nullptr);
}

// Pairs are made as colours are first needed: an 8-colour terminal has only
// 63 of its own, fewer than the 64 combinations. When they run out the cell
// takes the terminal's own colours.
short NcursesTerminal::pair_for(const CellLook& look) {
  short& pair = pairs_[(look.foreground & 15) * 16 + (look.background & 15)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS &&
      init_pair(static_cast<short>(next_pair_), static_cast<short>(look.foreground),
                static_cast<short>(look.background)) == OK) {
    pair = static_cast<short>(next_pair_++);
  }
  return pair;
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
  if (!terminal_type_usable(type, why_not)) return nullptr;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    why_not = "the terminal could not be started";
    return nullptr;
  }
  return std::make_unique<NcursesTerminal>(screen);
}

}  // namespace bundlet

// <term.h> makes a macro of every capability name (lines, columns, bell,
// ...); it comes last so that none of them reaches the code above.
#include <term.h>

namespace bundlet {
namespace {

// Reads the description of terminal `type` without sending anything to the
// terminal or changing its modes, as starting curses would.
bool terminal_type_usable(const char* type, std::string& why_not) {
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    why_not = std::string("the terminal type \"") + type + "\" is not known";
    return false;
  }
  const char* placing = tigetstr("cup");
  bool addressable = placing != nullptr && placing != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    why_not = std::string("the terminal type \"") + type + "\" cannot place the cursor";
    return false;
  }
  return true;
}

}  // namespace
}  // namespace bundlet
