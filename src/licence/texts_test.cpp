#include <gtest/gtest.h>

#include <string>

#include "licence/licence.h"
#include "testing/bundle_builder.h"
#include "testing/run_fixture.h"

namespace bundlet {
namespace {

// A bundle in memory whose licence entry is stored exactly as given.
struct TextsRun : RunFixture {
  LicenceTexts texts;
  AcceptanceField field;

  TextsRun(const std::string& description, const std::string& licence,
           const std::string& copyright) {
    BundleBuilder bundle;
    bundle.image("IMAGE").description(description).licence(licence).copyright(copyright);
    EXPECT_EQ(RunFixture::load(bundle.layout(), "setup.run"), 1);
  }
  int load() { return load_texts(archive, ui, texts, field); }
  std::string seen() const {
    std::string text;
    for (int r = 0; r < SCREEN_ROWS; ++r) text += terminal.pages_at_read.at(0).row_text(r);
    return text;
  }
};

TEST(LoadTextsTest, AcceptanceWordHeaders) {
  const std::string w45(45, 'w');
  struct Case {
    const char* name;
    std::string licence;
    std::string word;
    std::string body;
    int header;  // bytes cut from the licence entry
  };
  // The header is "@", up to 45 word bytes, a byte that ends the word, then any run of "@", CR and
  // LF. For example, "@" + 45 w + "@\r\n" is 1 + 45 + 1 + 2 = 49 bytes. With "xy", "x" is the
  // dropped 47th byte and "y" begins the body. "@WORD@\r\n\r\n@@\n\n" is 6 + 4 + 2 + 2 = 14 bytes.
  const Case cases[] = {
      {"no header", "Plain text", "", "Plain text", 0},
      {"@ later is text", "x@word@", "", "x@word@", 0},
      {"empty word", "@@\r\nBody", "", "Body", 4},
      {"45-byte word", "@" + w45 + "@\r\nBody", w45, "Body", 49},
      // The 46th byte ends the word and is dropped with the "@" behind it.
      {"46 bytes before @", "@" + w45 + "x@\r\nBody", w45, "Body", 50},
      {"47 bytes before @", "@" + w45 + "xy@\r\nBody", w45, "y@\r\nBody", 47},
      {"runs of @, CR and LF", "@WORD@\r\n\r\n@@\n\nBody", "WORD", "Body", 14},
      {"later @ is text", "@word@Body with @ inside", "word", "Body with @ inside", 6},
      {"nothing after header", "@WORD@", "WORD", "", 6},
      {"only line ends after", "@WORD@\r\n", "WORD", "", 8},
      // The text ends before the byte that would end the word.
      {"no closing @", "@abc", "abc", "", 4},
      {"lone @", "@", "", "", 1},
      {"45 bytes, no closing @", "@" + w45, w45, "", 46},
      {"empty entry", "", "", "", 0},
  };
  for (const Case& c : cases) {
    TextsRun run("Description", c.licence, "Copyright");
    IndexRecord before = run.archive.index.records[ENTRY_LICENCE];
    ASSERT_EQ(run.load(), 1) << c.name;
    EXPECT_EQ(run.field.accept_word, c.word) << c.name;
    EXPECT_EQ(run.field.input_field, std::string(c.word.size(), ' ')) << c.name;
    EXPECT_EQ(std::string(run.texts.body), c.body) << c.name;
    EXPECT_EQ(run.texts.body_size, static_cast<int>(c.body.size())) << c.name;
    const IndexRecord& after = run.archive.index.records[ENTRY_LICENCE];
    // The record is cut to the body alone: its size shrinks by the header bytes and its offset
    // moves past them.
    EXPECT_EQ(after.size, before.size - c.header) << c.name;
    EXPECT_EQ(after.offset, before.offset + c.header) << c.name;
    EXPECT_STREQ(run.texts.description.get(), "Description");
    EXPECT_STREQ(run.texts.copyright.get(), "Copyright");
  }
}

TEST(LoadTextsTest, TextsEndAtTheirSizeOrAtAnEmbeddedNul) {
  using namespace std::string_literals;
  // Each text ends at its first NUL. The body stops after "Body", and body_size is measured to
  // that NUL, not from the record.
  TextsRun run("abc\0def"s, "@W@\r\nBody\0hidden"s, ""s);
  ASSERT_EQ(run.load(), 1);
  EXPECT_STREQ(run.texts.description.get(), "abc");
  EXPECT_STREQ(run.texts.body, "Body");
  EXPECT_EQ(run.texts.body_size, 4);
  // The byte behind an entry is read and then replaced by the terminator.
  EXPECT_STREQ(run.texts.copyright.get(), "");

  // A NUL inside the word ends the word at "ab", and the body that follows the header is empty.
  TextsRun header("", "@ab\0cd@rest"s, "");
  ASSERT_EQ(header.load(), 1);
  EXPECT_EQ(header.field.accept_word, "ab");
  EXPECT_STREQ(header.texts.body, "");
}

TEST(LoadTextsTest, ATextWhoseBytesDifferFromThosePackedIsAFailedRead) {
  for (int entry : {ENTRY_DESCRIPTION, ENTRY_LICENCE, ENTRY_COPYRIGHT}) {
    SCOPED_TRACE(entry);
    TextsRun run("Description", "@AGREE@\r\nBody", "Copyright");
    std::string bytes = run.layout.bytes;
    const IndexRecord& record = run.layout.records[entry];
    // Flipping one letter's case bit in the entry's last byte changes its checksum. For the
    // licence that byte is in the body, and the check still covers the header.
    bytes[record.offset + record.size - 1] ^= 0x20;  // the last byte: the header counts too
    run.disk.add_file("setup.run", bytes);
    run.terminal.enter();
    EXPECT_EQ(run.load(), 0);
    EXPECT_NE(run.seen().find("'setup.run'"), std::string::npos);
    EXPECT_EQ(run.texts.copyright, nullptr);
  }
}

TEST(LoadTextsTest, FailedReadEndsTheLoadBeforeLaterEntries) {
  TextsRun run("Description", "@AGREE@\r\nBody", "Copyright");
  // Past the licence's first byte, which the description's read takes too.
  run.files.faults.read_error_at = run.layout.records[ENTRY_LICENCE].offset + 1;
  run.terminal.enter();
  EXPECT_EQ(run.load(), 0);
  EXPECT_NE(run.seen().find("'setup.run'"), std::string::npos);
  EXPECT_NE(run.texts.description, nullptr);
  EXPECT_EQ(run.texts.copyright, nullptr);
}

TEST(LoadTextsTest, InputFieldWithoutMemoryIsReported) {
  TextsRun run("Description", "@AGREE@\r\nBody", "Copyright");
  run.terminal.enter();
  // Description and licence: the loaded block and its text each.
  FailingAllocations failing(4);
  int result = run.load();
  failing.end();
  EXPECT_EQ(result, 0);
  EXPECT_NE(run.seen().find("allocate memory"), std::string::npos);
  EXPECT_NE(run.texts.licence, nullptr);
  EXPECT_EQ(run.field.accept_word, "AGREE");
  EXPECT_EQ(run.texts.copyright, nullptr);
}

TEST(LoadTextsTest, EntryTooLargeForOneBlockIsRefused) {
  // A description of MAX_ENTRY_READ bytes leaves no room for the terminator in one block. It is
  // refused with the memory message before any read, so the licence is never loaded.
  TextsRun run(std::string(MAX_ENTRY_READ, 'd'), "Licence", "Copyright");
  run.terminal.enter();
  EXPECT_EQ(run.load(), 0);
  EXPECT_NE(run.seen().find("allocate"), std::string::npos);
  EXPECT_EQ(run.texts.licence, nullptr);
}

}  // namespace
}  // namespace bundlet
