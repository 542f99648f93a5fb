/*
 * Checks the shown program name for code page 437 conversion and its fallbacks, and checks the
 * order in which own_file_path tries /proc, the start path and PATH.
 */
#include "platform/program_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace bundlet {
namespace {

TEST(ShownProgramName, BaseNameOfTheStartPathInCodePage437) {
  const struct {
    const char* start_path;
    const char* shown;
  } cases[] = {
      {"./SETUP", "SETUP"},
      {"/opt/kits/caf\xc3\xa9.run", "caf\x82.run"},    // é is 82h
      {"\xe6\x97\xa5\xe6\x9c\xac.run", "??.run"},       // characters CP437 lacks
      {"bad\xff\xfe.run", "bad??.run"},                 // no UTF-8 at all
      {"tab\there", "tab?here"},                        // a control character
      {"\xe2\x97\x99x", "?x"},                          // a glyph CP437 keeps among its controls
  };
  for (const auto& c : cases) {
    // The own file is never reached here, since each start path has a non-empty base name.
    EXPECT_EQ(program_name_from(c.start_path, "/tmp/own/file"), c.shown) << c.start_path;
  }
}

TEST(ShownProgramName, EmptyOrDirectoryStartPathTakesTheOwnFile) {
  for (const char* start_path : {"", "kits/", "/", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(program_name_from(start_path, "/home/me/caf\xc3\xa9.run"), "caf\x82.run")
        << (start_path ? start_path : "(null)");
  }
}

// Without /proc the start path names the file: as it is, or along PATH.
TEST(OwnFilePath, ProcSelfFirstThenTheStartPath) {
  ScratchFolder dir("own-file");
  std::string bin = dir.file("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  std::string kit = bin + "/KIT";
  int fd = open(kit.c_str(), O_WRONLY | O_CREAT, 0755);
  ASSERT_GE(fd, 0);
  close(fd);
  // This path never exists, so each call below falls past the /proc step to the start path.
  std::string missing = dir.file("no-proc/self/exe");
  EXPECT_EQ(own_file_path(kit.c_str(), "ignored", nullptr), kit);
  EXPECT_EQ(own_file_path(missing.c_str(), "/KIT", nullptr), "/KIT");
  // The search tries /nowhere/KIT, then ./KIT for the empty entry, then bin/KIT, which is an
  // executable regular file.
  EXPECT_EQ(own_file_path(missing.c_str(), "KIT", ("/nowhere::" + bin).c_str()), kit);
  EXPECT_EQ(own_file_path(missing.c_str(), "KIT", "/nowhere"), "");
  EXPECT_EQ(own_file_path(missing.c_str(), "", bin.c_str()), "");
  // dir/bin exists but is rejected as not a regular file, and the list is then exhausted.
  EXPECT_EQ(own_file_path(missing.c_str(), "bin", dir.path().c_str()), "") << "a directory is no program";
}

}  // namespace
}  // namespace bundlet
