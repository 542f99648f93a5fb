/*
 * Runs bundlet extract end to end against a two-file bundle that each test writes as SETUP, with
 * an empty target directory. The tests cover the printed lines, stored bytes and dates, and
 * --quiet. They also cover refusal without accepted licence terms and over existing files,
 * replacement of a symbolic link, and damaged texts. Finally they check a file that appears during
 * the copy and a file that cannot be created.
 */
#include "tool/tool_test_kit.h"

namespace bundlet {
namespace {

// Fixture shared by every extract test: SetUp gives a fresh target directory and the SETUP bundle
// holding README.TXT (9 bytes) and DATA.BIN (40000 bytes of 0xA5).
class Extract : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    fs::create_directory(dir / "target");
    write("SETUP", BundleBuilder()
                       .file("README.TXT", "read me\r\n", 0x5865, 0x73C5)  // 2024-03-05 14:30:10
                       .file("DATA.BIN", std::string(40000, '\xA5'), 0x2F9F, 0xBF7D)
                       .bytes());
  }
  // Every call installs SETUP into target through -C, followed by the test's own words.
  Result extract(std::vector<std::string> more) {
    std::vector<std::string> words = {"extract", path("SETUP"), "-C", path("target")};
    words.insert(words.end(), more.begin(), more.end());
    return run(words);
  }
  // Sorted, so comparisons do not depend on the order the directory yields.
  std::vector<std::string> target_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "target")) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether target/`name` was last modified at `when` (local time).
  bool modified_at(const std::string& name, const std::string& when) {
    // Dates are compared through a reference file touched at the same local time, so the check
    // holds in any time zone the test runs in.
    write("reference", "");
    touch("reference", when);
    return fs::last_write_time(dir / "target" / name) == fs::last_write_time(dir / "reference");
  }
};

TEST_F(Extract, WritesEveryFileByteForByteWithItsDate) {
  // The working directory is recorded to prove that -C does not change it.
  std::string before = fs::current_path();
  Result result = extract({"--accept-licence"});
  ASSERT_EQ(result.status, 0) << result.err;
  // One line per file (path, two blanks, size) and a summary whose total is 9 + 40000 = 40009
  // bytes.
  EXPECT_EQ(result.out, path("target") + "/README.TXT  9 bytes\n" + path("target") +
                            "/DATA.BIN  40000 bytes\n2 files (40009 bytes) installed in " +
                            path("target") + "/\n");
  EXPECT_EQ(read("target/README.TXT"), "read me\r\n");
  EXPECT_EQ(read("target/DATA.BIN"), std::string(40000, '\xA5'));
  EXPECT_TRUE(modified_at("README.TXT", "2024-03-05 14:30:10"));
  EXPECT_TRUE(modified_at("DATA.BIN", "2003-12-31 23:59:58"));
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Extract, QuietTellsOnlyWhatWentWrong) {
  Result quiet = extract({"--accept-licence", "-q"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
  EXPECT_EQ(read("target/DATA.BIN"), std::string(40000, '\xA5'));
  // Run again without --overwrite: the files now exist, so status 1, and --quiet still lets the
  // refusal through on standard error.
  Result existing = extract({"--accept-licence", "--quiet"});
  EXPECT_EQ(existing.status, 1);
  EXPECT_EQ(existing.out, "");
  EXPECT_NE(existing.err.find("README.TXT exists"), std::string::npos) << existing.err;
}

TEST_F(Extract, WritesNothingWithoutTheLicenceAcceptedOrOverAnExistingFile) {
  Result refused = extract({});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "bundlet: extract writes nothing until the licence is accepted with "
                         "--accept-licence; read it first: bundlet licence " + path("SETUP") + "\n");
  EXPECT_TRUE(target_names().empty());

  // DATA.BIN is a plain file and README.TXT a link to elsewhere; both are reported in bundle order
  // and neither is touched.
  write("target/DATA.BIN", "mine");
  write("elsewhere", "keep");
  fs::create_symlink(dir / "elsewhere", dir / "target" / "README.TXT");
  Result existing = extract({"--accept-licence"});
  EXPECT_EQ(existing.status, 1);
  EXPECT_EQ(existing.out, "");
  EXPECT_EQ(existing.err,
            "bundlet: " + path("target") + "/README.TXT exists; --overwrite replaces it\n" +
                "bundlet: " + path("target") + "/DATA.BIN exists; --overwrite replaces it\n");
  EXPECT_EQ(read("target/DATA.BIN"), "mine");

  // With --overwrite the link is replaced, never written through.
  Result replaced = extract({"--accept-license", "--overwrite"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_FALSE(fs::is_symlink(dir / "target" / "README.TXT"));
  EXPECT_EQ(read("target/README.TXT"), "read me\r\n");
  EXPECT_EQ(read("elsewhere"), "keep");
  EXPECT_EQ(target_names(), (std::vector<std::string>{"DATA.BIN", "README.TXT"}));

  // A target that is a regular file fails with the system's reason.
  Result not_directory =
      run({"extract", path("SETUP"), "-C", path("SETUP"), "--accept-licence"});
  EXPECT_EQ(not_directory.status, 1);
  EXPECT_EQ(not_directory.err, "bundlet: " + path("SETUP") + ": Not a directory\n");
}

TEST_F(Extract, RefusesABundleWhoseTextsAreDamagedAsTheRunDoes) {
  for (auto [entry, what] : {std::pair{ENTRY_DESCRIPTION, "the description"},
                            std::pair{ENTRY_LICENCE, "the licence"},
                            std::pair{ENTRY_COPYRIGHT, "the copyright notice"}}) {
    BundleLayout layout = BundleBuilder().file("README.TXT", "read me").layout();
    // Flips one bit in the second byte of each text in turn; the checksum check must refuse before
    // any file reaches target.
    layout.bytes[layout.records[entry].offset + 1] ^= 0x20;
    write("DAMAGED", layout.bytes);
    Result result = run({"extract", path("DAMAGED"), "-C", path("target"), "--accept-licence"});
    EXPECT_EQ(result.status, 1) << entry;
    EXPECT_EQ(result.err, "bundlet: " + path("DAMAGED") + ": " + what +
                              " is damaged: its bytes differ from those packed. Get a new copy "
                              "of the bundle.\n");
    EXPECT_TRUE(target_names().empty()) << entry;
  }
}

// Writes `name` itself, as another program would, when the copy creates it.
class ComingFirst : public ForwardingFileLayer {
 public:
  ComingFirst(FileLayer& inner, std::string name) : ForwardingFileLayer(inner), name_(name) {}
  FileHandle create_file(const char* name, Placing placing) override {
    if (name_ == name) std::ofstream(name) << "theirs";
    return ForwardingFileLayer::create_file(name, placing);
  }

 private:
  std::string name_;
};

TEST_F(Extract, WithoutOverwriteAFileThatAppearsDuringTheCopyIsNeverReplaced) {
  // Both modes of PosixFileLayer are tried, and run_tool is called directly so the racing layer
  // can be substituted.
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "named temporary files");
    fs::remove_all(dir / "target");
    fs::create_directory(dir / "target");
    PosixFileLayer posix(unnamed);
    ComingFirst racing(posix, "DATA.BIN");
    std::string words[] = {"bundlet", "extract", path("SETUP"), "-C", path("target"),
                           "--accept-licence"};
    // argv points into words, which must outlive the run_tool call.
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(),
                    words[3].data(), words[4].data(), words[5].data()};
    std::ostringstream out, err;
    EXPECT_EQ(run_tool(6, argv, {racing, whole}, out, err), 1);
    EXPECT_EQ(err.str(), "bundlet: " + path("target") +
                             "/DATA.BIN: it appeared while it was being written and is left as "
                             "it is; --overwrite replaces it\n");
    // DATA.BIN keeps the other program's bytes and README.TXT, copied before, stays installed.
    EXPECT_EQ(read("target/DATA.BIN"), "theirs");
    EXPECT_EQ(target_names(), (std::vector<std::string>{"DATA.BIN", "README.TXT"}));
  }
}

TEST_F(Extract, AFileThatCannotBeWrittenEndsWithOne) {
  // A directory named DATA.BIN makes its creation fail even with --overwrite; README.TXT, written
  // first, is still reported on standard output.
  fs::create_directory(dir / "target" / "DATA.BIN");
  Result result = extract({"--accept-licence", "--overwrite"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, path("target") + "/README.TXT  9 bytes\n");
  // The box's words, then the system's reason.
  EXPECT_EQ(result.err, "bundlet: " + path("target") +
                            "/DATA.BIN: An error was encountered while trying to create a file. "
                            "(Is a directory)\n");
}

}  // namespace
}  // namespace bundlet
