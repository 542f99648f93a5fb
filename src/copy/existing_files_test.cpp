/*
 * Tests scan_existing and confirm_overwrite against an in-memory disk and a scripted terminal.
 * ScanRun indexes the given names, and scan() fills its RowBuffer and sets `found`.
 * confirm_overwrite later shows that composed buffer and reads keys until ENTER or F3. The tests
 * cover three cases: no file existing (names trimmed, nothing shown), a mixed list with attribute
 * sentences, and a list longer than fifteen names, which ends with a count of the rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/bundle_writer.h"
#include "copy/copy.h"
#include "testing/run_fixture.h"

namespace bundlet {
namespace {

// An index of the given names (blank-padded as stored) over an in-memory
// current directory.
struct ScanRun : RunFixture {
  RowBuffer buffer;
  ExistingScreen screen;
  // Starts at -1, so a scan that never writes it cannot pass for the 0 or 1 the tests expect.
  int found = -1;

  explicit ScanRun(const std::vector<std::string>& names) {
    std::vector<IndexRecord> records;
    // Every record gets the same fixed size and offset arguments; only the names matter to these
    // tests.
    for (const std::string& name : names) records.push_back(make_record(name, 1, 0));
    index(records);
  }
  int scan() { return scan_existing(archive, files, ui, buffer, found, screen); }
  // File 0 is the first record after the fixed entries, so indices here count files only.
  const char* name(int file) const { return archive.index.records[FIRST_FILE_ENTRY + file].name; }
  // Rows first..last of the page the user saw at the `wait`-th key read.
  std::string rows(int first, int last, size_t wait = 0) const {
    std::string text;
    // Each row ends with a newline, so a block of rows compares as one string and a failure prints
    // as a readable page.
    for (int r = first; r <= last; ++r) text += terminal.pages_at_read.at(wait).row_text(r) + "\n";
    return text;
  }
};

TEST(ExistingFilesTest, NothingExistingTrimsNamesAndShowsNothing) {
  ScanRun run({"SETUP.1", "README.TXT"});
  // Before the scan the stored name is blank-padded to 12 characters: the 7-character "SETUP.1" is
  // followed by 5 blanks.
  EXPECT_EQ(std::strlen(run.archive.index.records[FIRST_FILE_ENTRY].name), 12u);
  // The scan succeeds (1) even when no file exists; only `found` tells the caller whether an
  // overwrite screen is needed.
  EXPECT_EQ(run.scan(), 1);
  EXPECT_EQ(run.found, 0);
  EXPECT_STREQ(run.name(0), "SETUP.1");
  EXPECT_STREQ(run.name(1), "README.TXT");
  // The disk is asked about each file once, in index order, by its trimmed name.
  EXPECT_EQ(run.disk.log_of("exists"),
            (std::vector<std::string>{"exists SETUP.1", "exists README.TXT"}));
  // No row is composed when nothing exists, and the terminal is never touched.
  for (const Text& row : run.buffer.rows) EXPECT_EQ(row, nullptr);
  EXPECT_EQ(run.terminal.calls.size(), 0u);
}

TEST(ExistingFilesTest, ListsBareNamesAndAttributeSentencesUntilEnterOrF3) {
  // NEW.TXT is left off the disk, so it must not be listed; DOCS is a directory and still counts
  // as existing.
  ScanRun run({"PLAIN.TXT", "NEW.TXT", "RDONLY.TXT", "HIDDEN.DAT", "SYSTEM.BIN", "DOCS"});
  run.disk.add_file("PLAIN.TXT", "old", ATTR_ARCHIVE);
  run.disk.add_file("RDONLY.TXT", "old", ATTR_ARCHIVE | ATTR_READ_ONLY);
  run.disk.add_file("HIDDEN.DAT", "old", ATTR_HIDDEN);
  run.disk.add_file("SYSTEM.BIN", "old", ATTR_SYSTEM);
  run.disk.add_directory("DOCS");
  ASSERT_EQ(run.scan(), 1);
  EXPECT_EQ(run.found, 1);
  EXPECT_EQ(run.terminal.calls.size(), 0u);  // composed, not yet shown

  // Keys other than ENTER and F3 do nothing; the screen can be shown again.
  run.terminal.pg_dn().pg_up().escape().f3();
  // PgDn, PgUp and Esc are ignored; F3 ends the first showing with 0.
  EXPECT_EQ(confirm_overwrite(run.ui, run.buffer), 0);
  run.terminal.type("y").enter();
  // The typed "y" is ignored as well; ENTER ends the second showing with 1.
  EXPECT_EQ(confirm_overwrite(run.ui, run.buffer), 1);
  EXPECT_EQ(run.terminal.keys_left(), 0u);
  // Only two beeps over the two calls, though four keys were ignored, so an ignored key does not
  // beep.
  EXPECT_EQ(run.terminal.beeps, 2);
  // Row 6, column 3 is the first letter of PLAIN.TXT, the first listed name, drawn in the warning
  // role's attribute.
  EXPECT_EQ(run.terminal.page().attribute(6, 3), run.ui.attribute(ROLE_WARNING));
  // Reads 0 to 3 were PgDn, PgUp, Esc and F3 in the first call; read 4 is the "y" in the second
  // call. Both showings must look the same.
  EXPECT_EQ(run.rows(0, 24, 4), run.rows(0, 24, 0));
  // A file with only the archive attribute, and a directory, are listed bare. Read-only, hidden
  // and system files are quoted with the attribute sentence. The list starts at row 6 and keeps
  // index order.
  EXPECT_EQ(run.rows(0, 24),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                                   Warning                                    │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│  The following files exist on the drive:                                     │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│  PLAIN.TXT                                                                   │\n"
            "│  'RDONLY.TXT' : This file has one or more file attributes set.               │\n"
            "│  'HIDDEN.DAT' : This file has one or more file attributes set.               │\n"
            "│  'SYSTEM.BIN' : This file has one or more file attributes set.               │\n"
            "│  DOCS                                                                        │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│  Press ENTER to overwrite the displayed files.                               │\n"
            "│  Press F3 to exit the program.                                               │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
}

// Rows 19 to 21 of the list of `existing` existing files F01.TXT, F02.TXT...
std::string list_end(int existing) {
  std::vector<std::string> names;
  for (int i = 1; i <= existing; ++i) {
    // Names below 10 are zero-padded, so every name has the same width: F01.TXT through F51.TXT.
    names.push_back((i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT");
  }
  ScanRun full(names);
  // Every name exists on the disk, so each one is a candidate for the list.
  for (const std::string& name : names) full.disk.add_file(name, "old");
  EXPECT_EQ(full.scan(), 1);
  full.terminal.enter();
  // A single ENTER closes the screen with 1, after which the page seen at read 0 is the one
  // returned.
  EXPECT_EQ(confirm_overwrite(full.ui, full.buffer), 1);
  // Every name is trimmed, listed or not.
  EXPECT_STREQ(full.name(existing - 1), names.back().c_str());
  // Rows 19 and 20 are the last two list rows; row 21 is the separator above the key hints.
  return full.rows(19, 21);
}

// The list occupies rows 6 to 20, so fifteen names fit exactly, with F15.TXT on row 20. At
// sixteen, row 20 instead reads "... and 2 more files": 14 shown plus 2 gives 16. At MAX_FILES the
// count of 37 gives 14 + 37 = 51 files.
TEST(ExistingFilesTest, MoreThanFifteenEndTheListWithHowManyMoreExist) {
  EXPECT_EQ(list_end(15),
            "│  F14.TXT                                                                     │\n"
            "│  F15.TXT                                                                     │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n");
  EXPECT_EQ(list_end(16),
            "│  F14.TXT                                                                     │\n"
            "│  ... and 2 more files.                                                       │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n");
  EXPECT_EQ(list_end(MAX_FILES),
            "│  F14.TXT                                                                     │\n"
            "│  ... and 37 more files.                                                      │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n");
}

}  // namespace
}  // namespace bundlet
