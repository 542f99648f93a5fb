#include "tool/tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "archive/bundle_writer.h"
#include "platform/posix_file_layer.h"
#include "testing/bundle_builder.h"
#include "testing/memory_whole_files.h"
#include "testing/scratch_folder.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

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
    write("STUB", "#!stub image");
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

TEST_F(Tool, PackStoresTheBundleTheWriterDescribes) {
  // Local time is UTC here, so this is the DOS date and time recorded.
  touch("A.TXT", "2024-03-05 14:30:10");
  touch("B.BIN", "1979-12-31 23:59:59");  // before DOS dates begin: recorded as 0
  Result result = pack({"--accept-word", "AGREE", path("A.TXT"), path("B.BIN")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  BundleBuilder expected;
  expected.image("#!stub image").description("Demo kit \x82t\x82\n").licence("Terms of use.\n");
  expected.copyright("\xC9(c) 2026\xBB\n").accept_word("AGREE");
  expected.file("A.TXT", "alpha\n", 22629, 29637).file("B.BIN", std::string("\0\1\2\xff", 4));
  EXPECT_EQ(read("OUT"), expected.bytes());
  EXPECT_NE(fs::status(dir / "OUT").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(Tool, ListShowsEveryEntryAndTheAcceptanceWord) {
  touch("A.TXT", "2024-03-05 14:30:10");
  touch("B.BIN", "2107-12-31 23:59:58");
  ASSERT_EQ(pack({"--accept-word", "AGREE", path("A.TXT"), path("B.BIN")}).status, 0);
  Result result = run({"list", path("OUT")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "entry  name                size      offset  modified             role\n"
            "    0  bundlet-sfx           12           0  -                    image\n"
            "    1  DESCRIPT.TXT          13          12  -                    description\n"
            "    2  LICENCE.TXT           23          25  -                    licence\n"
            "    3  COPYRITE.TXT          11          48  -                    copyright\n"
            "    4  A.TXT                  6          59  2024-03-05 14:30:10  file\n"
            "    5  B.BIN                  4          65  2107-12-31 23:59:58  file\n"
            "acceptance word: \"AGREE\"\n");

  ASSERT_EQ(pack({path("A.TXT")}).status, 0);
  EXPECT_NE(run({"list", path("OUT")}).out.find("acceptance word: none"), std::string::npos);
}

TEST_F(Tool, PackReplacesTheOutputAsAWhole) {
  write("target", "keep me");
  fs::create_symlink(dir / "target", dir / "OUT");
  ASSERT_EQ(pack({path("A.TXT")}).status, 0);
  // The link is replaced, not written through.
  EXPECT_FALSE(fs::is_symlink(dir / "OUT"));
  EXPECT_EQ(read("target"), "keep me");
  EXPECT_EQ(run({"verify", path("OUT")}).out, "ok\n");

  fs::create_directory(dir / "ADIR");
  Result result = pack({path("A.TXT")}, "ADIR");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "bundlet: " + path("ADIR") + ": Is a directory\n");
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".bundlet-", 0), std::string::npos)
        << "temporary file left: " << entry.path();
  }
}

TEST_F(Tool, PackRefusesWhatABundleCannotCarry) {
  write("d1/DUP.TXT", "1");
  write("d2/DUP.TXT", "2");
  write("THIRTEEN.CHAR", "x");
  write("Fit.txt", "x");
  write("ENDS ", "x");
  write("lic7501.txt", std::string(7501, 'L'));
  write("lic7492.txt", std::string(7492, 'L'));
  write("lic7500.txt", std::string(7500, 'L'));
  write("euro.txt", "price: 5 \u20ac");
  write("bad.txt", "\xef\xbb\xbfok\n\xc3(");  // offsets count the byte order mark
  write("atlic.txt", "@OWN@\r\nterms");
  std::vector<std::string> many;
  for (int i = 0; i < 52; ++i) {
    write("many/F" + std::to_string(i), "x");
    many.push_back(path("many/F" + std::to_string(i)));
  }
  write("HUGE.BIN", "");
  fs::resize_file(dir / "HUGE.BIN", 0x100000000ull);  // sparse: nothing is written

  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {many, "too many files: 52; at most 51 fit"},
      {{path("THIRTEEN.CHAR")}, "file name \"THIRTEEN.CHAR\" is longer than 12 bytes"},
      {{path("Fit.txt")}, "file name \"Fit.txt\" begins with \"fit\", which would end the index"},
      {{path("ENDS ")}, "file name \"ENDS \" ends with a blank"},
      {{path("d1/DUP.TXT"), path("d2/DUP.TXT")}, "file name \"DUP.TXT\" is given twice"},
      {{"--licence", path("lic7501.txt"), path("A.TXT")},
       "licence entry is 7501 bytes (acceptance-word header included); at most 7500 fit"},
      {{"--licence", path("lic7492.txt"), "--accept-word", "AGREE", path("A.TXT")},
       "licence entry is 7501 bytes (acceptance-word header included); at most 7500 fit"},
      {{"--accept-word", std::string(46, 'W'), path("A.TXT")},
       "acceptance word is 46 bytes; at most 45 fit"},
      {{"--accept-word", "A@B", path("A.TXT")}, "acceptance word contains \"@\""},
      {{"--accept-word", "\u20ac", path("A.TXT")},
       "--accept-word: byte offset 0: character U+20AC is not in code page 437"},
      {{"--licence", path("atlic.txt"), "--accept-word", "W", path("A.TXT")},
       "licence text begins with its own \"@\" header, and an acceptance word was given too"},
      {{path("HUGE.BIN")}, "file \"HUGE.BIN\" is 4 GiB or larger"},
      {{"--description", path("euro.txt"), path("A.TXT")},
       path("euro.txt") + ": byte offset 9: character U+20AC is not in code page 437"},
      {{"--copyright", path("bad.txt"), path("A.TXT")},
       path("bad.txt") + ": byte offset 6: not valid UTF-8"},
      {{path("MISSING")}, path("MISSING") + ": No such file or directory"},
      {{path("d1")}, path("d1") + ": not a regular file"},
      {{"--stub", path("NOSTUB"), path("A.TXT")},
       "the stub program: " + path("NOSTUB") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    Result result = pack(c.words);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_EQ(result.err, "bundlet: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "OUT")) << c.message;
  }
  // The limits themselves are accepted.
  EXPECT_EQ(pack({"--licence", path("lic7500.txt"), path("A.TXT")}).status, 0);
}

TEST_F(Tool, PackWarnsWhenTheNoticeCannotShowATextWhole) {
  write("desc4.txt", "one\ntwo\nthree\nfour\n");
  write("copy7.txt", "1\n2\n3\n4\n5\n6\n7");
  Result result = pack({"--description", path("desc4.txt"), "--copyright", path("copy7.txt"),
                        path("A.TXT")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "bundlet: warning: the description takes 4 rows; the notice shows 3 rows of 70 "
            "columns, the rest is cut off\n"
            "bundlet: warning: the copyright takes 7 rows; the notice shows 6 rows of 72 "
            "columns, the rest is cut off\n");
  EXPECT_EQ(pack({path("A.TXT")}).err, "");
}

TEST(PlacedRows, CountsRowsAsTheNoticePlacesText) {
  EXPECT_EQ(placed_rows("", 10), 0);
  EXPECT_EQ(placed_rows("abcdefghij\r\n\r\nxyz", 10), 2);  // the wrap swallows a line end
  EXPECT_EQ(placed_rows("abcdefghi\r\n\r\nxyz", 10), 3);
  EXPECT_EQ(placed_rows("ab\ncd\n\nef", 10), 4);
  EXPECT_EQ(placed_rows("\r\nab", 10), 2);
  EXPECT_EQ(placed_rows("ab\r\n\r\n", 10), 1);  // trailing line ends show nothing
  EXPECT_EQ(placed_rows(std::string(21, 'x'), 10), 3);
  EXPECT_EQ(placed_rows("a\rb", 10), 2);
}

class Verify : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    spec.image = "IMAGE";
    spec.description = "d";
    spec.licence = "l";
    spec.copyright = "c";
    spec.files = {{"ONE", "1111"}, {"TWO", "2222"}};
  }
  Result verify(const std::string& bytes) {
    write("BUNDLE", bytes);
    return run({"verify", path("BUNDLE")});
  }
  std::string refused(const std::string& problem) {
    return "bundlet: " + path("BUNDLE") + ": " + problem + "\n";
  }
  BundleSpec spec;
};

TEST_F(Verify, PassesASoundBundle) {
  Result result = verify(build_bundle(spec));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST_F(Verify, NamesWhatIsWrongWithADamagedBundle) {
  const std::string no_trailer =
      "no trailer record (a name beginning with \"fit\") within 56 records of the index table: "
      "not a bundle, or a damaged one";
  BundleLayout layout = lay_out_bundle(spec);
  std::string bytes = layout.bytes;

  BundleLayout outside = layout;
  IndexRecord record = outside.records[5];
  record.size = static_cast<uint32_t>(bytes.size() - record.offset + 1);
  rewrite_record(outside, 5, record);

  BundleLayout unsafe = layout;
  rewrite_record(unsafe, 4, make_record("../x", 4, layout.records[4].offset));

  BundleSpec big_licence = spec;
  big_licence.licence = std::string(7501, 'L');

  BundleSpec long_copyright = spec;
  long_copyright.copyright = std::string(65535, 'C');

  std::string three = "IMAGEdl";
  append_index(three, {make_record("IMAGE", 5, 0), make_record("D", 1, 5), make_record("L", 1, 6)});

  struct Case {
    std::string what, bytes, problem;
  } cases[] = {
      {"truncated", bytes.substr(0, layout.table_offset + 30), no_trailer},
      {"trailer missing", bytes.substr(0, bytes.size() - 25), no_trailer},
      {"nothing appended", "just a program image, no archive at all", no_trailer},
      {"entry past the end", outside.bytes,
       "entry 5 (\"TWO\") lies outside the file: offset " + std::to_string(record.offset) +
           " + size " + std::to_string(record.size) + " passes the file size " + std::to_string(bytes.size()) + " (a truncated copy?)"},
      {"unsafe name", unsafe.bytes,
       "entry 4 (\"../x\") has an unsafe file name: it would be written outside the current "
       "directory"},
      {"licence 7501", build_bundle(big_licence),
       "the licence entry is 7501 bytes; at most 7500 are accepted"},
      {"copyright too long to load", build_bundle(long_copyright),
       "entry 3 (\"COPYRITE.TXT\") is 65535 bytes; a text may have at most 65534"},
      {"three entries", three,
       "the index has 3 entries; a bundle needs at least four (image, description, licence, "
       "copyright)"},
  };
  for (const Case& c : cases) {
    Result result = verify(c.bytes);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.err, refused(c.problem)) << c.what;
  }
  Result missing = run({"verify", path("NONE")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "bundlet: " + path("NONE") + ": No such file or directory\n");
}

TEST_F(Tool, UsageErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> words;
    std::string first_line;
  } cases[] = {
      {{}, "bundlet: no command given"},
      {{"unpack", "x"}, "bundlet: unknown command 'unpack'"},
      {{"pack", "--level", "9"}, "bundlet: unknown option '--level'"},
      {{"list", "--all", "x"}, "bundlet: unknown option '--all'"},
      {{"list"}, "bundlet: list takes one BUNDLE"},
      {{"verify", "a", "b"}, "bundlet: verify takes one BUNDLE"},
      {{"pack", "--description", "d", "--licence", "l", "--copyright", "c", "F"},
       "bundlet: pack needs -o OUT"},
      {{"pack", "-o", "x", "--licence", "l", "--copyright", "c", "F"},
       "bundlet: pack needs --description"},
      {{"pack", "-o", "x", "--description", "d", "--licence", "l", "--copyright", "c"},
       "bundlet: pack needs at least one FILE to carry"},
      {{"pack", "F", "--stub"}, "bundlet: option '--stub' needs a value"},
  };
  for (const Case& c : cases) {
    Result result = run(c.words);
    EXPECT_EQ(result.status, 2) << c.first_line;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
    EXPECT_NE(result.err.find("\nusage: bundlet pack"), std::string::npos) << c.first_line;
  }
}

TEST_F(Tool, HelpAndVersion) {
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: bundlet pack -o OUT", 0), 0u);
  Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "bundlet 0.1.0\n");
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

class Preview : public Verify {
 protected:
  Result preview(const std::string& bytes) {
    write("SETUP.EXE", bytes);
    return run({"preview", path("SETUP.EXE")});
  }
  // The lines of the screen titled `title`, or none.
  static std::vector<std::string> screen(const std::string& out, const std::string& title) {
    std::istringstream lines(out);
    std::vector<std::string> rows;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("--- ", 0) == 0) {
        inside = line == "--- " + title + " ---";
      } else if (inside) {
        rows.push_back(line);
      }
    }
    return rows;
  }
};

TEST_F(Preview, PrintsTheNoticeAndEveryLicencePage) {
  std::string terms;
  for (int i = 1; i <= 30; ++i) terms += "Clause " + std::to_string(i) + " of the terms.\r\n\r\n";
  spec.licence = terms;
  spec.accept_word = "YES";
  Result result = preview(build_bundle(spec));
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<std::string> notice = screen(result.out, "screen 1: notice");
  ASSERT_EQ(notice.size(), 25u);
  EXPECT_NE(notice[2].find("\u2550 SETUP \u2550"), std::string::npos) << notice[2];
  EXPECT_NE(notice[23].find("Press ENTER to continue"), std::string::npos);

  std::vector<std::string> first = screen(result.out, "screen 2: licence page 1");
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[7].rfind("\u2502     Clause 1 of the terms.   ", 0), 0u) << first[7];
  EXPECT_NE(first[23].find("press PG DN"), std::string::npos);

  // Six clauses a page: the thirtieth is on page 5, the final page.
  std::vector<std::string> last = screen(result.out, "screen 6: licence page 5");
  ASSERT_EQ(last.size(), 25u);
  EXPECT_NE(last[22].find("type 'YES' and press ENTER"), std::string::npos) << last[22];
  EXPECT_EQ(last[23].substr(0, last[23].find(']') + 1), "\u2502   Acceptance: [   ]");
  EXPECT_NE(last[14].find("Clause 30 of the terms."), std::string::npos) << last[14];
  EXPECT_TRUE(screen(result.out, "screen 7: licence page 6").empty());
}

TEST_F(Preview, ShowsTheErrorBoxOfABundleThatWouldNotRun) {
  Result result = preview("#!not a bundle at all");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("The file index table"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("would not run"), std::string::npos);
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

// The tool over the in-memory doubles: what pack publishes, list reads
// through the same file layer the run uses.
TEST(ToolInMemory, PacksIntoTheWriterAndListsThroughTheFileLayer) {
  MemoryFileLayer disk;
  MemoryWholeFiles whole(disk);
  disk.add_file("desc", "Demo");
  disk.add_file("lic", "Terms");
  disk.add_file("copy", "(c)");
  disk.add_file("STUB", "stub");
  disk.add_file("dir/A.TXT", "alpha", ATTR_ARCHIVE, 0x5865, 0x73C5);
  std::vector<std::string> words = {"bundlet", "pack", "-o", "OUT", "--description", "desc",
                                    "--licence", "lic", "--copyright", "copy", "--stub",
                                    "STUB", "dir/A.TXT"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  std::ostringstream out, err;
  ASSERT_EQ(run_tool(static_cast<int>(argv.size()), argv.data(), {disk, whole}, out, err), 0)
      << err.str();
  EXPECT_EQ(whole.executables, std::set<std::string>{"OUT"});

  EXPECT_EQ(disk.bytes_of("OUT"),
            BundleBuilder().image("stub").licence("Terms").file("A.TXT", "alpha", 0x5865, 0x73C5).bytes());

  whole.refused.insert("OUT");
  std::ostringstream refused_out, refused_err;
  EXPECT_EQ(run_tool(static_cast<int>(argv.size()), argv.data(), {disk, whole}, refused_out,
                     refused_err),
            1);
  EXPECT_EQ(refused_err.str(), "bundlet: OUT: Permission denied\n");
}

TEST(ToolInMemory, ListCutsTheWordAtANulAsTheRunDoes) {
  MemoryFileLayer disk;
  MemoryWholeFiles whole(disk);
  disk.add_file("B", BundleBuilder().image("stub").licence(std::string("@AG\0REE@\r\nTerms", 15)).bytes());
  char list[] = "list";
  char bundle[] = "B";
  char program[] = "bundlet";
  char* argv[] = {program, list, bundle};
  std::ostringstream out, err;
  ASSERT_EQ(run_tool(3, argv, {disk, whole}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("acceptance word: \"AG\"\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace bundlet
