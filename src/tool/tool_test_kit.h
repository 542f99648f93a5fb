// The fixtures the tool's tests share: a scratch folder with standard texts,
// a stub and two files, and the tool run over the real file layer.
#pragma once

#include "tool/tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <streambuf>
#include <sstream>

#include "archive/bundle_writer.h"
#include "archive/entry_checksum.h"
#include "archive/stub_mark.h"
#include "platform/posix_file_layer.h"
#include "testing/bundle_builder.h"
#include "testing/expected_screens.h"
#include "testing/fault_file_layer.h"
#include "testing/forwarding_file_layer.h"
#include "testing/memory_whole_files.h"
#include "testing/scratch_folder.h"
#include "text/cp437.h"
#include "tool/tool_internal.h"

namespace bundlet {


// What pack says once when no --publisher is given.
inline const std::string PUBLISHER_NOTE =
    "bundlet: note: the notice names Vantor as the grantor (\"You are authorized by Vantor to "
    "copy and distribute ...\"); name yourself with --publisher NAME\n";

// A stub as pack accepts it: a program image that carries the mark.
inline const std::string STUB_IMAGE = "#!stub image" + stub_mark();

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
  std::string err;
};

class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    // Dates are recorded in local time: make local time UTC for the test.
    setenv("TZ", "UTC", 1);
    tzset();
    write("desc.txt", "Demo kit \u00e9t\u00e9\n");
    write("lic.txt", "Terms of use.\n");
    write("copy.txt", "\u2554(c) 2026\u2557\n");
    write("STUB", STUB_IMAGE);
    write("NOTASTUB", "#!/bin/sh\n");
    write("EMPTY", "");
    write("A.TXT", "alpha\n");
    write("B.BIN", std::string("\0\1\2\xff", 4));
  }
  std::string path(const std::string& name) const { return scratch.file(name); }

  void write(const std::string& name, const std::string& bytes) { scratch.write(name, bytes); }

  void touch(const std::string& name, const std::string& when) {
    std::string command = "touch -d '" + when + "' '" + path(name) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string read(const std::string& name) const { return scratch.read(name); }

  Result run(std::vector<std::string> words) {
    words.insert(words.begin(), "bundlet");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    std::ostringstream out, err;
    int status = run_tool(static_cast<int>(argv.size()), argv.data(), {files, whole}, out, err);
    return {status, out.str(), err.str()};
  }

  // pack with the standard texts and stub, then `extra` words.
  Result pack(const std::vector<std::string>& extra, const std::string& output = "OUT") {
    std::vector<std::string> words = {"pack",        "-o",          path(output),
                                      "--description", path("desc.txt"), "--licence",
                                      path("lic.txt"), "--copyright", path("copy.txt"),
                                      "--stub",      path("STUB")};
    words.insert(words.end(), extra.begin(), extra.end());
    return run(words);
  }

  ScratchFolder scratch{"tool-test"};
  const fs::path dir{scratch.path()};
  PosixFileLayer files;
  PosixWholeFiles whole;
};

class Verify : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    spec.image = "IMAGE" + stub_mark();
    spec.description = "d";
    spec.licence = "l";
    spec.copyright = "c";
    spec.files = {{"ONE", "1111"}, {"TWO", "2222"}};
  }
  Result verify(const std::string& bytes) {
    write("BUNDLE", bytes);
    return run({"verify", path("BUNDLE")});
  }
  // A problem that begins with a blank follows the bundle's name directly.
  std::string refused(const std::string& problem) {
    return "bundlet: " + path("BUNDLE") + (problem[0] == ' ' ? "" : ": ") + problem + "\n";
  }
  BundleSpec spec;
};

}  // namespace bundlet
