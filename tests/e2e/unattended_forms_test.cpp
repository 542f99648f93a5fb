// A bundle's own unattended install and `bundlet extract` over the same
// cases: one function does both, so they agree on the status, every line
// printed and the folder left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install_steps.h"

namespace bundlet::e2e {
namespace {

namespace fs = std::filesystem;

// What a run left: its status, its lines with the program's own name made
// one ("@"), and every path under the folder with its bytes ("/" for a
// folder).
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> folder;
};

// Replaces every occurrence of `from`, resuming the search after the inserted text so a `to` that
// contains `from` is not rescanned; for example "DEMOKIT: a DEMOKIT: b" with "DEMOKIT: " to "@: "
// gives "@: a @: b".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Keys are paths relative to `root`, so both forms' folders compare equal wherever their temporary
// folders lie.
std::map<std::string, std::string> folder_of(const std::string& root) {
  std::map<std::string, std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    // The bundle copied in by `run` is left out, so the map holds only what the install wrote or
    // `prepare` made.
    if (name == "DEMOKIT") continue;
    paths[name] = entry.is_directory() ? "/" : read_file(entry.path().string());
  }
  return paths;
}

struct Case {
  const char* name;
  std::vector<std::string> options;             // after --accept-licence
  std::function<void(TempDir&)> prepare;        // the folder before the run
  // Expected exit status for both the bundle's own form and the tool's.
  int status;
  const char* usage = "";                        // status 2: what both say is wrong
};

class UnattendedForms : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<BundleFile> files = {
        {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20), 0644},
        {"DATA.BIN", patterned(70000, 3), dos_date(2001, 2, 3), dos_time(4, 5, 6), 0755},
    };
    InstallRun made(demo_bundle(files), "DEMOKIT");
    // Only the bytes are kept; each run writes them into its own fresh folder.
    bundle_ = read_file(made.bundle);
  }

  // Runs the bundle's own form or the tool's in a fresh folder prepared by
  // `prepare`, with `bytes` as the bundle.
  Outcome run(bool own, const std::string& bytes, const Case& c) {
    // A new folder per run keeps one form's output out of the other's comparison.
    TempDir dir;
    std::string path = dir.file("DEMOKIT");
    EXPECT_TRUE(write_file(path, bytes));
    // The bundle must be executable to run as its own program in the own form.
    chmod(path.c_str(), 0755);
    // Runs after the bundle is written and before either program starts, so a prepared file is
    // already there when the install begins.
    if (c.prepare) c.prepare(dir);
    std::vector<std::string> words;
    std::string program = path;
    if (own) {
      words = {"--accept-licence"};
    } else {
      // The tool is run in `dir` too, so the plain name "DEMOKIT" finds the bundle written there.
      program = BUNDLET_TOOL_PATH;
      words = {"extract", "DEMOKIT", "--accept-licence"};
    }
    words.insert(words.end(), c.options.begin(), c.options.end());
    PipeRun ran = run_without_terminal(program, words, dir.path());
    Outcome outcome;
    // A run killed by a signal has no exit code and is recorded as -1, which no case expects.
    outcome.status = ran.status.exited ? ran.status.code : -1;
    outcome.out = ran.output;
    std::string err = ran.errors;
    if (own) {
      err = replaced(err, "DEMOKIT: ", "@: ");
    } else {
      // The longer prefix must go first: replacing "bundlet: " first would turn "bundlet: DEMOKIT:
      // x" into "@: DEMOKIT: x", which the own form never prints.
      err = replaced(err, "bundlet: DEMOKIT: ", "@: ");
      err = replaced(err, "bundlet: ", "@: ");
    }
    outcome.err = err;
    outcome.folder = folder_of(dir.path());
    return outcome;
  }

  std::string bundle_;
};

// Flips one byte `delta` past the last occurrence of `near`; if `near` is absent the bytes come
// back unchanged, which the caller's ASSERT_NE catches.
std::string damaged(std::string bytes, const std::string& near, size_t delta) {
  size_t at = bytes.rfind(near);
  if (at == std::string::npos) return bytes;
  bytes[at + delta] ^= 0x5A;
  return bytes;
}

TEST_F(UnattendedForms, TheBundleAndExtractAgreeCaseByCase) {
  // Puts a file with a carried name where the install will write, to test refusal and --overwrite.
  auto existing = [](TempDir& dir) { dir.write("out/DATA.BIN", "mine"); };
  const std::vector<Case> cases = {
      {"ok", {"--target", "out"}, nullptr, 0},
      {"into the current directory, quiet", {"--quiet"}, nullptr, 0},
      {"target missing with its parents", {"--target", "a/b/out"}, nullptr, 0},
      {"existing file", {"--target", "out"}, existing, 1},
      {"existing file, overwrite", {"--target", "out", "--overwrite"}, existing, 0},
      {"target a file", {"--target", "out"}, [](TempDir& dir) { dir.write("out", "x"); }, 1},
      {"unwritable: a folder in a file's place",
       {"--target", "out", "--overwrite"},
       [](TempDir& dir) { fs::create_directories(dir.file("out/DATA.BIN")); },
       1},
      {"usage: unknown option", {"--target", "out", "--bogus"}, nullptr, 2,
       "unknown option '--bogus'"},
      {"usage: target without a folder", {"--target"}, nullptr, 2, "' needs a value"},
  };
  for (const Case& c : cases) {
    // Both forms get the same Case, so `prepare` builds the same starting folder for each.
    Outcome own = run(true, bundle_, c);
    Outcome tool = run(false, bundle_, c);
    EXPECT_EQ(own.status, c.status) << c.name << "\n" << own.err;
    EXPECT_EQ(tool.status, c.status) << c.name << "\n" << tool.err;
    EXPECT_EQ(own.out, tool.out) << c.name;
    EXPECT_EQ(own.folder, tool.folder) << c.name;
    // Usage text differs between the two programs, so only the named problem is sought in each
    // stderr.
    if (c.status == 2) {
      // Each program has its own usage lines; the problem is the same.
      EXPECT_NE(own.err.find(c.usage), std::string::npos) << c.name << "\n" << own.err;
      EXPECT_NE(tool.err.find(c.usage), std::string::npos) << c.name << "\n" << tool.err;
      // A usage error must stop the run before the target folder is made.
      EXPECT_EQ(own.folder.count("out"), 0u) << c.name;
    } else {
      // Apart from usage errors, stderr must match line for line once both program names read "@".
      EXPECT_EQ(own.err, tool.err) << c.name;
    }
  }
}

TEST_F(UnattendedForms, ADamagedBundleWritesNothingAndSaysWhat) {
  const Case into_out{"damaged", {"--target", "out"}, nullptr, 1};
  struct Damage {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const std::vector<Damage> damages = {
      {"a byte of the second file", damaged(bundle_, patterned(70000, 3).substr(0, 64), 30000),
       "@: DATA.BIN is damaged: its bytes differ from those packed. Get a new copy of the "
       "bundle.\n"},
      {"a byte of the licence", damaged(bundle_, "AGREE@", 40),
       "@: the licence is damaged: its bytes differ from those packed. Get a new copy of the "
       "bundle.\n"},
  };
  for (const Damage& d : damages) {
    // Guards against a `near` that was not found, which would leave the bundle undamaged.
    ASSERT_NE(d.bytes, bundle_) << d.what;
    for (bool own : {true, false}) {
      Outcome outcome = run(own, d.bytes, into_out);
      EXPECT_EQ(outcome.status, 1) << d.what;
      EXPECT_EQ(outcome.out, "") << d.what;
      EXPECT_EQ(outcome.err, d.message) << d.what;
      // Empty means nothing at all was written, not even "out"; the bundle itself is not counted
      // by folder_of.
      EXPECT_TRUE(outcome.folder.empty()) << d.what << " " << own;
    }
  }
}

}  // namespace
}  // namespace bundlet::e2e
