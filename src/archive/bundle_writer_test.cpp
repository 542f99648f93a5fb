/*
 * Checks the bundle writer's exact bytes, with and without the extension block, and the licence
 * header. It also covers record encoding, rewriting records to make damaged bundles, each limit
 * check_bundle enforces at and just past its edge, and streaming a file from a source. Most tests
 * start from small_spec and change one thing, so a failing check points at that change.
 */
#include "archive/bundle_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

// With the word "AGREE" the licence entry is 12 bytes. One file carries a DOS date and time and
// one holds a NUL and an FFh byte, so dates and binary bytes are both exercised.
BundleSpec small_spec() {
  BundleSpec spec;
  spec.image = "IMAGE";
  spec.description = "desc";
  spec.licence = "lic";
  spec.copyright = "(c)";
  spec.accept_word = "AGREE";
  spec.files = {{"A.TXT", "alpha", 0x5A21, 0x6000}, {"B.BIN", std::string("\0\xff", 2), 0, 0}};
  return spec;
}

IndexRecord record_at(const std::string& bytes, uint64_t position) {
  return decode_record(reinterpret_cast<const uint8_t*>(bytes.data() + position));
}

TEST(BundleWriter, LaysOutImageEntriesIndexAndTrailer) {
  BundleSpec spec = small_spec();
  spec.extension_block = false;
  BundleLayout layout = lay_out_bundle(spec);
  const std::string& bytes = layout.bytes;
  // The entries lie back to back: 5 + 4 + 12 + 3 + 5 + 2 = 31 bytes, so the table starts at 31.
  std::string body = "IMAGEdesc@AGREE@\r\nlic(c)alpha" + std::string("\0\xff", 2);
  EXPECT_EQ(bytes.substr(0, body.size()), body);
  EXPECT_EQ(layout.table_offset, body.size());
  ASSERT_EQ(bytes.size(), body.size() + 7 * 25);

  const uint8_t* first = reinterpret_cast<const uint8_t*>(bytes.data() + body.size());
  // Entry 0, byte for byte: name blank-padded to 12, NUL, size 5, offset 0, no date.
  EXPECT_EQ(0, std::memcmp(first, "bundlet-sfx \0\x05\0\0\0\0\0\0\0\0\0\0\0", 25));

  // Names keep their blank padding when decoded. The offsets 0, 5, 9, 21, 24 and 29 are the
  // running sums of the sizes, and the trailer's 31 is the table start.
  struct Expected {
    const char* name;
    uint32_t size, offset;
    uint16_t date, time;
  } expected[] = {
      {"bundlet-sfx ", 5, 0, 0, 0},      {"DESCRIPT.TXT", 4, 5, 0, 0},
      {"LICENCE.TXT ", 12, 9, 0, 0},     {"COPYRITE.TXT", 3, 21, 0, 0},
      {"A.TXT       ", 5, 24, 0x5A21, 0x6000}, {"B.BIN       ", 2, 29, 0, 0},
      {"FIT002      ", 0, 31, 0, 0},
  };
  for (int i = 0; i < 7; ++i) {
    IndexRecord record = record_at(bytes, record_position(layout, i));
    EXPECT_STREQ(record.name, expected[i].name) << i;
    EXPECT_EQ(record.size, expected[i].size) << i;
    EXPECT_EQ(record.offset, expected[i].offset) << i;
    EXPECT_EQ(record.date, expected[i].date) << i;
    EXPECT_EQ(record.time, expected[i].time) << i;
  }
  // The trailer occupies the last 25 bytes.
  EXPECT_EQ(record_position(layout, 6), bytes.size() - 25);
  EXPECT_EQ(build_bundle(spec), bytes);
}

TEST(BundleWriter, PutsTheExtensionBlockBetweenTheEntriesAndTheTable) {
  BundleSpec plain = small_spec();
  plain.extension_block = false;
  BundleLayout without = lay_out_bundle(plain);
  BundleLayout layout = lay_out_bundle(small_spec());
  // 6 entries of 12 bytes and the 24-byte footer; entries and records as without it.
  ASSERT_EQ(layout.table_offset - layout.block_offset, 6u * 12 + 24);
  // The block starts where the table started without it, and every byte before it is unchanged;
  // only the table moves.
  EXPECT_EQ(layout.block_offset, without.table_offset);
  EXPECT_EQ(layout.bytes.substr(0, layout.block_offset), without.bytes.substr(0, without.table_offset));
  for (int i = 0; i < 6; ++i) {
    IndexRecord record = record_at(layout.bytes, record_position(layout, i));
    EXPECT_EQ(record.offset, without.records[i].offset) << i;
    EXPECT_EQ(record.size, without.records[i].size) << i;
  }
  EXPECT_EQ(record_at(layout.bytes, layout.bytes.size() - 25).offset, layout.table_offset);
  EXPECT_EQ(check_bundle(small_spec()), "");
}

TEST(BundleWriter, LicenceWithoutWordHasNoHeader) {
  BundleSpec spec = small_spec();
  spec.accept_word.reset();
  EXPECT_EQ(licence_entry(spec), "lic");
  // An empty word still yields a header; only reset() removes it.
  spec.accept_word = "";
  EXPECT_EQ(licence_entry(spec), "@@\r\nlic");
}

TEST(BundleWriter, RecordsRoundTripAndNamesAreCut) {
  IndexRecord record = make_record("TOOLONGNAME.TXT", 0xFFFFFFFF, 0x12345678, 0xFFFF, 1);
  EXPECT_STREQ(record.name, "TOOLONGNAME.");
  uint8_t bytes[25];
  encode_record(record, bytes);
  // The name takes bytes 0 to 11 and the NUL byte 12, so size starts at 13 and offset at 17, where
  // 0x78, the lowest byte of 0x12345678, comes first.
  EXPECT_EQ(bytes[13], 0xFF);
  EXPECT_EQ(bytes[17], 0x78);  // little-endian
  EXPECT_EQ(bytes[20], 0x12);
  IndexRecord back = decode_record(bytes);
  EXPECT_STREQ(back.name, record.name);
  EXPECT_EQ(back.size, record.size);
  EXPECT_EQ(back.offset, record.offset);
  EXPECT_EQ(back.date, record.date);
  EXPECT_EQ(back.time, record.time);
  // A damaged record without its NUL still decodes to a terminated name.
  std::memset(bytes, 'X', 13);
  // The name is cut at 12 bytes, so the thirteenth 'X', where the NUL belonged, is dropped.
  EXPECT_STREQ(decode_record(bytes).name, "XXXXXXXXXXXX");
}

TEST(BundleWriter, RewriteRecordPokesTheBytes) {
  BundleLayout layout = lay_out_bundle(small_spec());
  // make_record does not check names, so an unsafe name like "../x" can be planted; both the
  // record and the bytes show it.
  rewrite_record(layout, 4, make_record("../x", 5, 33));
  EXPECT_STREQ(layout.records[4].name, "../x        ");
  EXPECT_STREQ(record_at(layout.bytes, record_position(layout, 4)).name, "../x        ");
  // Entry 6 is records.size(), the trailer, so only the bytes change, here pointing the table at
  // 7.
  rewrite_record(layout, 6, trailer_record(7));
  EXPECT_EQ(record_at(layout.bytes, layout.bytes.size() - 25).offset, 7u);
}

TEST(BundleWriter, AcceptsWhatTheFormatCarries) {
  BundleSpec spec = small_spec();
  EXPECT_EQ(check_bundle(spec), "");
  spec.files.clear();
  for (int i = 0; i < MAX_FILES; ++i) spec.files.push_back({"F" + std::to_string(i), "x"});
  spec.files[0].name = "TWELVE.CHARS";
  // A leading blank is allowed; only a trailing one is refused.
  spec.files[1].name = " lead";
  spec.files[2].name = "readme.txt";
  spec.files[3].name = "README.TXT";  // names differ by case on Linux
  // "fi" is shorter than the three bytes compared against "fit", so it passes.
  spec.files[4].name = "fi";
  spec.accept_word = std::string(45, 'W');
  // "@", 45 W's, "@" and CR LF make a 49-byte header, so the entry is exactly 7500 bytes, the most
  // that fits.
  spec.licence = std::string(7500 - 49, 'L');
  EXPECT_EQ(check_bundle(spec), "");
}

TEST(BundleWriter, RefusesWhatTheFormatCannotCarry) {
  struct Case {
    const char* what;
    void (*change)(BundleSpec&);
    const char* message;
  } cases[] = {
      {"52 files", [](BundleSpec& s) { s.files.resize(52, {"X", ""}); for (int i = 0; i < 52; ++i) s.files[i].name = "F" + std::to_string(i); },
       "too many files: 52; at most 51 fit"},
      {"long name", [](BundleSpec& s) { s.files[0].name = "THIRTEEN.CHAR"; },
       "file name \"THIRTEEN.CHAR\" is longer than 12 bytes"},
      {"empty name", [](BundleSpec& s) { s.files[0].name = ""; }, "a file name is empty"},
      {"dot", [](BundleSpec& s) { s.files[0].name = "."; }, "file name \".\" is not a file name"},
      {"dot dot", [](BundleSpec& s) { s.files[0].name = ".."; }, "file name \"..\" is not a file name"},
      {"slash", [](BundleSpec& s) { s.files[0].name = "a/b"; }, "file name \"a/b\" contains \"/\""},
      {"NUL", [](BundleSpec& s) { s.files[0].name = std::string("a\0b", 3); },
       "a file name contains a NUL byte"},
      {"escape", [](BundleSpec& s) { s.files[0].name = "\x1b[2J"; },
       "file name \"\\x1b[2J\" holds a character outside printable ASCII"},
      {"line break", [](BundleSpec& s) { s.files[0].name = "A\nB"; },
       "file name \"A\\x0aB\" holds a character outside printable ASCII"},
      {"DEL", [](BundleSpec& s) { s.files[0].name = "A\x7f"; },
       "file name \"A\\x7f\" holds a character outside printable ASCII"},
      {"UTF-8", [](BundleSpec& s) { s.files[0].name = "caf\xc3\xa9"; },
       "file name \"caf\\xc3\\xa9\" holds a character outside printable ASCII"},
      {"blank at end", [](BundleSpec& s) { s.files[0].name = "A.TXT "; },
       "file name \"A.TXT \" ends with a blank"},
      {"fit", [](BundleSpec& s) { s.files[1].name = "fIt.dat"; },
       "file name \"fIt.dat\" begins with \"fit\", which would end the index"},
      {"duplicate", [](BundleSpec& s) { s.files[1].name = "A.TXT"; },
       "file name \"A.TXT\" is given twice"},
      {"licence 7501", [](BundleSpec& s) { s.licence = std::string(7501 - 9, 'L'); },
       "licence entry is 7501 bytes (acceptance-word header included), 1 byte too many; "
       "at most 7500 fit"},
      {"word 46", [](BundleSpec& s) { s.accept_word = std::string(46, 'W'); },
       "acceptance word is 46 bytes; at most 45 fit"},
      {"word @", [](BundleSpec& s) { s.accept_word = "A@B"; }, "acceptance word contains \"@\""},
      {"word control", [](BundleSpec& s) { s.accept_word = "A\rB"; },
       "acceptance word contains a control character"},
      {"long description", [](BundleSpec& s) { s.description = std::string(65535, 'D'); },
       "description text is 65535 bytes; at most 65534 fit"},
      {"two headers", [](BundleSpec& s) { s.licence = "@OTHER@\r\ntext"; },
       "licence text begins with its own \"@\" header, and an acceptance word was given too"},
  };
  // Each case changes one thing in small_spec, so the message must be the one for that change
  // alone.
  for (const Case& c : cases) {
    BundleSpec spec = small_spec();
    c.change(spec);
    EXPECT_EQ(check_bundle(spec), c.message) << c.what;
  }
}

TEST(BundleWriter, RefusesSizesPastThirtyTwoBits) {
  // 0xFFFFFFFF, the largest value a 32-bit field holds, is accepted; one more is refused.
  EXPECT_EQ(check_file_size("BIG", 0xFFFFFFFFull), "");
  EXPECT_EQ(check_file_size("BIG", 0x100000000ull), "file \"BIG\" is 4 GiB or larger");
}

// Collects what stream_bundle writes; fails from byte `fail_at` on.
struct CollectingSink : BundleSink {
  // An append that would take the total past fail_at is refused whole; the default of SIZE_MAX
  // never refuses.
  int append(const char* bytes, size_t size) override {
    if (collected.size() + size > fail_at) return 0;
    collected.append(bytes, size);
    return 1;
  }
  std::string collected;
  size_t fail_at = SIZE_MAX;
};

TEST(BundleWriter, StreamsFilesFromTheirSourcesAsIfHeld) {
  BundleSpec held = small_spec();
  held.files[0].bytes = std::string(3 << 20, 'x') + "end";  // several chunks and a remainder
  MemoryFileLayer sources;
  sources.add_file("/src/a", held.files[0].bytes);
  BundleSpec streamed = held;
  streamed.files[0].bytes.clear();
  streamed.files[0].source = "/src/a";
  // With the recorded size equal to the held bytes, the streamed bundle must match the held one
  // byte for byte, checksums in the block included.
  streamed.files[0].source_size = held.files[0].bytes.size();
  CollectingSink sink;
  std::string problem;
  ASSERT_EQ(stream_bundle(streamed, &sources, sink, problem), 1) << problem;
  EXPECT_TRUE(sink.collected == build_bundle(held));
  EXPECT_EQ(check_bundle(streamed), "");
  EXPECT_EQ(sources.open_handles(), 0);

  struct Case {
    const char* what;
    uint64_t recorded;
    const char* source;
    std::string problem;
  } cases[] = {
      {"shrank", held.files[0].bytes.size() + 1, "/src/a", "/src/a: changed while it was being packed"},
      {"grew", held.files[0].bytes.size() - 1, "/src/a", "/src/a: changed while it was being packed"},
      {"gone", 5, "/src/none", "/src/none: could not be opened"},
  };
  // A recorded size one too large makes the source end early; one too small is caught by the extra
  // byte asked for. A missing path fails at open with the fallback text. Every case must close
  // what it opened.
  for (const Case& c : cases) {
    streamed.files[0].source = c.source;
    streamed.files[0].source_size = c.recorded;
    CollectingSink failing;
    problem.clear();
    EXPECT_EQ(stream_bundle(streamed, &sources, failing, problem), 0) << c.what;
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(sources.open_handles(), 0) << c.what;
  }

  CollectingSink full;
  // The four texts take 24 bytes; A.TXT's first 1 MiB chunk would pass 100, so the sink fails in
  // the middle of the source.
  full.fail_at = 100;
  problem.clear();
  streamed.files[0].source = "/src/a";
  streamed.files[0].source_size = held.files[0].bytes.size();
  EXPECT_EQ(stream_bundle(streamed, &sources, full, problem), 0);
  EXPECT_EQ(problem, "");  // the sink tells its own failure
  EXPECT_EQ(sources.open_handles(), 0);
}

}  // namespace
}  // namespace bundlet
