// Every way the writing of a file can be cut short, for each command that
// writes: the run, bundlet extract (and the bundle's own install without a
// terminal) and bundlet pack, in a folder that takes
// unnamed files and in one that refuses them. Afterwards there is no
// temporary file and no half file, every old file keeps its bytes and its
// mode, the run has given the terminal back, and each command ends with the
// status and message of the table.
//
// fault_child runs the command as its main would, over the real file layer
// with one fault at one moment of the copy: mid-way through B.BIN for the
// run and extract (A.BIN is in place by then), mid-way through the bundle
// for pack.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install_steps.h"
#include "text/messages.h"

namespace bundlet::e2e {
namespace {

// How a fault ends a command.
enum Ending {
  BY_SIGNAL,    // the signal's own status, nothing printed
  COMPLETE,     // the fault does not stop it (a signal that is ignored)
  WRITE_ERROR,  // the write message; the tool's names the system's reason
  READ_ERROR,   // the read message
};

struct Fault {
  const char* name;  // as fault_child takes it; "shrink" is given the source
  Ending ending;
  int signal_number = 0;
  const char* extract_says = "";  // in the tool's message
  const char* pack_says = "";
};

const std::vector<Fault>& faults() {
  static const std::vector<Fault> table = {
      {"INT", BY_SIGNAL, SIGINT},
      {"TERM", BY_SIGNAL, SIGTERM},
      {"HUP", BY_SIGNAL, SIGHUP},
      {"QUIT", BY_SIGNAL, SIGQUIT},
      {"USR1", BY_SIGNAL, SIGUSR1},
      {"ALRM", BY_SIGNAL, SIGALRM},
      // A closed pipe is a failed write to it; the signal itself is ignored.
      {"PIPE", COMPLETE},
      {"fsize", WRITE_ERROR, 0, "A.BIN: An error was encountered while writing to the output file. (File too large)",
       "OUT: File too large"},
      {"read-eio", READ_ERROR, 0, "B.BIN: The copy program was unable to read the file 'setup'.",
       "A.BIN: Input/output error"},
      {"enospc", WRITE_ERROR, 0,
       "B.BIN: An error was encountered while writing to the output file. (No space left on device)",
       "OUT: No space left on device"},
      {"shrink", READ_ERROR, 0, "B.BIN: The copy program was unable to read the file 'setup'.",
       "B.BIN: changed while it was being packed"},
  };
  return table;
}

const char* const FOLDERS[] = {"real", "no-unnamed"};

std::string mode_of(const std::string& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) return "missing";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", status.st_mode & 07777);
  return octal;
}

// The files the bundle carries; B.BIN and C.TXT stand in the folder already.
std::vector<BundleFile> carried() {
  return {
      {"A.BIN", patterned(3 << 19, 1), dos_date(2020, 1, 2), dos_time(3, 4, 6), 0644},
      {"B.BIN", patterned((1 << 20) + 100, 2), dos_date(2020, 1, 2), dos_time(3, 4, 8), 0644},
      {"C.TXT", readme_text(), dos_date(2020, 1, 2), dos_time(3, 4, 10), 0644},
  };
}

void put_old_files(TempDir& dir) {
  ASSERT_TRUE(write_file(dir.file("B.BIN"), "old B\n", 0444));
  ASSERT_TRUE(write_file(dir.file("C.TXT"), "old C\n", 0640));
  chmod(dir.file("B.BIN").c_str(), 0444);
  chmod(dir.file("C.TXT").c_str(), 0640);
}

// What the run or extract leaves: A.BIN complete or absent, B.BIN and C.TXT
// old with their modes, or everything new when nothing stopped the copy.
void expect_folder_after_install(const std::string& where, const std::string& dir,
                                 const std::vector<std::string>& others, const Fault& fault) {
  std::vector<BundleFile> files = carried();
  // The 1 MiB size limit stops the first file; every other fault comes later.
  bool a_placed = std::string(fault.name) != "fsize";
  std::vector<std::string> names = others;
  names.push_back("B.BIN");
  names.push_back("C.TXT");
  if (a_placed) names.push_back("A.BIN");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names_in(dir), names) << where;
  if (a_placed) {
    EXPECT_EQ(read_file(dir + "/A.BIN"), files[0].bytes) << where;
  }
  if (fault.ending == COMPLETE) {
    EXPECT_EQ(read_file(dir + "/B.BIN"), files[1].bytes) << where;
    EXPECT_EQ(read_file(dir + "/C.TXT"), files[2].bytes) << where;
    return;
  }
  EXPECT_EQ(read_file(dir + "/B.BIN"), "old B\n") << where;
  EXPECT_EQ(mode_of(dir + "/B.BIN"), "0444") << where;
  EXPECT_EQ(read_file(dir + "/C.TXT"), "old C\n") << where;
  EXPECT_EQ(mode_of(dir + "/C.TXT"), "0640") << where;
}

std::string case_name(const char* command, const char* folder, const Fault& fault) {
  return std::string(command) + " " + fault.name + " in a " + folder + " folder";
}

// The tool's status as the table has it.
void expect_tool_ending(const std::string& where, const PipeRun& ran, const Fault& fault,
                        const char* says) {
  switch (fault.ending) {
    case BY_SIGNAL:
      EXPECT_FALSE(ran.status.exited) << where << "\n" << ran.errors;
      EXPECT_EQ(ran.status.signal, fault.signal_number) << where;
      EXPECT_EQ(ran.errors, "") << where;
      break;
    case COMPLETE:
      EXPECT_EQ(ran.status, ExitStatus::code_of(0)) << where << "\n" << ran.errors;
      break;
    default:
      EXPECT_EQ(ran.status, ExitStatus::code_of(1)) << where;
      EXPECT_NE(ran.errors.find(says), std::string::npos) << where << "\n" << ran.errors;
  }
}

TEST(WriteFaults, TheRunLeavesOldFilesAndTheTerminalAsTheyWere) {
  for (const char* folder : FOLDERS) {
    for (const Fault& fault : faults()) {
      std::string where = case_name("run", folder, fault);
      SCOPED_TRACE(where);
      InstallRun run(demo_bundle(carried()));
      put_old_files(run.dir);
      std::string name = fault.name;
      if (name == "shrink") name += ":" + run.bundle;
      PtyOptions options;
      options.arguments = {folder, name, "5", "sfx", run.bundle};
      ASSERT_TRUE(run.start_program(FAULT_CHILD_PATH, options));
      ASSERT_TRUE(run.pass_notice());
      ASSERT_TRUE(run.page_to_final());
      ASSERT_TRUE(run.accept());
      ASSERT_TRUE(run.session.wait_for_text("Press ENTER to overwrite the displayed files."))
          << run.session.screen_text();
      run.press(Key::ENTER);
      switch (fault.ending) {
        case BY_SIGNAL:
          EXPECT_EQ(run.session.wait_exit(), ExitStatus::code_of(128 + fault.signal_number));
          break;
        case COMPLETE:
          ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
          EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
          break;
        case WRITE_ERROR:
          ASSERT_TRUE(run.shows_failed_copy({"An error was encountered", "while writing to the output",
                                             "file.  The copy program", "cannot continue."}));
          EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(0));
          break;
        case READ_ERROR:
          ASSERT_TRUE(run.shows_failed_copy({"The copy program was unable", "to read the file 'setup'.",
                                             "The copy program cannot", "continue."}));
          EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(0));
          break;
      }
      expect_terminal_given_back(run.session);
      expect_folder_after_install(where, run.dir.path(), {"setup"}, fault);
    }
  }
}

// bundlet extract, and the bundle's own install without a terminal, which
// is the same install in the bundle's program.
TEST(WriteFaults, ExtractLeavesOldFilesAsTheyWere) {
  InstallRun made(demo_bundle(carried()));
  const std::vector<std::vector<std::string>> forms = {
      {"tool", "extract", "setup", "--accept-licence", "--overwrite"},
      {"sfx", "setup", "--accept-licence", "--overwrite"},
  };
  for (const std::vector<std::string>& form : forms) {
    for (const char* folder : FOLDERS) {
      for (const Fault& fault : faults()) {
        std::string where = case_name(form[0] == "tool" ? "extract" : "setup --accept-licence",
                                      folder, fault);
        TempDir dir;
        std::string bundle = dir.file("setup");
        ASSERT_TRUE(write_file(bundle, read_file(made.bundle), 0755));
        put_old_files(dir);
        std::string name = fault.name;
        if (name == "shrink") name += ":" + bundle;
        std::vector<std::string> words = {folder, name, "5"};
        words.insert(words.end(), form.begin(), form.end());
        PipeRun ran = run_without_terminal(FAULT_CHILD_PATH, words, dir.path());
        expect_tool_ending(where, ran, fault, fault.extract_says);
        expect_folder_after_install(where, dir.path(), {"setup"}, fault);
      }
    }
  }
}

TEST(WriteFaults, PackLeavesTheOldBundleAsItWas) {
  for (const char* folder : FOLDERS) {
    for (const Fault& fault : faults()) {
      std::string where = case_name("pack", folder, fault);
      TempDir dir;
      for (const BundleFile& file : carried()) ASSERT_TRUE(write_file(dir.file(file.name), file.bytes));
      ASSERT_TRUE(write_file(dir.file("about.txt"), "A bundle for the fault table.\n"));
      ASSERT_TRUE(write_file(dir.file("licence.txt"), "Use it well.\n"));
      ASSERT_TRUE(write_file(dir.file("copyright.txt"), "Copyright the tests.\n"));
      ASSERT_TRUE(write_file(dir.file("OUT"), "old bundle\n", 0640));
      chmod(dir.file("OUT").c_str(), 0640);
      std::string name = fault.name;
      if (name == "shrink") name += ":" + dir.file("B.BIN");
      PipeRun ran = run_without_terminal(
          FAULT_CHILD_PATH,
          {folder, name, "3", "tool", "pack", "-o", "OUT", "--stub", sfx_path(), "--publisher", "Test Kit", "--description",
           "about.txt", "--licence", "licence.txt", "--copyright", "copyright.txt", "A.BIN",
           "B.BIN", "C.TXT"},
          dir.path());
      expect_tool_ending(where, ran, fault, fault.pack_says);
      std::vector<std::string> names = {"A.BIN",   "B.BIN",         "C.TXT", "OUT",
                                        "about.txt", "copyright.txt", "licence.txt"};
      EXPECT_EQ(names_in(dir.path()), names) << where;
      if (fault.ending == COMPLETE) {
        EXPECT_GT(read_file(dir.file("OUT")).size(), 3u << 20) << where;
        EXPECT_EQ(mode_of(dir.file("OUT")), "0755") << where;
      } else {
        EXPECT_EQ(read_file(dir.file("OUT")), "old bundle\n") << where;
        EXPECT_EQ(mode_of(dir.file("OUT")), "0640") << where;
      }
    }
  }
}

}  // namespace
}  // namespace bundlet::e2e
