/*
 * Tests the inspecting commands of the tool: list, verify and licence. Each test builds a bundle,
 * either by running pack or with the bundle helpers, which can also rewrite index records or flip
 * single bytes. It then runs a command and compares the status, standard output and standard error
 * in full or by a searched substring. The damaged cases show that a bundle is refused with a
 * message naming the entry and what is wrong, and that an output which cannot be written ends the
 * run with status 1.
 */
#include "tool/tool_test_kit.h"

namespace bundlet {
namespace {

TEST_F(Tool, ListShowsEveryEntryAndTheAcceptanceWord) {
  touch("A.TXT", "2024-03-05 14:30:10");
  touch("B.BIN", "2107-12-31 23:59:58");
  fs::permissions(dir / "A.TXT", fs::perms(0644));
  fs::permissions(dir / "B.BIN", fs::perms(0750));
  ASSERT_EQ(pack({"--accept-word", "AGREE", path("A.TXT"), path("B.BIN")}).status, 0);
  Result result = run({"list", "--long", path("OUT")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = read("OUT");
  // Formats entry_checksum over a slice of the packed file as 16 zero-padded hex digits, as the
  // checksum column shows it; 20 bytes hold the 16 digits and the terminating NUL.
  auto sum = [&](uint32_t offset, uint32_t size) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(entry_checksum(bytes.data() + offset, size)));
    return std::string(hex);
  };
  // The offsets chain from the sizes: 0+36=36, 36+13=49, 49+23=72, 72+11=83, 83+6=89. The four
  // fixed entries show no date or mode, and the two carried files show the times and permission
  // bits set above.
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
            "publisher: none (the notice names Vantor)\n"
            "product: none (the messages say Bundlet)\n"
            "acceptance word: \"AGREE\"\n");

  // Packing again without --accept-word replaces OUT, and list then reports that there is no word.
  ASSERT_EQ(pack({path("A.TXT")}).status, 0);
  EXPECT_NE(run({"list", path("OUT")}).out.find("acceptance word: none"), std::string::npos);
}

TEST_F(Verify, PassesASoundBundle) {
  Result result = verify(build_bundle(spec));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST_F(Verify, NamesWhatIsWrongWithADamagedBundle) {
  // Without a trailer, a file that begins as the stub does lost its end.
  const std::string cut_short = " is incomplete: get a new copy (the archive at its end is missing)";
  const std::string no_bundle = " is not a bundle (no archive at its end)";
  BundleLayout layout = lay_out_bundle(spec);
  std::string bytes = layout.bytes;

  BundleLayout outside = layout;
  IndexRecord record = outside.records[5];
  // The size is one byte more than is left after the offset, so the entry ends at bytes.size()+1.
  // For example, an offset of 100 in a 200-byte file gives a size of 101 and an end of 201.
  record.size = static_cast<uint32_t>(bytes.size() - record.offset + 1);
  rewrite_record(outside, 5, record);

  BundleLayout unsafe = layout;
  rewrite_record(unsafe, 4, make_record("../x", 4, layout.records[4].offset));

  BundleLayout control = layout;
  rewrite_record(control, 5, make_record("\x1b]0;T\x07", 4, layout.records[5].offset));

  std::string block = bytes;
  // Flipping one bit of the extension block makes its stored checksum disagree with its bytes.
  block[layout.block_offset] ^= 0x01;

  BundleSpec big_licence = spec;
  // build_bundle does not apply pack's limits, so verify is the one to refuse a licence one byte
  // over.
  big_licence.licence = std::string(7501, 'L');

  BundleSpec long_copyright = spec;
  long_copyright.copyright = std::string(65535, 'C');

  std::string three = "IMAGEdl";
  // The three records fit the seven bytes exactly (5 at 0, 1 at 5, 1 at 6), so only the entry
  // count is wrong.
  append_index(three, {make_record("IMAGE", 5, 0), make_record("D", 1, 5), make_record("L", 1, 6)});

  struct Case {
    std::string what, bytes, problem;
  } cases[] = {
      {"truncated", bytes.substr(0, layout.table_offset + 30), cut_short},
      {"trailer missing", bytes.substr(0, bytes.size() - 25), cut_short},
      {"nothing appended", "just a program image, no archive at all", no_bundle},
      {"entry past the end", outside.bytes,
       " is incomplete: get a new copy (entry 5 (\"TWO\") ends at byte " +
           std::to_string(record.offset + record.size) + ", the file has " +
           std::to_string(bytes.size()) + ")"},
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
  // Every damaged case must give status 1 and nothing on standard output, and the whole of
  // standard error must be the one refusal.
  for (const Case& c : cases) {
    Result result = verify(c.bytes);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.err, refused(c.problem)) << c.what;
  }
  // A path that does not exist is reported with the system's error text after the path.
  Result missing = run({"verify", path("NONE")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "bundlet: " + path("NONE") + ": No such file or directory\n");
}

TEST_F(Verify, NamesEveryEntryWhoseBytesDifferFromThosePacked) {
  BundleLayout layout = lay_out_bundle(spec);
  std::string bytes = layout.bytes;
  // Two entries are damaged in different bytes. Both are reported, in entry order, so verify goes
  // on past the first bad entry.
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
  // A plain image, an empty one, and one whose stub mark lacks its last byte are each refused the
  // same way, so a partial mark does not pass.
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
  // A bundle without an extension block still passes with status 0, but the message says its
  // entries could not be checked.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ok, but the bundle has no extension block: its entries cannot be checked\n");
  write("BUNDLE", build_bundle(spec));
  EXPECT_NE(run({"list", path("BUNDLE")}).out.find(
                "no extension block: no checksums or permission bits recorded\n"),
            std::string::npos);
}

TEST_F(Verify, ListShowsNamesFromTheBundleEscaped) {
  BundleLayout layout = lay_out_bundle(spec);
  // Entry 1 is renamed to bytes that a terminal would act on.
  rewrite_record(layout, 1, make_record("\x1b[2J\x9b\x7f", 1, layout.records[1].offset));
  write("BUNDLE", layout.bytes);
  Result result = run({"list", path("BUNDLE")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\\x1b[2J\\x9b\\x7f"), std::string::npos) << result.out;
  // Every byte that list prints must be printable ASCII or a newline, so the escape byte, 0x9b and
  // 0x7f must all come out escaped.
  for (char c : result.out) {
    unsigned char byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
  }
}

TEST(ToolInMemory, ListCutsTheWordAtANulAsTheRunDoes) {
  MemoryFileLayer disk;
  MemoryWholeFiles whole(disk);
  // The length 15 keeps the NUL inside the licence header, which building from a plain C string
  // would cut at. The word in the header is then read only up to the NUL, giving "AG".
  disk.add_file("B", BundleBuilder().image("stub").licence(std::string("@AG\0REE@\r\nTerms", 15)).bytes());
  char list[] = "list";
  char bundle[] = "B";
  char program[] = "bundlet";
  // run_tool takes char**, so the words are held in writable arrays.
  char* argv[] = {program, list, bundle};
  std::ostringstream out, err;
  ASSERT_EQ(run_tool(3, argv, {disk, whole}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("acceptance word: \"AG\"\n"), std::string::npos) << out.str();
}

TEST_F(Tool, LicencePrintsTheLicenceAsText) {
  write("SETUP", BundleBuilder()
                     .licence("Terms of use:\r\nline one\r\rcaf\x82^end")
                     .accept_word("OK")
                     .bytes());
  Result result = run({"licence", path("SETUP")});
  ASSERT_EQ(result.status, 0) << result.err;
  // In the expected text, CR LF and each lone CR become newlines. A blank line and the word to
  // type follow the licence.
  EXPECT_EQ(result.out,
            "Terms of use:\nline one\n\ncaf\u00e9\nend\n\n"
            "To accept this licence, the word to type is \"OK\".\n");
}

TEST_F(Tool, LicenceRefusesALicenceWhoseBytesDifferFromThosePacked) {
  BundleLayout layout = BundleBuilder().licence("Terms of use.").layout();
  // One flipped bit in the licence entry makes its checksum differ, and licence refuses to print
  // anything.
  layout.bytes[layout.records[ENTRY_LICENCE].offset + 3] ^= 0x20;
  write("SETUP", layout.bytes);
  Result result = run({"licence", path("SETUP")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "bundlet: " + path("SETUP") +
                            ": the licence is damaged: its bytes differ from those packed. Get a "
                            "new copy of the bundle.\n");
}

// Fails every write, as a full disk or a closed pipe does.
class FailingBuffer : public std::streambuf {
 protected:
  // Both paths report that nothing was written, so the stream sets badbit on its first output.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(Tool, AnOutputThatCannotBeWrittenEndsWithOne) {
  ASSERT_EQ(pack({path("A.TXT")}).status, 0);
  FailingBuffer buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  std::string words[] = {"bundlet", "list", path("OUT")};
  // std::string::data returns a writable pointer, which lets the words serve as argv.
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  // list writes into the failing stream; run_tool must notice and return 1 rather than 0.
  EXPECT_EQ(run_tool(3, argv, {files, whole}, out, err), 1);
  EXPECT_EQ(err.str(), "bundlet: the output could not be written\n");
}

}  // namespace
}  // namespace bundlet
