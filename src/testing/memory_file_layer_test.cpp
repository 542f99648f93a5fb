/*
 * Tests for the in-memory file layer that the run's tests stand on. A created file takes over its
 * name only at the close, and an abandoned or clashing create leaves the directory as it was.
 * Reads seek and stop at the end like a real file's. The attributes asked for differ for files,
 * links and missing names. Each test builds its own MemoryFileLayer, so the tests share no state.
 */
#include "testing/memory_file_layer.h"

#include <gtest/gtest.h>

#include <vector>

namespace bundlet {
namespace {

using Lines = std::vector<std::string>;

TEST(MemoryFileLayerTest, ACreatedFileAppearsOnlyWhenClosed) {
  MemoryFileLayer files;
  files.add_file("target", "elsewhere");
  files.add_symlink("README.TXT", "target");
  // README.TXT is a link to "target", and the close replaces the link itself instead of writing
  // through it, as the later check that "target" still holds "elsewhere" shows.
  FileHandle handle = files.create_file("README.TXT", PLACE_REPLACING);
  // A successful create gives a handle of at least 3; 0 is the failure value, as the create over
  // DOCS below shows.
  ASSERT_GE(handle, 3);
  EXPECT_EQ(files.write_file(handle, 5, "hello"), 1);
  // The log prints date and time in decimal: 0x5A21 is 23073 and 0x6000 is 24576.
  files.set_file_time(handle, 0x5A21, 0x6000);
  // Until the close the name still holds the link, and the handle counts as open.
  EXPECT_EQ(files.find("README.TXT")->kind, MemoryFileLayer::KIND_SYMLINK);
  EXPECT_EQ(files.open_handles(), 1);
  EXPECT_EQ(files.close_file(handle), 1);

  const MemoryFileLayer::Node* node = files.find("README.TXT");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind, MemoryFileLayer::KIND_FILE);
  EXPECT_EQ(node->bytes, "hello");
  // The new file gets only ATTR_ARCHIVE, whatever attributes the node it replaced had.
  EXPECT_EQ(node->attributes, ATTR_ARCHIVE);
  EXPECT_EQ(node->date, 0x5A21);
  EXPECT_EQ(node->time, 0x6000);
  EXPECT_EQ(files.bytes_of("target"), "elsewhere");
  EXPECT_EQ(files.open_handles(), 0);
  EXPECT_EQ(files.log, (Lines{"create README.TXT", "write README.TXT 5",
                              "set_time README.TXT 23073 24576", "close README.TXT"}));
}

TEST(MemoryFileLayerTest, DirectoriesAndAbandonedFilesAreNotOverwritten) {
  MemoryFileLayer files;
  files.add_directory("DOCS");
  files.add_file("OLD.TXT", "old", ATTR_ARCHIVE | ATTR_READ_ONLY);
  // A create over a directory fails with handle 0.
  EXPECT_EQ(files.create_file("DOCS", PLACE_REPLACING), 0);

  FileHandle handle = files.create_file("OLD.TXT", PLACE_REPLACING);
  files.write_file(handle, 3, "new");
  // Abandoning drops the written "new" bytes, so the read-only OLD.TXT keeps "old".
  files.abandon_file(handle);
  EXPECT_EQ(files.bytes_of("OLD.TXT"), "old");

  handle = files.create_file("LATE", PLACE_REPLACING);
  files.add_directory("LATE");
  // A directory made under the name while the file was open makes the close fail; the directory
  // stays and the handle is still released.
  EXPECT_EQ(files.close_file(handle), 0);
  EXPECT_EQ(files.find("LATE")->kind, MemoryFileLayer::KIND_DIRECTORY);
  EXPECT_EQ(files.open_handles(), 0);
}

TEST(MemoryFileLayerTest, ReadsSeekAndStopAtTheEndLikeAFile) {
  MemoryFileLayer files;
  files.add_file("/usr/bin/bundle", "0123456789");
  FileHandle handle = files.open_file("/usr/bin/bundle", 0);
  ASSERT_NE(handle, 0);
  char buffer[8] = {};
  uint32_t done = 0;
  // Three back from the end of ten bytes is position 7, so a read of 8 gets only "789".
  EXPECT_EQ(files.seek_file(handle, -3, SEEK_FROM_END), 1);
  EXPECT_EQ(files.read_file(handle, 8, buffer, &done), 1);
  EXPECT_EQ(std::string(buffer, done), "789");
  // At the end a read still succeeds, with 0 bytes done.
  EXPECT_EQ(files.read_file(handle, 8, buffer, &done), 1);
  EXPECT_EQ(done, 0u);
  // Eleven back from the end of ten bytes would be before the start, so the seek fails.
  EXPECT_EQ(files.seek_file(handle, -11, SEEK_FROM_END), 0);
  EXPECT_EQ(files.open_file("missing", 0), 0);
  // A handle the layer never gave fails the read.
  EXPECT_EQ(files.read_file(99, 1, buffer), 0);
}

TEST(MemoryFileLayerTest, AttributesOfFilesLinksAndMissingNames) {
  MemoryFileLayer files;
  files.add_file("SYS.TXT", "", ATTR_ARCHIVE | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_READ_ONLY);
  files.add_symlink("LINK", "SYS.TXT");
  EXPECT_EQ(files.file_attributes("SYS.TXT"),
            ATTR_ARCHIVE | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_READ_ONLY);
  // Through a link only ATTR_SYSTEM is reported, and a missing name gives 0.
  EXPECT_EQ(files.file_attributes("LINK"), ATTR_SYSTEM);
  EXPECT_EQ(files.file_attributes("MISSING"), 0);
}

}  // namespace
}  // namespace bundlet
