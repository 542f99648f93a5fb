#include "driver/main_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/bundle_writer.h"
#include "testing/bundle_builder.h"
#include "testing/headless_terminal.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

constexpr const char* OWN_PATH = "/proc/self/exe";

class MainSequenceTest : public ::testing::Test {
 protected:
  MainSequenceTest()
      : spec(BundleBuilder()
                 .image(std::string(2048, '\x90'))
                 .description("Demo kit")
                 .licence("Short licence text.")
                 .copyright("(c) 2026")
                 .accept_word("AGREE")
                 .file("README.TXT", "hello\n", 0x5A2F, 0x5000)
                 .file("DATA.BIN", std::string(3000, 'd'), 0x5A30, 0x6000)
                 .spec) {}

  // Runs the bundle as /home/user/INSTALL; a script that runs dry ends the
  // run where it waits.
  int run(const std::string& own_file) {
    files.add_file(OWN_PATH, own_file);
    return main_sequence(files, terminal, OWN_PATH, "/home/user/INSTALL");
  }

  // The page that stood when the n-th key was asked for.
  std::string screen_at_read(size_t n) { return terminal.pages_at_read.at(n).text(); }

  BundleSpec spec;
  MemoryFileLayer files;
  HeadlessTerminal terminal;
};

TEST_F(MainSequenceTest, AProgramWithNothingAppendedShowsTheIndexErrorAndEndsWithOne) {
  terminal.enter();
  EXPECT_EQ(run(std::string(5000, 'x')), 1);
  ASSERT_EQ(terminal.pages_at_read.size(), 1u);
  std::string box = screen_at_read(0);
  EXPECT_NE(box.find("The file index table"), std::string::npos) << box;
  EXPECT_TRUE(terminal.restored);
}

TEST_F(MainSequenceTest, TheLicenceSizeLimitCountsTheHeaderAndLetsExactly7500Pass) {
  // The header "@AGREE@\r\n" is 9 bytes.
  spec.licence = std::string(7500 - 9, 'L');
  ASSERT_EQ(licence_entry(spec).size(), 7500u);
  terminal.enter().f3().enter();  // notice, decline the licence, "Copy Incomplete"
  EXPECT_EQ(run(build_bundle(spec)), 1);
  EXPECT_NE(screen_at_read(0).find("Demo kit"), std::string::npos);
  EXPECT_NE(screen_at_read(1).find("License Agreement"), std::string::npos);
}

TEST_F(MainSequenceTest, ALicenceOf7501BytesShowsTheSizeErrorAloneAndEndsWithZero) {
  spec.licence = std::string(7501 - 9, 'L');
  terminal.enter();
  EXPECT_EQ(run(build_bundle(spec)), 0);
  ASSERT_EQ(terminal.pages_at_read.size(), 1u);
  std::string box = screen_at_read(0);
  EXPECT_NE(box.find("License Agreement exceeds"), std::string::npos) << box;
  EXPECT_TRUE(terminal.restored);
  EXPECT_TRUE(files.bytes_of("README.TXT").empty());
}

TEST_F(MainSequenceTest, AnAcceptedLicenceCopiesEveryFileWithItsDateAndEndsWithOne) {
  terminal.enter().type("agree").enter().enter();  // notice, word, accept, "Copy Complete"
  EXPECT_EQ(run(build_bundle(spec)), 1);
  EXPECT_EQ(files.bytes_of("README.TXT"), "hello\n");
  EXPECT_EQ(files.bytes_of("DATA.BIN"), std::string(3000, 'd'));
  EXPECT_EQ(files.find("DATA.BIN")->date, 0x5A30);
  EXPECT_EQ(files.find("DATA.BIN")->time, 0x6000);
  EXPECT_EQ(terminal.keys_left(), 0u);
  EXPECT_TRUE(terminal.restored);
}

TEST_F(MainSequenceTest, DecliningTheLicenceEndsWithOneAndLeavingTheOverwriteListWithZero) {
  terminal.enter().f3().enter();  // notice, decline, "Copy Incomplete"
  EXPECT_EQ(run(build_bundle(spec)), 1);
  EXPECT_TRUE(files.bytes_of("README.TXT").empty());

  MemoryFileLayer again;
  HeadlessTerminal keys;
  again.add_file("README.TXT", "old");
  again.add_file(OWN_PATH, build_bundle(spec));
  keys.enter().type("AGREE").enter().f3().enter();  // ... list of existing files, F3, ENTER
  EXPECT_EQ(main_sequence(again, keys, OWN_PATH, "INSTALL"), 0);
  EXPECT_EQ(again.bytes_of("README.TXT"), "old");
  EXPECT_TRUE(again.bytes_of("DATA.BIN").empty());
}

TEST_F(MainSequenceTest, ADamagedFileEndsTheRunAsADamagedIndexDoesBeforeAnythingIsWritten) {
  std::string bundle = build_bundle(spec);
  size_t data = bundle.find(std::string(3000, 'd'));
  ASSERT_NE(data, std::string::npos);
  bundle[data + 2999] = 'D';  // the last byte of the second file
  files.add_file("README.TXT", "old");
  terminal.enter().type("AGREE").enter().enter();  // notice, word, accept, the error box
  EXPECT_EQ(run(bundle), 1);
  // The user met the error box right after accepting, not the existing
  // files or the copy.
  std::string box = terminal.pages_at_read.back().text();
  EXPECT_NE(box.find("The file index table"), std::string::npos) << box;
  EXPECT_NE(box.find("copy of this program."), std::string::npos) << box;
  EXPECT_EQ(terminal.keys_left(), 0u);
  EXPECT_EQ(files.bytes_of("README.TXT"), "old");
  EXPECT_EQ(files.find("DATA.BIN"), nullptr);
  EXPECT_TRUE(terminal.restored);
}

}  // namespace
}  // namespace bundlet
