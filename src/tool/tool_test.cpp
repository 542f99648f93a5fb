/*
 * Exercises the bundlet command-line tool through run_tool, using real files in a scratch folder
 * through PosixFileLayer and PosixWholeFiles, or in-memory doubles. The Tool fixture writes the
 * standard texts, the stub and two files to carry, then runs commands and captures their status,
 * standard output and standard error. Verify adds a BundleSpec from which sound or deliberately
 * damaged bundles are built, and Preview and Extract add their own runs and checks. Outputs are
 * compared whole, so these cases fix the exact wording of every message and the meaning of exit
 * statuses 0, 1 and 2.
 */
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
#include "testing/memory_whole_files.h"
#include "testing/scratch_folder.h"
#include "text/cp437.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// A stub as pack accepts it: a program image that carries the mark.
const std::string STUB_IMAGE = "#!stub image" + stub_mark();

namespace fs = std::filesystem;

// status is run_tool's return value: 0 when done, 1 when refused or failed, and 2 for usage
// errors, as the cases assert.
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
    // tzset makes the C library reread TZ after setenv, so local time really is UTC for the
    // conversions that follow.
    tzset();
    // The é here becomes byte 0x82 in code page 437, and the corners in copy.txt become 0xC9 and
    // 0xBB, as the expected bundles show.
    write("desc.txt", "Demo kit \u00e9t\u00e9\n");
    write("lic.txt", "Terms of use.\n");
    write("copy.txt", "\u2554(c) 2026\u2557\n");
    write("STUB", STUB_IMAGE);
    write("NOTASTUB", "#!/bin/sh\n");
    write("EMPTY", "");
    write("A.TXT", "alpha\n");
    // The length is given explicitly because the bytes include a NUL, which would end a plain
    // literal.
    write("B.BIN", std::string("\0\1\2\xff", 4));
  }
  std::string path(const std::string& name) const { return scratch.file(name); }

  void write(const std::string& name, const std::string& bytes) { scratch.write(name, bytes); }

  void touch(const std::string& name, const std::string& when) {
    // The date is read by the shell's touch in local time, which SetUp has set to UTC.
    std::string command = "touch -d '" + when + "' '" + path(name) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string read(const std::string& name) const { return scratch.read(name); }

  Result run(std::vector<std::string> words) {
    words.insert(words.begin(), "bundlet");
    std::vector<char*> argv;
    // argv points into the words' own buffers, which stay alive until run_tool returns; the
    // program name comes first, as in a real command line.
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
    // Extra words come after the standard options, so a case can add options or override the files
    // to carry.
    words.insert(words.end(), extra.begin(), extra.end());
    return run(words);
  }

  ScratchFolder scratch{"tool-test"};
  // dir is initialised from scratch, so it must stay declared after scratch.
  const fs::path dir{scratch.path()};
  PosixFileLayer files;
  PosixWholeFiles whole;
};

TEST_F(Tool, PackStoresTheBundleTheWriterDescribes) {
  // Local time is UTC here, so this is the DOS date and time recorded.
  touch("A.TXT", "2024-03-05 14:30:10");
  // DOS dates start in 1980, so this earlier time has nothing to record and is stored as 0.
  touch("B.BIN", "1979-12-31 23:59:59");  // before DOS dates begin: recorded as 0
  // Permission bits are recorded; set-id and sticky bits are not.
  fs::permissions(dir / "A.TXT", fs::perms(0755));
  // Mode 07640 has set-id and sticky bits; only 0640 is expected in the bundle.
  fs::permissions(dir / "B.BIN", fs::perms(07640));
  Result result = pack({"--accept-word", "AGREE", path("A.TXT"), path("B.BIN")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  BundleBuilder expected;
  expected.image(STUB_IMAGE).description("Demo kit \x82t\x82\n").licence("Terms of use.\n");
  expected.copyright("\xC9(c) 2026\xBB\n").accept_word("AGREE");
  // 2024-03-05 gives (44 << 9) | (3 << 5) | 5 = 22629, and 14:30:10 gives (14 << 11) | (30 << 5) |
  // 10/2 = 29637.
  expected.file("A.TXT", "alpha\n", 22629, 29637, 0755);
  expected.file("B.BIN", std::string("\0\1\2\xff", 4), 0, 0, 0640);
  EXPECT_EQ(read("OUT"), expected.bytes());
  // The published bundle must carry the owner's execute bit.
  EXPECT_NE(fs::status(dir / "OUT").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(Tool, ListShowsEveryEntryAndTheAcceptanceWord) {
  touch("A.TXT", "2024-03-05 14:30:10");
  // 2107-12-31 23:59:58 is the last time a DOS date and time can hold, so the upper end survives
  // the round trip.
  touch("B.BIN", "2107-12-31 23:59:58");
  fs::permissions(dir / "A.TXT", fs::perms(0644));
  fs::permissions(dir / "B.BIN", fs::perms(0750));
  ASSERT_EQ(pack({"--accept-word", "AGREE", path("A.TXT"), path("B.BIN")}).status, 0);
  Result result = run({"list", path("OUT")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = read("OUT");
  // Checksums are taken over the bundle's own bytes at each entry's offset and printed as 16 hex
  // digits, so the expected table does not hard-code them.
  auto sum = [&](uint32_t offset, uint32_t size) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(entry_checksum(bytes.data() + offset, size)));
    return std::string(hex);
  };
  // Each offset is the previous offset plus its size. The description is 13 bytes because each é
  // became one byte. The licence is 23 bytes: the 14 bytes of "Terms of use.\n" plus the 9-byte
  // header "@AGREE@\r\n".
  EXPECT_EQ(result.out,
            "entry  name                size      offset  modified             mode  checksum"
            "          role\n"
            "    0  bundlet-sfx           36           0  -                       -  " + sum(0, 36) +
            "  image\n"
            "    1  DESCRIPT.TXT          13          36  -                       -  " + sum(36, 13) +
            "  description\n"
            "    2  LICENCE.TXT           23          49  -                       -  " + sum(49, 23) +
            "  licence\n"
            "    3  COPYRITE.TXT          11          72  -                       -  " + sum(72, 11) +
            "  copyright\n"
            "    4  A.TXT                  6          83  2024-03-05 14:30:10  0644  " + sum(83, 6) +
            "  file\n"
            "    5  B.BIN                  4          89  2107-12-31 23:59:58  0750  " + sum(89, 4) +
            "  file\n"
            "acceptance word: \"AGREE\"\n");

  // Packing again without --accept-word replaces OUT; list then reports that there is no
  // acceptance word.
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
  // A refused pack must not leave its temporary ".bundlet-" file behind.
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
  write("bad.txt", "\xef\xbb\xbfok\n\xc3(");  // the byte order mark is no column
  write("atlic.txt", "@OWN@\r\nterms");
  std::vector<std::string> many;
  // 52 files, one more than the 51 that fit.
  for (int i = 0; i < 52; ++i) {
    write("many/F" + std::to_string(i), "x");
    many.push_back(path("many/F" + std::to_string(i)));
  }
  write("HUGE.BIN", "");
  // Exactly 4 GiB is already refused; the file is sparse, so creating it costs no disk space.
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
       "licence entry is 7501 bytes (acceptance-word header included), 1 byte too many; "
       "at most 7500 fit"},
      {{"--licence", path("lic7492.txt"), "--accept-word", "AGREE", path("A.TXT")},
       "licence entry is 7501 bytes (acceptance-word header included), 1 byte too many; "
       "at most 7500 fit"},
      {{"--accept-word", std::string(46, 'W'), path("A.TXT")},
       "acceptance word is 46 bytes; at most 45 fit"},
      {{"--accept-word", "A@B", path("A.TXT")}, "acceptance word contains \"@\""},
      {{"--accept-word", "\u20ac", path("A.TXT")},
       "--accept-word: byte offset 0: character U+20AC is not in code page 437"},
      {{"--licence", path("atlic.txt"), "--accept-word", "W", path("A.TXT")},
       "licence text begins with its own \"@\" header, and an acceptance word was given too"},
      {{path("HUGE.BIN")}, "file \"HUGE.BIN\" is 4 GiB or larger"},
      {{"--description", path("euro.txt"), path("A.TXT")},
       path("euro.txt") + ":1:10: character U+20AC is not in code page 437"},
      {{"--copyright", path("bad.txt"), path("A.TXT")},
       path("bad.txt") + ":2:1: not valid UTF-8 (byte C3)"},
      {{path("MISSING")}, path("MISSING") + ": No such file or directory"},
      {{path("d1")}, path("d1") + ": not a regular file"},
      {{"--stub", path("NOSTUB"), path("A.TXT")},
       "the stub program: " + path("NOSTUB") + ": No such file or directory"},
      {{"--stub", path("NOTASTUB"), path("A.TXT")},
       "the stub program: " + path("NOTASTUB") + " " + stub_mark_missing()},
      {{"--stub", path("EMPTY"), path("A.TXT")},
       "the stub program: " + path("EMPTY") + " " + stub_mark_missing()},
  };
  for (const Case& c : cases) {
    Result result = pack(c.words);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_EQ(result.err, "bundlet: " + c.message + "\n");
    // No OUT may exist after any refusal: a failed pack publishes nothing.
    EXPECT_FALSE(fs::exists(dir / "OUT")) << c.message;
  }
  // The limits themselves are accepted.
  EXPECT_EQ(pack({"--licence", path("lic7500.txt"), path("A.TXT")}).status, 0);
}

TEST_F(Tool, PackWarnsWhenTheNoticeCannotShowATextWhole) {
  write("desc4.txt", "one\ntwo\nthree\nfour\n");
  // No trailing newline, yet the seven lines still take seven rows.
  write("copy7.txt", "1\n2\n3\n4\n5\n6\n7");
  Result result = pack({"--description", path("desc4.txt"), "--copyright", path("copy7.txt"),
                        path("A.TXT")});
  // Warnings still end with status 0, and the bundle is written.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "bundlet: warning: the description takes 4 rows; the notice shows 3 rows of 70 "
            "columns, the rest is cut off\n"
            "bundlet: warning: the copyright takes 7 rows; the notice shows 6 rows of 72 "
            "columns, the rest is cut off\n");
  EXPECT_EQ(pack({path("A.TXT")}).err, "");
}

TEST(PlacedRows, CountsRowsAsTheNoticePlacesText) {
  // Lone LF and lone CR each end a line; a leading line end counts as an empty row; trailing line
  // ends add nothing. Twenty-one characters at width 10 fill rows of 10, 10 and 1, which makes 3.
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
  std::string refused(const std::string& problem) {
    // Builds the exact error line that verify prints for BUNDLE.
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
  // The size is chosen so that offset plus size is one byte past the end of the file.
  record.size = static_cast<uint32_t>(bytes.size() - record.offset + 1);
  rewrite_record(outside, 5, record);

  BundleLayout unsafe = layout;
  // Entry 4 is renamed to a path that climbs out of the current directory, keeping its size and
  // offset.
  rewrite_record(unsafe, 4, make_record("../x", 4, layout.records[4].offset));

  BundleLayout control = layout;
  // The name contains ESC and BEL bytes; the expected message shows them escaped.
  rewrite_record(control, 5, make_record("\x1b]0;T\x07", 4, layout.records[5].offset));

  std::string block = bytes;
  // Flipping one bit of the extension block's first byte makes the block's own checksum disagree.
  block[layout.block_offset] ^= 0x01;

  BundleSpec big_licence = spec;
  big_licence.licence = std::string(7501, 'L');

  BundleSpec long_copyright = spec;
  // 65535 bytes is one over the 65534 that a text may have.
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
      {"control name", control.bytes,
       "entry 5 (\"\\x1b]0;T\\x07\") has a control character in its file name"},
      {"damaged block", block,
       "the extension block before the index table is damaged: its own checksum differs"},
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

TEST_F(Verify, NamesEveryEntryWhoseBytesDifferFromThosePacked) {
  BundleLayout layout = lay_out_bundle(spec);
  std::string bytes = layout.bytes;
  // Two entries are damaged; both are reported, in entry order, so verify does not stop at the
  // first one.
  bytes[layout.records[ENTRY_DESCRIPTION].offset] ^= 0x01;
  bytes[layout.records[5].offset + 3] ^= 0x80;
  Result result = verify(bytes);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            refused("entry 1 (\"DESCRIPT.TXT\") is damaged: its bytes differ from those packed") +
                refused("entry 5 (\"TWO\") is damaged: its bytes differ from those packed"));
}

TEST_F(Verify, RefusesAnImageThatIsNoBundletSfxOfThisVersion) {
  // No mark, an empty image, and a mark missing its last byte are all refused as entry 0.
  for (const std::string& image : {std::string("IMAGE"), std::string(""),
                                   "IMAGE" + stub_mark().substr(0, stub_mark().size() - 1)}) {
    spec.image = image;
    Result result = verify(build_bundle(spec));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, refused("entry 0 (\"bundlet-sfx\") " + stub_mark_missing()));
  }
}

TEST_F(Verify, SaysWhenABundleHasNoExtensionBlock) {
  spec.extension_block = false;
  Result result = verify(build_bundle(spec));
  // A bundle without an extension block still passes, with status 0, but the message says its
  // entries went unchecked.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ok, but the bundle has no extension block: its entries cannot be checked\n");
  write("BUNDLE", build_bundle(spec));
  EXPECT_NE(run({"list", path("BUNDLE")}).out.find(
                "no extension block: no checksums or permission bits recorded\n"),
            std::string::npos);
}

TEST_F(Verify, ListShowsNamesFromTheBundleEscaped) {
  BundleLayout layout = lay_out_bundle(spec);
  // The new name mixes ESC, byte 0x9b and DEL, so the escaping covers bytes above 0x7e as well as
  // those below 0x20.
  rewrite_record(layout, 1, make_record("\x1b[2J\x9b\x7f", 1, layout.records[1].offset));
  write("BUNDLE", layout.bytes);
  Result result = run({"list", path("BUNDLE")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\\x1b[2J\\x9b\\x7f"), std::string::npos) << result.out;
  // Every byte list prints must be printable ASCII or a newline.
  for (char c : result.out) {
    unsigned char byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
  }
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
    // Only the first line of standard error is compared; the usage text must follow it.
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
  // Writes the bytes as SETUP.EXE, replacing any earlier bundle, and previews them with no
  // options.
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
      // A heading with another title ends collection; lines that come before any heading are
      // ignored.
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
  // Each clause is one row and a blank line; the numbered text lets the checks find clause 1 and
  // clause 30 by row.
  for (int i = 1; i <= 30; ++i) terms += "Clause " + std::to_string(i) + " of the terms.\r\n\r\n";
  spec.licence = terms;
  spec.accept_word = "YES";
  Result result = preview(build_bundle(spec));
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<std::string> notice = screen(result.out, "screen 1: notice");
  // 25 rows a screen; index 23 is the row above the last, where the prompt line stands.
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
  // No rows for "licence page 6" means the licence ended at page 5.
  EXPECT_TRUE(screen(result.out, "screen 7: licence page 6").empty());
}

TEST_F(Preview, ShowsTheErrorBoxOfABundleThatWouldNotRun) {
  // The input has no index table at all, so the run stops at its error box; that box is printed
  // before the refusal.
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
  // whole reads and publishes through disk, so what pack publishes can be read back from disk.
  MemoryFileLayer disk;
  MemoryWholeFiles whole(disk);
  disk.add_file("desc", "Demo");
  disk.add_file("lic", "Terms");
  disk.add_file("copy", "(c)");
  disk.add_file("STUB", "stub" + stub_mark());
  // 0x5865 and 0x73C5 are the DOS date and time of 2024-03-05 14:30:10.
  disk.add_file("dir/A.TXT", "alpha", ATTR_ARCHIVE, 0x5865, 0x73C5);
  std::vector<std::string> words = {"bundlet", "pack", "-o", "OUT", "--description", "desc",
                                    "--licence", "lic", "--copyright", "copy", "--stub",
                                    "STUB", "dir/A.TXT"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  std::ostringstream out, err;
  ASSERT_EQ(run_tool(static_cast<int>(argv.size()), argv.data(), {disk, whole}, out, err), 0)
      << err.str();
  // Publishing marks OUT executable, which the double records by name.
  EXPECT_EQ(whole.executables, std::set<std::string>{"OUT"});

  EXPECT_EQ(disk.bytes_of("OUT"),
            BundleBuilder().image("stub" + stub_mark()).licence("Terms").file("A.TXT", "alpha", 0x5865, 0x73C5).bytes());

  // Publishing OUT is refused from now on, so the same command ends with 1 and the error the
  // double reports.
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
  // The length, 15, is given explicitly because of the NUL inside the header word.
  disk.add_file("B", BundleBuilder().image("stub").licence(std::string("@AG\0REE@\r\nTerms", 15)).bytes());
  char list[] = "list";
  char bundle[] = "B";
  char program[] = "bundlet";
  char* argv[] = {program, list, bundle};
  std::ostringstream out, err;
  ASSERT_EQ(run_tool(3, argv, {disk, whole}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("acceptance word: \"AG\"\n"), std::string::npos) << out.str();
}

// The names in the test's folder that a failed pack could have left.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Only OUT and temporary names starting with ".bundlet-" count; the fixture's own files are
    // ignored.
    std::string name = entry.path().filename();
    if (name == "OUT" || name.rfind(".bundlet-", 0) == 0) found.push_back(name);
  }
  return found;
}

TEST_F(Tool, PackNeverWritesOverAnInputOrAnythingButAFile) {
  // The hard link shares A.TXT's file, so naming it as the output must be caught too; the message
  // names the input A.TXT.
  fs::create_hard_link(dir / "A.TXT", dir / "LINKED");
  ASSERT_EQ(std::system(("mkfifo '" + path("FIFO") + "'").c_str()), 0);
  struct Case {
    std::string output;
    std::string message;
  } cases[] = {
      {path("A.TXT"), path("A.TXT") + ": the output is also an input (a file to carry " +
                          path("A.TXT") + "); name another output"},
      {path("LINKED"), path("LINKED") + ": the output is also an input (a file to carry " +
                           path("A.TXT") + "); name another output"},
      {path("lic.txt"), path("lic.txt") + ": the output is also an input (--licence " +
                            path("lic.txt") + "); name another output"},
      {path("STUB"), path("STUB") + ": the output is also an input (--stub " + path("STUB") +
                         "); name another output"},
      {"-", "-o -: a bundle is an executable file; it is not written to standard output"},
      {path("FIFO"), path("FIFO") + ": exists and is not a regular file; it is not replaced"},
  };
  for (const Case& c : cases) {
    Result result = run({"pack", "-o", c.output, "--description", path("desc.txt"), "--licence",
                         path("lic.txt"), "--copyright", path("copy.txt"), "--stub", path("STUB"),
                         path("A.TXT")});
    EXPECT_EQ(result.status, 1) << c.output;
    EXPECT_EQ(result.err, "bundlet: " + c.message + "\n");
  }
  // Every input is unchanged, the FIFO is still a FIFO, no file named "-" exists, and nothing is
  // left behind.
  EXPECT_EQ(read("A.TXT"), "alpha\n");
  EXPECT_EQ(read("lic.txt"), "Terms of use.\n");
  EXPECT_EQ(read("STUB"), STUB_IMAGE);
  EXPECT_TRUE(fs::is_fifo(dir / "FIFO"));
  EXPECT_FALSE(fs::exists(dir / "-"));
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(Tool, PackToldEveryTextProblemAtOnceAndByHowMuchALicenceIsTooLong) {
  write("typo.txt", "\u201cCurly\u201d terms \u2014 see \u00a7 2\u2026\n");
  write("three.txt", "Price \u20ac5.\nOK\n\u2603 and \u00e3\n");
  write("long.txt", std::string(7700, 'L'));
  Result typographic = pack({"--licence", path("typo.txt"), path("A.TXT")});
  EXPECT_EQ(typographic.status, 0) << typographic.err;
  // Four typographic characters are stored in plain form, and pack still succeeds with a note. §
  // is not in the note, because it is stored as it is.
  EXPECT_EQ(typographic.err, "bundlet: note: " + path("typo.txt") +
                                 ": 4 characters stored in plain form: \u201c as \", "
                                 "\u201d as \", \u2014 as --, \u2026 as ...\n");
  // OUT is removed so that the checks for leftovers below see only what the next packs leave.
  fs::remove(dir / "OUT");

  Result three = pack({"--licence", path("three.txt"), path("A.TXT")});
  EXPECT_EQ(three.status, 1);
  EXPECT_EQ(three.err,
            "bundlet: " + path("three.txt") + ":1:7: character U+20AC is not in code page 437\n" +
                "bundlet: " + path("three.txt") + ":3:1: character U+2603 is not in code page 437\n" +
                "bundlet: " + path("three.txt") + ":3:7: character U+00E3 is not in code page 437\n");
  EXPECT_TRUE(leftovers(dir).empty());

  Result long_licence = pack({"--licence", path("long.txt"), path("A.TXT")});
  EXPECT_EQ(long_licence.status, 1);
  // 7700 bytes is 200 over 7500; with no acceptance word, the licence gets no header.
  EXPECT_EQ(long_licence.err,
            "bundlet: licence entry is 7700 bytes (acceptance-word header included), 200 bytes "
            "too many; at most 7500 fit\n");
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(Tool, PackTakesTheLicenceAsWrittenInEitherSpelling) {
  // A header for the word given is the header the bundle needs: not doubled.
  write("agree.txt", "@AGREE@\r\nTerms\rwith a lone CR.");
  fs::permissions(dir / "A.TXT", fs::perms(0644));
  // --license is accepted as well as --licence, and a header already matching the word is kept,
  // not doubled.
  ASSERT_EQ(run({"pack", "-o", path("OUT"), "--description", path("desc.txt"), "--license",
                 path("agree.txt"), "--copyright", path("copy.txt"), "--stub", path("STUB"),
                 "--accept-word", "AGREE", path("A.TXT")})
                .status,
            0);
  BundleSpec spec;
  spec.image = STUB_IMAGE;
  spec.description = "Demo kit \x82t\x82\n";
  // The lone CR in the input becomes CR LF in the stored licence.
  spec.licence = "@AGREE@\r\nTerms\r\nwith a lone CR.";
  spec.copyright = "\xC9(c) 2026\xBB\n";
  spec.files = {{"A.TXT", "alpha\n", 0, 0}};
  std::string expected = build_bundle(spec);
  std::string bundle = read("OUT");
  // The file's date is today's: compare all but its record's date and time.
  ASSERT_EQ(bundle.size(), expected.size());
  // The trailer is the last record, so A.TXT's record begins two records from the end; nothing
  // from byte 21 of that record onward is compared.
  size_t record = bundle.size() - 2 * INDEX_RECORD_SIZE;
  EXPECT_EQ(bundle.substr(0, record + 21), expected.substr(0, record + 21));
  EXPECT_EQ(run({"list", path("OUT")}).out.find("acceptance word: \"AGREE\"") != std::string::npos,
            true);
}

TEST_F(Tool, PackStreamsLargeFilesWhole) {
  std::string big;
  std::mt19937 random(7);
  // (3 << 20) / 4 words of 4 bytes make 3 MiB of pseudo-random data, repeatable through seed 7.
  for (int i = 0; i < (3 << 20) / 4; ++i) {
    uint32_t word = random();
    big.append(reinterpret_cast<const char*>(&word), 4);
  }
  write("BIG.BIN", big);
  Result result = pack({path("BIG.BIN"), path("A.TXT")});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string bundle = read("OUT");
  // The whole file must appear in the bundle as one unbroken run of bytes.
  EXPECT_NE(bundle.find(big), std::string::npos);
  EXPECT_EQ(run({"verify", path("OUT")}).out, "ok\n");
}

TEST_F(Tool, EveryCommandRefusesAnInputThatIsNotAFile) {
  ASSERT_EQ(std::system(("mkfifo '" + path("FIFO") + "'").c_str()), 0);
  // Each reading command refuses the FIFO before opening it, with the same message.
  for (const char* command : {"list", "verify", "preview"}) {
    Result result = run({command, path("FIFO")});
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_EQ(result.err, "bundlet: " + path("FIFO") + ": not a regular file\n") << command;
  }
  EXPECT_EQ(pack({path("FIFO")}).err, "bundlet: " + path("FIFO") + ": not a regular file\n");
}

TEST_F(Tool, EachCommandHasItsHelpOnStandardOutput) {
  for (const char* command : {"pack", "list", "verify", "preview"}) {
    // Both spellings must print the command's usage on standard output, with status 0 and nothing
    // on standard error.
    for (auto words : {std::vector<std::string>{command, "--help"},
                       std::vector<std::string>{"help", command}}) {
      Result help = run(words);
      EXPECT_EQ(help.status, 0) << command;
      EXPECT_EQ(help.err, "");
      EXPECT_EQ(help.out.rfind(std::string("usage: bundlet ") + command, 0), 0u) << help.out;
    }
  }
  // -h is accepted as well, and pack's help mentions the --license spelling.
  EXPECT_NE(run({"pack", "-h"}).out.find("--license"), std::string::npos);
  Result unknown = run({"help", "pakc"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err.rfind("bundlet: unknown command 'pakc'\n", 0), 0u) << unknown.err;
}

// Fails every write, as a full disk or a closed pipe does.
class FailingBuffer : public std::streambuf {
 protected:
  // Every path fails to accept any character, so the stream's state records the failure.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(Tool, AnOutputThatCannotBeWrittenEndsWithOne) {
  ASSERT_EQ(pack({path("A.TXT")}).status, 0);
  FailingBuffer buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  std::string words[] = {"bundlet", "list", path("OUT")};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  // list writes its table into the failing stream, and the tool notices it and ends with 1.
  EXPECT_EQ(run_tool(3, argv, {files, whole}, out, err), 1);
  EXPECT_EQ(err.str(), "bundlet: the output could not be written\n");
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

// The 50-column area of a printed screen where the dialogs stand.
Rows dialog_area(const std::vector<std::string>& rows) {
  Rows cut;
  // The loop stops after the number of rows that COPY_COMPLETE has, or at the screen's end,
  // whichever comes first.
  for (size_t row = DIALOG_TOP; row < DIALOG_TOP + COPY_COMPLETE.size() && row < rows.size(); ++row) {
    std::u32string wide;
    for (size_t i = 0; i < rows[row].size();) {
      char32_t code_point = 0;
      int length = 1;
      decode_utf8(rows[row], i, code_point, length);
      wide += code_point;
      // The index advances by the byte length decode_utf8 reports, so multi-byte glyphs are
      // stepped over whole.
      i += static_cast<size_t>(length);
    }
    // Short rows are padded with blanks and long rows are cut, so the substr below always takes
    // exactly 50 columns.
    wide.resize(DIALOG_LEFT + 50, U' ');
    std::string narrow;
    for (char32_t c : wide.substr(DIALOG_LEFT, 50)) append_utf8(narrow, c);
    cut.push_back(narrow);
  }
  return cut;
}

// A licence of `count` one-row clauses, each its own paragraph.
std::string clauses(int count) {
  std::string terms;
  // Sixteen such clauses make three licence pages: 6, 6 and 4.
  for (int i = 1; i <= count; ++i) terms += "Clause " + std::to_string(i) + " of the terms.\r\n\r\n";
  return terms;
}

std::vector<std::string> titles_of(const std::string& out) {
  std::vector<std::string> titles;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Lines starting "--- " are the screen headings that print_screens writes.
    if (line.rfind("--- ", 0) == 0) titles.push_back(line);
  }
  return titles;
}

TEST_F(Preview, ShowsEveryScreenOfARunInItsOrder) {
  spec.licence = clauses(16);
  spec.accept_word = "YES";
  spec.files = {{"README.TXT", std::string(1200, 'r')}, {"DATA.BIN", "2222"}};
  Result result = preview(build_bundle(spec));
  ASSERT_EQ(result.status, 0) << result.err;
  // The run's order: notice, three licence pages, existing files, then the copying dialogs through
  // Copy Complete.
  EXPECT_EQ(titles_of(result.out), (std::vector<std::string>{
                                       "--- screen 1: notice ---",
                                       "--- screen 2: licence page 1 ---",
                                       "--- screen 3: licence page 2 ---",
                                       "--- screen 4: licence page 3 ---",
                                       "--- screen 5: existing files ---",
                                       "--- screen 6: Copy Incomplete ---",
                                       "--- screen 7: Copying in Progress ---",
                                       "--- screen 8: Copy Complete ---",
                                   }));
  std::vector<std::string> last_page = screen(result.out, "screen 4: licence page 3");
  ASSERT_EQ(last_page.size(), 25u);
  // The acceptance field stands only on the last licence page, row 23.
  EXPECT_EQ(last_page[23].substr(0, last_page[23].find(']') + 1), "\u2502   Acceptance: [   ]");

  std::vector<std::string> existing = screen(result.out, "screen 5: existing files");
  ASSERT_EQ(existing.size(), 25u);
  // Each row is 80 columns: the 2 + 39 characters of the sentence and 37 blanks fill the 78
  // between the borders, as do 2 + 8 + 68 for DATA.BIN.
  EXPECT_EQ(existing[3], "\u2502  The following files exist on the drive:" + std::string(37, ' ') + "\u2502");
  EXPECT_EQ(existing[6], "\u2502  README.TXT" + std::string(66, ' ') + "\u2502");
  EXPECT_EQ(existing[7], "\u2502  DATA.BIN" + std::string(68, ' ') + "\u2502");

  EXPECT_EQ(dialog_area(screen(result.out, "screen 6: Copy Incomplete")), COPY_INCOMPLETE);
  EXPECT_EQ(dialog_area(screen(result.out, "screen 7: Copying in Progress")), COPYING);
  EXPECT_EQ(dialog_area(screen(result.out, "screen 8: Copy Complete")), COPY_COMPLETE);
}

TEST_F(Preview, ABundleWithoutFilesGoesFromTheLicenceToTheEnd) {
  // With no files, Copy Complete follows the licence directly.
  Result result = preview(BundleBuilder().licence("Terms").accept_word("OK").bytes());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(titles_of(result.out), (std::vector<std::string>{"--- screen 1: notice ---",
                                                             "--- screen 2: licence page 1 ---",
                                                             "--- screen 3: Copy Complete ---"}));
}

TEST_F(Preview, PrintsOneLicencePageWhenAsked) {
  spec.licence = clauses(16);
  write("SETUP.EXE", build_bundle(spec));
  Result all = run({"preview", path("SETUP.EXE")});
  Result second = run({"preview", "--page", "2", path("SETUP.EXE")});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(titles_of(second.out), std::vector<std::string>{"--- screen 1: licence page 2 ---"});
  // The page asked for is renumbered as screen 1 but keeps exactly the rows it had as screen 3.
  EXPECT_EQ(screen(second.out, "screen 1: licence page 2"), screen(all.out, "screen 3: licence page 2"));

  Result beyond = run({"preview", "--page=4", path("SETUP.EXE")});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(beyond.err, "bundlet: " + path("SETUP.EXE") + ": the licence has 3 pages\n");
  // page_asked returns -1 for "0" and for "x", which becomes a usage error with status 2.
  EXPECT_EQ(run({"preview", "--page", "0", path("SETUP.EXE")}).status, 2);
  EXPECT_EQ(run({"preview", "--page", "x", path("SETUP.EXE")}).status, 2);
}

TEST_F(Tool, LicencePrintsTheLicenceAsText) {
  write("SETUP", BundleBuilder()
                     .licence("Terms of use:\r\nline one\r\rcaf\x82^end")
                     .accept_word("OK")
                     .bytes());
  Result result = run({"licence", path("SETUP")});
  ASSERT_EQ(result.status, 0) << result.err;
  // CR LF and lone CR each become a newline, byte 0x82 becomes é, and "^" also starts a new line;
  // a blank line then separates the text from the sentence naming the word.
  EXPECT_EQ(result.out,
            "Terms of use:\nline one\n\ncaf\u00e9\nend\n\n"
            "To accept this licence, the word to type is \"OK\".\n");
}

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
  Result extract(std::vector<std::string> more) {
    std::vector<std::string> words = {"extract", path("SETUP"), "-C", path("target")};
    words.insert(words.end(), more.begin(), more.end());
    return run(words);
  }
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
    // The reference file is touched in local time, which SetUp set to UTC, so equal times mean the
    // DOS date was applied exactly.
    write("reference", "");
    touch("reference", when);
    return fs::last_write_time(dir / "target" / name) == fs::last_write_time(dir / "reference");
  }
};

TEST_F(Extract, WritesEveryFileByteForByteWithItsDate) {
  // Extraction with -C must leave the working directory where it was.
  std::string before = fs::current_path();
  Result result = extract({"--accept-licence"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, path("target") + "/README.TXT  9 bytes\n" + path("target") +
                            "/DATA.BIN  40000 bytes\n");
  EXPECT_EQ(read("target/README.TXT"), "read me\r\n");
  EXPECT_EQ(read("target/DATA.BIN"), std::string(40000, '\xA5'));
  EXPECT_TRUE(modified_at("README.TXT", "2024-03-05 14:30:10"));
  EXPECT_TRUE(modified_at("DATA.BIN", "2003-12-31 23:59:58"));
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Extract, WritesNothingWithoutTheLicenceAcceptedOrOverAnExistingFile) {
  Result refused = extract({});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "bundlet: extract writes nothing until the licence is accepted with "
                         "--accept-licence; read it first: bundlet licence " + path("SETUP") + "\n");
  // A refusal creates nothing in the target folder.
  EXPECT_TRUE(target_names().empty());

  write("target/DATA.BIN", "mine");
  write("elsewhere", "keep");
  fs::create_symlink(dir / "elsewhere", dir / "target" / "README.TXT");
  Result existing = extract({"--accept-licence"});
  EXPECT_EQ(existing.status, 1);
  EXPECT_EQ(existing.out, "");
  // Every existing file is reported, one line each, and none is written, not even DATA.BIN.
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

  Result no_directory = run({"extract", path("SETUP"), "-C", path("none"), "--accept-licence"});
  EXPECT_EQ(no_directory.status, 1);
  EXPECT_EQ(no_directory.err, "bundlet: " + path("none") + ": No such file or directory\n");
}

TEST_F(Extract, AFileThatCannotBeWrittenEndsWithOne) {
  // A folder named DATA.BIN cannot be replaced by a file.
  fs::create_directory(dir / "target" / "DATA.BIN");
  Result result = extract({"--accept-licence", "--overwrite"});
  EXPECT_EQ(result.status, 1);
  // README.TXT comes first and is written and reported before DATA.BIN fails, so the failure ends
  // with 1 after one file.
  EXPECT_EQ(result.out, path("target") + "/README.TXT  9 bytes\n");
  EXPECT_EQ(result.err, "bundlet: " + path("target") +
                            "/DATA.BIN: An error was encountered while trying to create a file.\n");
}

}  // namespace
}  // namespace bundlet
