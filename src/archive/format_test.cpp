/*
 * Tests the header split against a table of texts and reader lengths, the trimming of record names
 * together with base_name, and the packing and unpacking of DOS dates and times.
 */
#include "archive/format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_time.h"

namespace bundlet {
namespace {

TEST(LicenceHeader, IsCutTheSameWhereverItIsRead) {
  const std::string w45(45, 'w');
  struct Case {
    const char* what;
    std::string text;
    size_t length;  // bytes the reader has
    bool present;
    std::string word;
    size_t size;
  } cases[] = {
      {"no header", "Plain", 5, false, "", 0},
      {"closed word", "@AGREE@\r\nBody", 13, true, "AGREE", 9},
      {"a NUL ends the text", std::string("@AG\0EE@\r\n", 9), 9, true, "AG", 3},
      {"the reader's bytes end it", "@AGREE@\r\nBody", 4, true, "AGR", 4},
      {"46th byte ends the word", "@" + w45 + "x@\r\nB", 51, true, w45, 50},
      {"fillers up to the end", "@W@@\r\n", 6, true, "W", 6},
  };
  // For "@AG\0EE@\r\n" the scan stops on the NUL at 3, so the word is "AG" and the size ends there
  // too, with nothing behind the NUL read.
  for (const Case& c : cases) {
    LicenceHeader header = split_licence_header(c.text.data(), c.length);
    EXPECT_EQ(header.present, c.present) << c.what;
    EXPECT_EQ(header.accept_word, c.word) << c.what;
    EXPECT_EQ(header.size, c.size) << c.what;
  }
}

TEST(RecordNames, AreTrimmedOfTrailingBlanksOnly) {
  char name[13] = " A B        ";
  EXPECT_EQ(trimmed_name(name), " A B");
  trim_name(name);
  EXPECT_STREQ(name, " A B");
  EXPECT_STREQ(base_name("/opt/x/SETUP.RUN"), "SETUP.RUN");
  EXPECT_STREQ(base_name("SETUP"), "SETUP");
  EXPECT_STREQ(base_name("dir/"), "");
}

TEST(DosTime, PacksAndUnpacksTheStoredFields) {
  uint16_t date = 0, time = 0;
  ASSERT_TRUE(pack_dos_time({2023, 6, 15, 14, 30, 21}, date, time));
  EXPECT_EQ(date, ((2023 - 1980) << 9) | (6 << 5) | 15);
  // 21 seconds are stored in two-second units as 10, so they come back as 20.
  EXPECT_EQ(time, (14 << 11) | (30 << 5) | 10);
  DosMoment back = unpack_dos_time(date, time);
  EXPECT_EQ(back.year, 2023);
  EXPECT_EQ(back.month, 6);
  EXPECT_EQ(back.day, 15);
  EXPECT_EQ(back.hour, 14);
  EXPECT_EQ(back.minute, 30);
  EXPECT_EQ(back.second, 20);
  // 1979 falls before the field's first year and 2108 would need an eighth year bit; after these
  // refusals the test expects date and time both zero.
  EXPECT_FALSE(pack_dos_time({1979, 12, 31}, date, time));
  EXPECT_FALSE(pack_dos_time({2108, 1, 1}, date, time));
  EXPECT_EQ(date, 0);
  EXPECT_EQ(time, 0);
}

}  // namespace
}  // namespace bundlet
