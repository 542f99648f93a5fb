// A whole installer run at a terminal: a bundle in a scratch directory, the
// screens a person passes on the way through it, and what the run leaves on
// disk.
//
//   InstallRun run(spec);                 // the bundle "setup" in run.dir
//   ASSERT_TRUE(run.start());
//   ASSERT_TRUE(run.pass_notice());       // the notice, then ENTER
//   ASSERT_TRUE(run.page_to_final());     // every licence page, PG DN
//   ASSERT_TRUE(run.accept());            // the word, then ENTER
//   ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
//   EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
//
// Every step waits for the whole screen it expects before it sends a key,
// and its failure message holds the screen as it stood.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "archive/bundle_writer.h"
#include "terminal/terminal.h"
#include "testing/expected_screens.h"
#include "pty_harness.h"

namespace bundlet::e2e {

// The dialogs and error boxes the unit tests expect too.
using bundlet::Rows;
using bundlet::DIALOG_TOP;
using bundlet::DIALOG_LEFT;
inline constexpr int ERROR_TOP = ERROR_BOX_TOP;
inline constexpr int ERROR_LEFT = ERROR_BOX_LEFT;
using bundlet::COPY_INCOMPLETE;
using bundlet::COPY_COMPLETE;
using bundlet::COPYING;
using bundlet::error_box_rows;

// DOS date and time fields of a moment.
uint16_t dos_date(int year, int month, int day);
uint16_t dos_time(int hour, int minute, int second);
// The moment a DOS date and time name in a zone `hours_east` of UTC.
time_t dos_moment(uint16_t date, uint16_t time, int hours_east);

// The 25 rows of a page as UTF-8.
Rows rows_of(const TextPage& page);

// Keys for pager_screens, in this order.
struct PagerScript {
  int page_downs = 0;    // PG DN from page 0
  std::string typed;     // then these characters
  bool enter = false;    // then ENTER
  bool decline = false;  // then F3 and ENTER
};

// The screens of the licence pager as the library composes them over a
// headless terminal: the screen at each key wait, for the keys of `script`.
// The pager's result goes to `result`.
std::vector<Rows> pager_screens(const std::string& body, const std::string& accept_word,
                                const PagerScript& script, int* result = nullptr);
// The index of the pager's last page for this body (-1: none could be made).
int last_page_of(const std::string& body, const std::string& accept_word);

// The notice screen of a bundle named `program_name`.
Rows notice_screen(const std::string& program_name, const std::string& description,
                   const std::string& copyright);

// The screens `bundlet preview` printed in `out`, by title ("notice",
// "licence page 1", "Copy Complete", ...), each as the terminal shows it: 25
// rows of 80 cells. `order`, when given, receives the titles as they came.
std::map<std::string, Rows> preview_screens(const std::string& out,
                                            std::vector<std::string>* order = nullptr);

// The names in `directory`, sorted; "." and ".." left out.
std::vector<std::string> names_in(const std::string& directory);
// The names that begin ".bundlet-": temporary files of an unfinished copy.
std::vector<std::string> temporary_files_in(const std::string& directory);

// Whether a terminal of that size, fed `output` from the start, showed
// `lines` at (row, column) at any moment: after each piece of text or
// control sequence.
bool output_showed(const std::string& output, int rows, int columns, int row, int column,
                   const Rows& lines);

// Whether process `pid` is blocked writing to its standard output; false
// also when the system does not tell (see syscall_visible).
bool blocked_writing_output(pid_t pid);
// Whether process `pid` is blocked waiting for input: the run waits for a
// key, its screen written out whole.
bool waiting_for_key(pid_t pid);
// Whether /proc tells the system call a process of ours is in.
bool syscall_visible(pid_t pid);

// The zone the runs take local time in: three hours east of UTC, so that a
// date set as UTC would show.
inline constexpr const char* ZONE = "XYZ-3";
inline constexpr int ZONE_HOURS_EAST = 3;
// Terminal options with TZ set to ZONE.
PtyOptions zoned_options();

// Bytes that differ from chunk to chunk, so that a chunk written twice or
// out of place shows.
std::string patterned(size_t size, uint32_t seed);
// About 2000 bytes of text in CR LF lines.
std::string readme_text();
// The demo bundle with `files`: description, copyright, a licence of 30
// one-row clauses (two reading pages and the final page) and the word AGREE.
BundleSpec demo_bundle(std::vector<BundleFile> files);

// The delivered file as the bundle holds it: a plain writable file, the same
// bytes, its recorded permission bits less the umask, the recorded date and
// time (in ZONE) as its modification time.
void expect_delivered(const std::string& directory, const BundleFile& file);
// Back on the main screen, in line mode, the cursor shown.
void expect_terminal_given_back(PtySession& session);

// A bundle and one run of it at an 80 x 25 terminal.
class InstallRun {
 public:
  // Writes the bundle `name` of `spec` into dir.
  explicit InstallRun(const BundleSpec& spec, const std::string& name = "setup");

  // Starts the bundle in `options.directory`, dir when empty.
  testing::AssertionResult start(PtyOptions options = {});
  // Starts `program` (which runs the bundle some other way) instead.
  testing::AssertionResult start_program(const std::string& program, PtyOptions options);
  // Waits until `lines` stand from (row, column).
  testing::AssertionResult shows(int row, int column, const Rows& lines);
  testing::AssertionResult shows_screen(const Rows& screen) { return shows(0, 0, screen); }
  // Waits for a screen that is shown before it beeps (the existing-files
  // warning), then for the `bell`-th bell of the run; where /proc does not
  // tell when the run waits for a key, gives the beep time to end.
  testing::AssertionResult shows_before_beep(const Rows& screen, int bell);
  // Waits for the notice, then ENTER.
  testing::AssertionResult pass_notice();
  // Waits for licence page `page` as a whole.
  testing::AssertionResult shows_page(int page);
  // From page 0 to the final page with PG DN, each page awaited.
  testing::AssertionResult page_to_final();
  // On the final page: types the acceptance word, waits for it in the field,
  // then ENTER.
  testing::AssertionResult accept();
  // Keys, each sent once the run waits for a key (where /proc tells it):
  // a screen can stand before its wait has thrown away the keys typed ahead
  // (the existing-files warning beeps first), and its last cells can reach
  // the terminal after the text a test waits for.
  void press(Key key, int times = 1);
  void type(const std::string& text);
  // Bytes of one key, once the run waits: whole, as a terminal sends them,
  // or each `key_gap` seconds after the one before (a slow link).
  void send_key(const std::string& bytes);
  // ENTER, then the end of the program.
  ExitStatus end_with_enter();
  // Waits for the error box of `message_rows`, answers it with ENTER and
  // waits for "Copy Incomplete": a copy that failed.
  testing::AssertionResult shows_failed_copy(const std::vector<std::string>& message_rows);
  int last_page() const { return static_cast<int>(pages.size()) - 1; }

  BundleSpec spec;
  std::string name;
  TempDir dir;
  std::string bundle;
  std::vector<Rows> pages;  // the licence pages, page 0 to the final page
  PtySession session;
  double key_gap = 0;  // seconds between the bytes of one key; 0: whole

 private:
  void wait_for_key_wait();
  bool key_waits_visible_ = false;
};

}  // namespace bundlet::e2e
