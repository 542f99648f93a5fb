/*
 * Tests the pack command end to end through the Tool fixture. Each test lays out inputs in the
 * fixture's folder and runs pack, or run with explicit words. It then either compares the written
 * bundle byte for byte with one built by BundleBuilder or build_bundle, or checks the exit status
 * and the exact stderr text. Refusals are expected to exit with status 1, print "bundlet: " lines
 * and leave no OUT or ".bundlet-" temporary behind. Further tests call placed_rows directly, drive
 * run_tool over in-memory file doubles with an injected create failure, and vary TZ and
 * SOURCE_DATE_EPOCH in a fixture that restores both afterwards.
 */
#include "tool/tool_test_kit.h"
#include "platform/dos_time.h"

namespace bundlet {
namespace {

// Sets up two files whose dates and permission bits each hit a recording rule, then checks the
// whole bundle against one built from the expected records.
TEST_F(Tool, PackStoresTheBundleTheWriterDescribes) {
  // Local time is UTC here, so this is the DOS date and time recorded.
  touch("A.TXT", "2024-03-05 14:30:10");
  touch("B.BIN", "1979-12-31 23:59:59");  // before DOS dates begin: recorded as 0
  // Permission bits are recorded; set-id and sticky bits are not.
  fs::permissions(dir / "A.TXT", fs::perms(0755));
  // 07640 carries the set-group-id bit, so the expected record below holds only 0640.
  fs::permissions(dir / "B.BIN", fs::perms(07640));
  Result result = pack({"--accept-word", "AGREE", path("A.TXT"), path("B.BIN")});
  ASSERT_EQ(result.status, 0) << result.err;
  // A successful pack still prints the publisher note on stderr, and nothing else here.
  EXPECT_EQ(result.err, PUBLISHER_NOTE);

  BundleBuilder expected;
  expected.image(STUB_IMAGE).description("Demo kit \x82t\x82\n").licence("Terms of use.\n");
  expected.copyright("\xC9(c) 2026\xBB\n").accept_word("AGREE");
  // 22629 is the DOS date (2024-1980)<<9 | 3<<5 | 5 = 22528+96+5, and 29637 is the time 14<<11 |
  // 30<<5 | 10/2 = 28672+960+5.
  expected.file("A.TXT", "alpha\n", 22629, 29637, 0755);
  expected.file("B.BIN", std::string("\0\1\2\xff", 4), 0, 0, 0640);
  EXPECT_EQ(read("OUT"), expected.bytes());
  // The bundle must come out executable for its owner, whatever the umask gives a new file.
  EXPECT_NE(fs::status(dir / "OUT").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// Covers both halves: names that fit are stored and shown by list and licence, and each refused
// name stops the pack with a single error line.
TEST_F(Tool, PackStoresThePublishersNamesOrRefusesThemInOneLine) {
  touch("A.TXT", "2024-03-05 14:30:10");
  fs::permissions(dir / "A.TXT", fs::perms(0644));
  Result named = pack({"--publisher", "Acme Widgets Inc.", "--product=Acme\u2122", path("A.TXT")});
  ASSERT_EQ(named.status, 0) << named.err;
  // The trademark sign has a plain spelling, so it is converted with a note rather than refused,
  // and the stored product name becomes "Acme(TM)".
  EXPECT_EQ(named.err, "bundlet: note: --product: 1 character stored in plain form: \u2122 as (TM)\n");
  BundleBuilder expected;
  expected.image(STUB_IMAGE).description("Demo kit \x82t\x82\n").licence("Terms of use.\n");
  expected.copyright("\xC9(c) 2026\xBB\n").file("A.TXT", "alpha\n", 22629, 29637, 0644);
  expected.spec.names = {"Acme Widgets Inc.", "Acme(TM)"};
  EXPECT_EQ(read("OUT"), expected.bytes());
  std::string listed = run({"list", path("OUT")}).out;
  EXPECT_NE(listed.find("publisher: \"Acme Widgets Inc.\"\nproduct: \"Acme(TM)\"\n"),
            std::string::npos)
      << listed;
  std::string licence = run({"licence", path("OUT")}).out;
  EXPECT_NE(licence.find("\nPublisher: Acme Widgets Inc.\nProduct: Acme(TM)\n"), std::string::npos)
      << licence;
  // Removed so the refusal loop's check that OUT does not exist tests only the refused runs.
  fs::remove(dir / "OUT");

  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"--publisher", std::string(41, 'P')},
       "--publisher \"" + std::string(41, 'P') + "\" is 41 bytes in code page 437; at most 40 fit"},
      {{"--product", "Acme\nTools"}, "--product takes a name of printable characters on one line"},
      {{"--product", ""}, "--product takes a name of printable characters on one line"},
      {{"--publisher", "Caf\u00e9 \u2603"},
       "--publisher \"Caf\u00e9 \u2603\": column 6: character U+2603 is not in code page 437"},
  };
  // Each case appends the input file so that the name option alone is what gets refused.
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    words.push_back(path("A.TXT"));
    Result refused = pack(words);
    EXPECT_EQ(refused.status, 1) << c.message;
    EXPECT_EQ(refused.err, "bundlet: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "OUT")) << c.message;
  }
}

// A symlink at the output name must be replaced by a new file, leaving the link's target
// untouched.
TEST_F(Tool, PackReplacesTheOutputAsAWhole) {
  write("target", "keep me");
  fs::create_symlink(dir / "target", dir / "OUT");
  ASSERT_EQ(pack({path("A.TXT")}).status, 0);
  // The link is replaced, not written through.
  EXPECT_FALSE(fs::is_symlink(dir / "OUT"));
  EXPECT_EQ(read("target"), "keep me");
  EXPECT_EQ(run({"verify", path("OUT")}).out, "ok\n");

  // A directory at the output name is refused, and the scan below checks that no ".bundlet-"
  // temporary was left in the folder.
  fs::create_directory(dir / "ADIR");
  Result result = pack({path("A.TXT")}, "ADIR");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "bundlet: " + path("ADIR") + ": Is a directory\n");
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".bundlet-", 0), std::string::npos)
        << "temporary file left: " << entry.path();
  }
}

// Each case breaks exactly one limit by the smallest amount, and the lic7500 run at the end shows
// that the limit itself is accepted.
TEST_F(Tool, PackRefusesWhatABundleCannotCarry) {
  write("Fit.txt", "x");
  // 7501 bytes is one over the 7500-byte licence limit on its own, and 7492 is chosen so that the
  // "@AGREE@\r\n" header (9 bytes) brings it to 7501.
  write("lic7501.txt", std::string(7501, 'L'));
  write("lic7492.txt", std::string(7492, 'L'));
  write("lic7500.txt", std::string(7500, 'L'));
  write("euro.txt", "price: 5 \u20ac");
  write("bad.txt", "\xef\xbb\xbfok\n\xc3(");  // the byte order mark is no column
  write("atlic.txt", "@OWN@\r\nterms");
  std::vector<std::string> many;
  // 52 files is one more than the 51 an index can list.
  for (int i = 0; i < 52; ++i) {
    write("many/F" + std::to_string(i), "x");
    many.push_back(path("many/F" + std::to_string(i)));
  }
  write("HUGE.BIN", "");
  // 0x100000000 is exactly 4 GiB, the smallest size refused.
  fs::resize_file(dir / "HUGE.BIN", 0x100000000ull);  // sparse: nothing is written

  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {many, "too many files: 52; at most 51 fit"},
      {{path("Fit.txt")},
       "file name \"Fit.txt\" begins with \"fit\", which would end the index; store it under "
       "another name: pack ... " + path("Fit.txt") + " --as NAME"},
      {{path("A.TXT"), "--as", "ENDS "}, "--as ENDS : file name \"ENDS \" ends with a blank"},
      {{"--licence", path("lic7501.txt"), path("A.TXT")},
       path("lic7501.txt") + ": 7501 bytes in code page 437, 1 too many: a licence holds at most "
       "7500 bytes in code page 437"},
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
       path("bad.txt") + ": not UTF-8 (line 2, column 1: byte C3); it looks like Latin-1 or "
       "Windows-1252: save it as UTF-8"},
      {{path("MISSING")}, path("MISSING") + ": No such file or directory"},
      {{"--stub", path("NOSTUB"), path("A.TXT")},
       "the stub program: " + path("NOSTUB") + ": No such file or directory"},
      {{"--stub", path("NOTASTUB"), path("A.TXT")},
       "the stub program: " + path("NOTASTUB") + " " + stub_mark_missing()},
      {{"--stub", path("EMPTY"), path("A.TXT")},
       "the stub program: " + path("EMPTY") + " " + stub_mark_missing()},
  };
  // Every refusal must exit 1, print exactly its one message, and leave no OUT behind.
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
            PUBLISHER_NOTE +
            "bundlet: warning: the description takes 4 rows; the notice shows 3 rows of 70 "
            "columns, the rest is cut off\n"
            "bundlet: warning: the copyright takes 7 rows; the notice shows 6 rows of 72 "
            "columns, the rest is cut off\n");
  // The default texts fit their notice areas, so only the publisher note appears.
  EXPECT_EQ(pack({path("A.TXT")}).err, PUBLISHER_NOTE);
}

// placed_rows(text, width) counts the rows a text fills when wrapped at width columns, where CRLF,
// LF and a lone CR each end a line.
TEST(PlacedRows, CountsRowsAsTheNoticePlacesText) {
  EXPECT_EQ(placed_rows("", 10), 0);
  EXPECT_EQ(placed_rows("abcdefghij\r\n\r\nxyz", 10), 2);  // the wrap swallows a line end
  // With 9 characters the row is not filled, so no wrap swallows the CRLF, and both line ends
  // count: one row more than the 10-character case.
  EXPECT_EQ(placed_rows("abcdefghi\r\n\r\nxyz", 10), 3);
  // Rows are ab, cd, the blank line and ef, so 4.
  EXPECT_EQ(placed_rows("ab\ncd\n\nef", 10), 4);
  EXPECT_EQ(placed_rows("\r\nab", 10), 2);
  EXPECT_EQ(placed_rows("ab\r\n\r\n", 10), 1);  // trailing line ends show nothing
  // 21 characters at width 10 fill rows of 10, 10 and 1.
  EXPECT_EQ(placed_rows(std::string(21, 'x'), 10), 3);
  EXPECT_EQ(placed_rows("a\rb", 10), 2);
}


// The tool over the in-memory doubles: what pack publishes, list reads
// through the same file layer the run uses.
TEST(ToolInMemory, PacksIntoTheWriterAndListsThroughTheFileLayer) {
  // MemoryWholeFiles is built over the same MemoryFileLayer, so whatever pack publishes is read
  // back from the same in-memory disk.
  MemoryFileLayer disk;
  MemoryWholeFiles whole(disk);
  disk.add_file("desc", "Demo");
  disk.add_file("lic", "Terms");
  disk.add_file("copy", "(c)");
  disk.add_file("STUB", "stub" + stub_mark());
  disk.add_file("dir/A.TXT", "alpha", ATTR_ARCHIVE, 0x5865, 0x73C5);
  std::vector<std::string> words = {"bundlet", "pack", "-o", "OUT", "--description", "desc",
                                    "--licence", "lic", "--copyright", "copy", "--stub",
                                    "STUB", "dir/A.TXT"};
  std::vector<char*> argv;
  // argv points into words, so words must outlive both run_tool calls, which reuse the same argv.
  for (std::string& word : words) argv.push_back(word.data());
  std::ostringstream out, err;
  ASSERT_EQ(run_tool(static_cast<int>(argv.size()), argv.data(), {disk, whole}, out, err), 0)
      << err.str();
  // The created bundle gets mode 0755 on the memory layer too.
  EXPECT_EQ(disk.find("OUT")->mode, 0755);

  EXPECT_EQ(disk.bytes_of("OUT"),
            BundleBuilder().image("stub" + stub_mark()).licence("Terms").file("A.TXT", "alpha", 0x5865, 0x73C5).bytes());

  // FaultFileLayer wraps the same disk but fails the creation of OUT, so the run must exit 1 with
  // a write error.
  FaultFileLayer refusing(disk);
  refusing.faults.fail_create_name = "OUT";
  std::ostringstream refused_out, refused_err;
  EXPECT_EQ(run_tool(static_cast<int>(argv.size()), argv.data(), {refusing, whole}, refused_out,
                     refused_err),
            1);
  // The publisher note is printed before the write fails.
  EXPECT_EQ(refused_err.str(), PUBLISHER_NOTE + "bundlet: OUT: could not be written\n");
}

// The names in the test's folder that a failed pack could have left.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
    // rfind(prefix, 0) == 0 is a starts-with test, matching pack's temporary names as well as the
    // output itself.
    if (name == "OUT" || name.rfind(".bundlet-", 0) == 0) found.push_back(name);
  }
  return found;
}

// Every case names an output that is an input, a non-file, or something leading to one, and the
// checks after the loop show none of them was touched.
TEST_F(Tool, PackNeverWritesOverAnInputOrAnythingButAFile) {
  // A hard link is the same file under another name, so the error names the input A.TXT, not
  // LINKED.
  fs::create_hard_link(dir / "A.TXT", dir / "LINKED");
  ASSERT_EQ(std::system(("mkfifo '" + path("FIFO") + "'").c_str()), 0);
  // As -o /dev/stdout is: a link to something that is no regular file.
  fs::create_symlink(dir / "FIFO", dir / "TO_FIFO");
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
      {path("TO_FIFO"),
       path("TO_FIFO") + ": leads to something that is not a regular file; it is not replaced"},
  };
  for (const Case& c : cases) {
    Result result = run({"pack", "-o", c.output, "--description", path("desc.txt"), "--licence",
                         path("lic.txt"), "--copyright", path("copy.txt"), "--stub", path("STUB"),
                         path("A.TXT")});
    EXPECT_EQ(result.status, 1) << c.output;
    EXPECT_EQ(result.err, "bundlet: " + c.message + "\n");
  }
  // Refused outputs must leave the inputs' contents and the kinds of the special files as they
  // were, and create no file named "-".
  EXPECT_EQ(read("A.TXT"), "alpha\n");
  EXPECT_EQ(read("lic.txt"), "Terms of use.\n");
  EXPECT_EQ(read("STUB"), STUB_IMAGE);
  EXPECT_TRUE(fs::is_fifo(dir / "FIFO"));
  EXPECT_TRUE(fs::is_symlink(dir / "TO_FIFO"));
  EXPECT_FALSE(fs::exists(dir / "-"));
  EXPECT_TRUE(leftovers(dir).empty());
}

// Text problems are gathered over the whole file and reported together instead of stopping at the
// first.
TEST_F(Tool, PackToldEveryTextProblemAtOnceAndByHowMuchALicenceIsTooLong) {
  write("typo.txt", "\u201cCurly\u201d terms \u2014 see \u00a7 2\u2026\n");
  write("three.txt", "Price \u20ac5.\nOK\n\u2603 and \u00e3\n");
  write("long.txt", std::string(7700, 'L'));
  Result typographic = pack({"--licence", path("typo.txt"), path("A.TXT")});
  EXPECT_EQ(typographic.status, 0) << typographic.err;
  // Curly quotes, dash and ellipsis have plain forms, so the licence is stored with a note listing
  // each substitution, printed before the publisher note.
  EXPECT_EQ(typographic.err, "bundlet: note: " + path("typo.txt") +
                                 ": 4 characters stored in plain form: \u201c as \", "
                                 "\u201d as \", \u2014 as --, \u2026 as ...\n" + PUBLISHER_NOTE);
  fs::remove(dir / "OUT");

  Result three = pack({"--licence", path("three.txt"), path("A.TXT")});
  EXPECT_EQ(three.status, 1);
  EXPECT_EQ(three.err,
            "bundlet: " + path("three.txt") + ":1:7: character U+20AC is not in code page 437\n" +
                "bundlet: " + path("three.txt") + ":3:1: character U+2603 is not in code page 437\n" +
                "bundlet: " + path("three.txt") + ":3:7: character U+00E3 is not in code page 437\n");
  EXPECT_TRUE(leftovers(dir).empty());

  // The licence error gives the excess: 7700 - 7500 = 200.
  Result long_licence = pack({"--licence", path("long.txt"), path("A.TXT")});
  EXPECT_EQ(long_licence.status, 1);
  EXPECT_EQ(long_licence.err,
            "bundlet: " + path("long.txt") + ": 7700 bytes in code page 437, 200 too many: a "
            "licence holds at most 7500 bytes in code page 437\n");
  EXPECT_TRUE(leftovers(dir).empty());
}

// --license is accepted as --licence, and a licence that already begins with "@AGREE@" for the
// given word keeps that header once.
TEST_F(Tool, PackTakesTheLicenceAsWrittenInEitherSpelling) {
  // A header for the word given is the header the bundle needs: not doubled.
  write("agree.txt", "@AGREE@\r\nTerms\rwith a lone CR.");
  fs::permissions(dir / "A.TXT", fs::perms(0644));
  ASSERT_EQ(run({"pack", "-o", path("OUT"), "--description", path("desc.txt"), "--license",
                 path("agree.txt"), "--copyright", path("copy.txt"), "--stub", path("STUB"),
                 "--accept-word", "AGREE", path("A.TXT")})
                .status,
            0);
  BundleSpec spec;
  spec.image = STUB_IMAGE;
  spec.description = "Demo kit \x82t\x82\n";
  // The lone CR in the input is stored as CRLF.
  spec.licence = "@AGREE@\r\nTerms\r\nwith a lone CR.";
  spec.copyright = "\xC9(c) 2026\xBB\n";
  spec.files = {{"A.TXT", "alpha\n", 0, 0}};
  std::string expected = build_bundle(spec);
  std::string bundle = read("OUT");
  // The file's date is today's: compare all but its record's date and time.
  ASSERT_EQ(bundle.size(), expected.size());
  // The file's record starts two index records from the end, and only its first 21 bytes are
  // compared because its date and time follow them.
  size_t record = bundle.size() - 2 * INDEX_RECORD_SIZE;
  EXPECT_EQ(bundle.substr(0, record + 21), expected.substr(0, record + 21));
  EXPECT_EQ(run({"list", path("OUT")}).out.find("acceptance word: \"AGREE\"") != std::string::npos,
            true);
}

// Packs 3 MiB of seeded pseudo-random words ((3<<20)/4 = 786432 four-byte words) to check that
// large content lands in the bundle unchanged and in one piece.
TEST_F(Tool, PackStreamsLargeFilesWhole) {
  std::string big;
  std::mt19937 random(7);
  for (int i = 0; i < (3 << 20) / 4; ++i) {
    uint32_t word = random();
    big.append(reinterpret_cast<const char*>(&word), 4);
  }
  write("BIG.BIN", big);
  Result result = pack({path("BIG.BIN"), path("A.TXT")});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string bundle = read("OUT");
  // The whole content must appear contiguously in the bundle, and verify must accept it.
  EXPECT_NE(bundle.find(big), std::string::npos);
  EXPECT_EQ(run({"verify", path("OUT")}).out, "ok\n");
}

}  // namespace
}  // namespace bundlet

namespace bundlet {
namespace {

// The time zone and SOURCE_DATE_EPOCH are process-wide, so this fixture resets them to the UTC the
// other tests assume.
class Reproducible : public Tool {
 protected:
  void TearDown() override {
    unsetenv("SOURCE_DATE_EPOCH");
    zone("UTC");
  }
  void zone(const char* name) {
    setenv("TZ", name, 1);
    tzset();
  }
  // Packs A.TXT and B.BIN modified at `a` and `b`, in time zone `in_zone`.
  std::string packed(const char* in_zone, const std::string& a, const std::string& b) {
    // The times are given in UTC, so the files' modification instants do not depend on the zone
    // set below.
    touch("A.TXT", a);
    touch("B.BIN", b);
    zone(in_zone);
    Result result = pack({path("A.TXT"), path("B.BIN")});
    // The zone is restored before returning, so only the pack itself runs in in_zone.
    zone("UTC");
    EXPECT_EQ(result.status, 0) << result.err;
    return read("OUT");
  }
};

// A date later than SOURCE_DATE_EPOCH is clamped to it, and every date is taken in UTC, so
// different zones and different late times for A.TXT produce identical bundles.
TEST_F(Reproducible, SourceDateEpochClampsDatesAndTakesThemInUtc) {
  // 2023-11-14 22:13:20 UTC.
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  std::string first = packed("America/New_York", "2024-01-01 10:00:00 UTC", "2020-06-01 12:00:00 UTC");
  std::string second = packed("Asia/Tokyo", "2025-07-04 23:59:58 UTC", "2020-06-01 12:00:00 UTC");
  EXPECT_EQ(first, second);

  BundleBuilder expected;
  expected.image(STUB_IMAGE).description("Demo kit \x82t\x82\n").licence("Terms of use.\n");
  expected.copyright("\xC9(c) 2026\xBB\n");
  uint16_t date = 0, time = 0, old_date = 0, old_time = 0;
  // A.TXT's later times are both clamped to the epoch instant, while B.BIN's 2020 time is older
  // and kept as its UTC reading.
  pack_dos_time({2023, 11, 14, 22, 13, 20}, date, time);
  pack_dos_time({2020, 6, 1, 12, 0, 0}, old_date, old_time);
  expected.file("A.TXT", "alpha\n", date, time, 0644);
  expected.file("B.BIN", std::string("\0\1\2\xff", 4), old_date, old_time, 0644);
  EXPECT_EQ(first, expected.bytes());

  // A value that is not a number of seconds refuses the pack.
  setenv("SOURCE_DATE_EPOCH", "yesterday", 1);
  Result refused = pack({path("A.TXT")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "bundlet: SOURCE_DATE_EPOCH 'yesterday' is not a number of seconds since 1970\n");
}

// Without SOURCE_DATE_EPOCH the same instants are recorded as local times, which differ between
// New York and Tokyo, so the bundles differ.
TEST_F(Reproducible, WithoutItDatesAreTheLocalTimeOfThePacker) {
  std::string here = packed("America/New_York", "2024-01-01 10:00:00 UTC", "2024-01-01 10:00:00 UTC");
  std::string there = packed("Asia/Tokyo", "2024-01-01 10:00:00 UTC", "2024-01-01 10:00:00 UTC");
  EXPECT_NE(here, there);
}

}  // namespace
}  // namespace bundlet
