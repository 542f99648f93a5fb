// A bundle at the terminals in use: every TERM (known to this system's
// terminfo or not) with every form its keys arrive in, whole or a byte at a
// time over a slow link, sequences that are no key, a terminal that goes away under a run that ignores the hang-up
// signal, and a root directory that holds nothing but the bundle.
#include <elf.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "install_steps.h"
#include "screen/key_loop.h"

namespace bundlet::e2e {
namespace {

// No key of the run: each would act, or type into the field, if it were
// read as ESC followed by its characters: keys of no meaning, focus and
// paste marks, a mouse report (of the oldest form: three bytes of any value
// after ESC [ M), the 8-bit CSI, a colour reply (OSC) and a status reply
// (DCS).
const std::string UNKNOWN =
    "\x1b[27;5;13~\x1b[I\x1b[200~\x1b[1;2;3;4q\x1b[M !~\x9b" "201~"
    "\x1b]11;rgb:0000/0000/aaaa\x1b\\\x1bP1$r0m\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07";

const char* const F3_FORMS[] = {"\x1bOR", "\x1b[13~", "\x1b[[C", "\x1b[1;2R"};
const char* const PG_UP_FORMS[] = {"\x1b[5~", "\x1b[5;2~"};
const char* const PG_DN_FORMS[] = {"\x1b[6~", "\x1b[6;2~"};
const char* const KEYPAD_ENTER = "\x1bOM";

std::vector<BundleFile> delivery() {
  return {
      {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20)},
      {"DATA.BIN", patterned(20000, 11), dos_date(2001, 2, 3), dos_time(4, 5, 6)},
  };
}

// How the bytes of one key reach the run: whole, or a byte at a time over a
// link that takes 10 ms or 150 ms for each.
struct Delivery {
  const char* name;
  double gap;  // seconds between the bytes
};
void PrintTo(const Delivery& delivery, std::ostream* out) { *out << delivery.name; }
constexpr Delivery WHOLE{"Whole", 0};
constexpr Delivery DELIVERIES[] = {WHOLE, {"Bytes10ms", 0.010}, {"Bytes150ms", 0.150}};

class SfxKeys : public testing::TestWithParam<std::tuple<std::string, Delivery>> {
 protected:
  // Sends the sequences of no key; the screen stays as it was. Only once a
  // byte at a time: the sequences are long.
  testing::AssertionResult unknown_changes_nothing(int row, int column, const Rows& screen) {
    double gap = run.key_gap;
    if (unknown_sent_) run.key_gap = 0;
    run.send_key(UNKNOWN);
    run.key_gap = gap;
    unknown_sent_ = true;
    run.session.settle(0.3);
    if (!run.session.running()) return testing::AssertionFailure() << "the run ended";
    return run.shows(row, column, screen);
  }

  InstallRun run{demo_bundle(delivery())};
  bool unknown_sent_ = false;
};

TEST_P(SfxKeys, EveryFormOfEveryKeyDoesWhatItSaysAndOtherSequencesNothing) {
  PtyOptions options = zoned_options();
  options.term = std::get<0>(GetParam());
  run.key_gap = std::get<1>(GetParam()).gap;
  ASSERT_TRUE(run.start(options));
  ASSERT_EQ(run.last_page(), 2);
  Rows notice = notice_screen(run.name, run.spec.description, run.spec.copyright);
  ASSERT_TRUE(run.shows_screen(notice));
  ASSERT_TRUE(unknown_changes_nothing(0, 0, notice));
  run.send_key(KEYPAD_ENTER);
  ASSERT_TRUE(run.shows_page(0));
  ASSERT_TRUE(unknown_changes_nothing(0, 0, run.pages[0]));

  for (size_t i = 0; i < std::size(PG_DN_FORMS); ++i) {
    SCOPED_TRACE(testing::Message() << "page keys " << i);
    run.send_key(PG_DN_FORMS[i]);
    ASSERT_TRUE(run.shows_page(1));
    run.send_key(PG_UP_FORMS[i]);
    ASSERT_TRUE(run.shows_page(0));
  }
  for (const char* f3 : F3_FORMS) {
    SCOPED_TRACE(testing::PrintToString(std::string(f3)));
    run.send_key(f3);
    if (std::strcmp(f3, "\x1b[1;2R") == 0) {
      // Shift-F3 is a key of its own: the page stays.
      run.session.settle(0.3);
      ASSERT_TRUE(run.shows_page(0));
      continue;
    }
    ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
    if (f3 == F3_FORMS[0]) {
      ASSERT_TRUE(unknown_changes_nothing(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
    }
    run.press(Key::ESCAPE);
    ASSERT_TRUE(run.shows_page(0));
  }
  run.send_key(PG_DN_FORMS[0]);
  ASSERT_TRUE(run.shows_page(1));
  run.send_key(PG_DN_FORMS[1]);
  ASSERT_TRUE(run.shows_page(2));
  ASSERT_TRUE(unknown_changes_nothing(0, 0, run.pages[2]));
  ASSERT_TRUE(run.session.wait_for_text_at(FIELD_ROW, 16, "[     ]")) << run.session.screen_text();

  // A character of two bytes in UTF-8 is one character of the field.
  run.send_key("\xc3\xa9");
  ASSERT_TRUE(run.session.wait_for_text_at(FIELD_ROW, 16, "[é    ]")) << run.session.screen_text();
  run.press(Key::BACKSPACE);
  ASSERT_TRUE(run.session.wait_for_text_at(FIELD_ROW, 16, "[     ]")) << run.session.screen_text();
  run.type("AGREE");
  ASSERT_TRUE(run.session.wait_for_text_at(FIELD_ROW, 16, "[AGREE]")) << run.session.screen_text();
  run.send_key(KEYPAD_ENTER);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  ASSERT_TRUE(unknown_changes_nothing(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  run.send_key(KEYPAD_ENTER);
  ExitStatus status = run.session.wait_exit();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);
  for (const BundleFile& file : run.spec.files) expect_delivered(run.dir.path(), file);
}

INSTANTIATE_TEST_SUITE_P(Terminals, SfxKeys,
                         testing::Combine(testing::Values(std::string("xterm-256color"), "tmux-256color",
                                                          "screen", "linux", "no-such-terminal"),
                                          testing::ValuesIn(DELIVERIES)),
                         [](const testing::TestParamInfo<std::tuple<std::string, Delivery>>& param) {
                           std::string name;
                           for (char c : std::get<0>(param.param)) name += std::isalnum(c) ? c : '_';
                           return name + "_" + std::get<1>(param.param).name;
                         });

// Ctrl-S and Ctrl-Q reach the run instead of stopping its output, and type
// nothing: a control character is no character of the field.
TEST(SfxFlowControl, CtrlSAndCtrlQNeitherStopTheOutputNorTypeIntoTheField) {
  InstallRun run(demo_bundle(delivery()));
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.page_to_final());
  run.type("\x13\x11" "AGR");
  EXPECT_TRUE(run.session.wait_for_text_at(FIELD_ROW, 16, "[AGR  ]")) << run.session.screen_text();
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
  expect_terminal_given_back(run.session);
}

// The terminal takes the next page slowly (it stops reading: XOFF under the
// run); a key typed while the page still arrives is thrown away with the
// keys typed before the page, not taken as an answer to it.
TEST(SfxTypeAhead, AKeyTypedWhileThePageStillArrivesIsThrownAway) {
  InstallRun run(demo_bundle(delivery()));
  ASSERT_TRUE(run.start());
  if (!syscall_visible(run.session.pid())) GTEST_SKIP() << "/proc/<pid>/syscall is not readable here";
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.shows_page(0));
  ASSERT_TRUE(run.session.wait_until([&] { return waiting_for_key(run.session.pid()); }));
  ASSERT_TRUE(run.session.set_flow_control(true));
  run.session.send("\x13");  // XOFF
  run.session.press(Key::PG_DN);
  ASSERT_TRUE(run.session.wait_until([&] { return blocked_writing_output(run.session.pid()); }));
  run.session.press(Key::PG_DN);
  run.session.send("\x11");  // XON
  ASSERT_TRUE(run.session.set_flow_control(false));
  ASSERT_TRUE(run.shows_page(1));
  run.session.settle(1.0);
  EXPECT_TRUE(run.shows_page(1));
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
}

// A stop that was not Ctrl-Z (kill -STOP, then fg): the shell puts its own
// modes back and writes on the terminal; once continued, the run takes the
// terminal again and draws the page anew.
TEST(SfxStop, AfterAnyStopTheRunTakesTheTerminalAgain) {
  InstallRun run(demo_bundle(delivery()));
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.shows_page(0));
  run.session.send_signal(SIGSTOP);
  ASSERT_TRUE(run.session.wait_until([&] { return run.session.stopped(); }));
  run.session.shell_takes_terminal("\r\n[1]+  Stopped                 ./setup\r\n$ fg\r\n./setup\r\n");
  ASSERT_TRUE(run.session.terminal_in_line_mode());
  run.session.send_signal(SIGCONT);
  ASSERT_TRUE(run.shows_page(0));
  ASSERT_TRUE(run.session.wait_until([&] { return !run.session.terminal_in_line_mode(); }));
  run.press(Key::PG_DN);
  ASSERT_TRUE(run.shows_page(1));
  EXPECT_FALSE(run.session.contains("^[")) << run.session.screen_text();
  run.press(Key::F3);
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
  expect_terminal_given_back(run.session);
}

// A terminal that starts with carriage returns ignored or turned into line
// feeds: ENTER still answers, and the modes are the user's again at the end.
TEST(SfxInputModes, EnterIsEnterWhateverTheInputModesAndTheyComeBack) {
  for (unsigned flags : {unsigned{IGNCR}, unsigned{INLCR | ICRNL}}) {
    SCOPED_TRACE(flags);
    InstallRun run(demo_bundle(delivery()));
    PtyOptions options;
    options.input_flags = flags;
    ASSERT_TRUE(run.start(options));
    ASSERT_TRUE(run.pass_notice());
    ASSERT_TRUE(run.shows_page(0));
    run.press(Key::F3);
    ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_INCOMPLETE));
    EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
    expect_terminal_given_back(run.session);
    EXPECT_EQ(run.session.input_flags() & flags, flags);
  }
}

// The program name in UTF-8 shows as its code page 437 glyphs.
TEST(SfxProgramName, AUtf8NameShowsItsGlyphs) {
  InstallRun run(demo_bundle(delivery()), "caf\xc3\xa9.run");
  ASSERT_TRUE(run.start());
  EXPECT_TRUE(run.shows_screen(notice_screen("caf\x82.run", run.spec.description, run.spec.copyright)));
  EXPECT_TRUE(run.session.contains("distribute 'café.run' only")) << run.session.screen_text();
}

struct HangUpCase {
  const char* name;
  int rows;
  int columns;
  bool to_page;  // past the notice to licence page 0
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

class SfxHangUp : public testing::TestWithParam<HangUpCase> {};

// The terminal goes away while SIGHUP is ignored (a wrapper with
// trap '' HUP, or setsid): the run ends as the signal would have ended it.
TEST_P(SfxHangUp, AClosedTerminalEndsTheRunAsAHangUp) {
  const HangUpCase& c = GetParam();
  InstallRun run(demo_bundle(delivery()));
  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  options.ignore_hangup = true;
  ASSERT_TRUE(run.start(options));
  if (c.rows < 24 || c.columns < 80) {
    ASSERT_TRUE(run.session.wait_for_text("at least 80 × 24")) << run.session.screen_text();
  } else if (c.to_page) {
    ASSERT_TRUE(run.pass_notice());
    ASSERT_TRUE(run.shows_page(0));
  } else {
    ASSERT_TRUE(run.shows_screen(notice_screen(run.name, run.spec.description, run.spec.copyright)));
  }
  // Only once the run waits: a key wait, or the hold.
  if (syscall_visible(run.session.pid())) {
    ASSERT_TRUE(run.session.wait_until([&] { return waiting_for_key(run.session.pid()); }));
  }
  run.session.hang_up();
  ExitStatus status = run.session.wait_exit(1.0);
  EXPECT_EQ(status, ExitStatus::code_of(129)) << status;
  EXPECT_EQ(names_in(run.dir.path()), std::vector<std::string>{"setup"});
}

INSTANTIATE_TEST_SUITE_P(Waits, SfxHangUp,
                         testing::Values(HangUpCase{"Notice", 25, 80, false},
                                         HangUpCase{"LicencePage", 25, 80, true},
                                         HangUpCase{"SizeHold", 20, 60, false}),
                         [](const testing::TestParamInfo<HangUpCase>& param) { return param.param.name; });

struct RootCase {
  const char* name;
  bool proc;            // /proc mounted in the new root
  bool link_by_descriptor;  // the privilege to name an unnamed file by its descriptor
  bool zoned = true;        // TZ set to ZONE; else no TZ (and the root has no /etc/localtime)
};

void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }

class SfxNewRoot : public testing::TestWithParam<RootCase> {};

// The bundle in a root directory of its own that holds nothing else but
// /dev for its terminal, and /proc or not: no C library, no locale files,
// no terminfo database, no zone files. Without /proc the bundle is opened
// by the path it was started by, and a file is written under a temporary
// name where an unnamed one could not be named. Without TZ the files are
// dated in UTC.
TEST_P(SfxNewRoot, RunsWithNothingOfTheSystemButTheKernel) {
  const RootCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "a new root directory needs root";
  if (access("/usr/bin/unshare", X_OK) != 0 || access("/usr/sbin/chroot", X_OK) != 0 ||
      access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "unshare, chroot or setpriv is missing";
  }
  InstallRun run(demo_bundle(delivery()));
  std::string root = run.dir.file("root");
  std::vector<std::string> names = {"dev", "setup"};
  for (const std::string& dir : {root, root + "/dev"}) ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  // The mounts live in a namespace of their own and end with it.
  std::string mounts = "mount --rbind /dev \"$0/dev\"";
  if (c.proc) {
    ASSERT_EQ(mkdir((root + "/proc").c_str(), 0755), 0);
    mounts += " && mount -t proc proc \"$0/proc\"";
    names.push_back("proc");
  }
  std::string probe = "/usr/bin/unshare --mount --propagation private /bin/sh -c '" + mounts + "' " + root +
                      " 2>/dev/null";
  if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no mount namespace can be made here";
  ASSERT_EQ(rename(run.bundle.c_str(), (root + "/setup").c_str()), 0);

  PtyOptions options = zoned_options();
  if (!c.zoned) {
    options.environment.erase("TZ");
    options.unset.push_back("TZ");
  }
  options.term = "xterm-256color";
  options.locale = "C.UTF-8";
  std::string drop = c.link_by_descriptor ? "" : "/usr/bin/setpriv --bounding-set=-dac_read_search ";
  options.arguments = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                       mounts + " && exec " + drop + "/usr/sbin/chroot \"$0\" /setup", root};
  ASSERT_TRUE(run.start_program("/usr/bin/unshare", options));
  // The double frame of the description box as Unicode glyphs.
  ASSERT_TRUE(run.pass_notice());
  EXPECT_TRUE(run.session.output().find("╔") != std::string::npos);
  ASSERT_TRUE(run.page_to_final());
  ASSERT_TRUE(run.accept());
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  ExitStatus status = run.end_with_enter();
  EXPECT_EQ(status, ExitStatus::code_of(1)) << status;
  expect_terminal_given_back(run.session);
  for (const BundleFile& file : run.spec.files) {
    if (c.zoned) {
      expect_delivered(root, file);
    } else {
      struct stat written{};
      ASSERT_EQ(stat((root + "/" + file.name).c_str(), &written), 0);
      EXPECT_EQ(written.st_mtime, dos_moment(file.date, file.time, 0)) << file.name;
      EXPECT_TRUE(read_file(root + "/" + file.name) == file.bytes) << file.name;
    }
    names.push_back(file.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names_in(root), names);
}

INSTANTIATE_TEST_SUITE_P(Roots, SfxNewRoot,
                         testing::Values(RootCase{"WithProc", true, true}, RootCase{"WithoutProc", false, true},
                                         RootCase{"WithoutProcNorLinkingByDescriptor", false, false},
                                         RootCase{"WithoutTzDatesInUtc", true, true, false}),
                         [](const testing::TestParamInfo<RootCase>& param) { return param.param.name; });

// The stub is one program that the kernel alone can start: no interpreter
// (the C library's loader) and no dynamic section; the stripped copy that
// bundles carry stays within 1 MiB.
TEST(SfxStub, IsOneStaticProgramAndSmallStripped) {
  for (const char* path : {sfx_path(), BUNDLET_STRIPPED_SFX_PATH}) {
    SCOPED_TRACE(path);
    std::string image = read_file(path);
    ASSERT_GE(image.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    for (int i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr program;
      size_t at = header.e_phoff + static_cast<size_t>(i) * header.e_phentsize;
      ASSERT_LE(at + sizeof program, image.size());
      std::memcpy(&program, image.data() + at, sizeof program);
      EXPECT_NE(program.p_type, static_cast<Elf64_Word>(PT_INTERP)) << "needs a loader";
      EXPECT_NE(program.p_type, static_cast<Elf64_Word>(PT_DYNAMIC)) << "needs shared libraries";
    }
  }
  std::string stripped = read_file(BUNDLET_STRIPPED_SFX_PATH);
  EXPECT_LE(stripped.size(), 1u << 20);
#ifdef BUNDLET_SFX_ON_MUSL
  // On musl: within 400 KiB, and nothing of glibc inside (its version
  // texts and messages all name it).
  EXPECT_LE(stripped.size(), 400u << 10);
  std::string lower = stripped;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("glibc"), std::string::npos) << "glibc text in the stub";
#endif
}

}  // namespace
}  // namespace bundlet::e2e
