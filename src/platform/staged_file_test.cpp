/*
 * Tests StagedFile in a fresh, randomly named directory per test. The target keeps its old bytes
 * until finish(), and a dropped file leaves only the old file. A held SIGTERM fails the next
 * append and is delivered during the clean-up.
 */
#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace bundlet {
namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t terms_seen = 0;
// Counts SIGTERM deliveries, so a test can tell whether the signal was still held.
void count_term(int) { terms_seen = terms_seen + 1; }

class StagedFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir = fs::temp_directory_path() / ("bundlet-staged-" + std::to_string(random()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The names in dir: a temporary file left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir;
  std::string error;
};

TEST_F(StagedFileTest, AppearsWholeOnlyWhenFinished) {
  put("OUT", "old");
  StagedFile file;
  ASSERT_EQ(file.open(path("OUT"), error), 1) << error;
  ASSERT_EQ(file.append("head:", 5, error), 1) << error;
  ASSERT_EQ(file.append("0123456789", 10, error), 1) << error;
  EXPECT_EQ(get("OUT"), "old");  // nothing shows before the end
  ASSERT_EQ(file.finish(true, error), 1) << error;
  // Two appends of 5 and 10 bytes give the 15 bytes of the new content in one piece.
  EXPECT_EQ(get("OUT"), "head:0123456789");
  EXPECT_NE(fs::status(dir / "OUT").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(names(), std::vector<std::string>{"OUT"});
}

TEST_F(StagedFileTest, DroppedUnfinishedLeavesTheOldFile) {
  put("OUT", "old");
  {
    StagedFile file;
    ASSERT_EQ(file.open(path("OUT"), error), 1) << error;
    ASSERT_EQ(file.append("new", 3, error), 1) << error;
  }
  // Leaving the scope destroyed the file unfinished, so its temporary is gone and the old content
  // stands.
  EXPECT_EQ(get("OUT"), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"OUT"});
}

TEST_F(StagedFileTest, ATerminationSignalStopsTheWritingAndTakesEffectAfterTheCleanUp) {
  struct sigaction action {}, previous {};
  action.sa_handler = count_term;
  sigaction(SIGTERM, &action, &previous);
  terms_seen = 0;
  StagedFile file;
  ASSERT_EQ(file.open(path("OUT"), error), 1) << error;
  // With SIGTERM blocked by open(), raise only marks it pending, and the handler cannot run yet.
  raise(SIGTERM);
  EXPECT_EQ(terms_seen, 0);  // held while the file is open
  EXPECT_EQ(file.append("x", 1, error), 0);
  EXPECT_EQ(error, path("OUT") + ": interrupted; nothing was written");
  // append() saw the signal pending, dropped the temporary and restored the mask, so the signal
  // was delivered once before append() returned.
  EXPECT_EQ(terms_seen, 1);
  // OUT never existed, so an empty directory shows that no temporary was left.
  EXPECT_TRUE(names().empty());
  sigaction(SIGTERM, &previous, nullptr);
}

}  // namespace
}  // namespace bundlet
