/*
 * Tests the extension block's writer, decoder and loader together with the entry checksum they
 * rely on. Blocks come either from encode_block directly or from lay_out_bundle, which places the
 * block between the last entry and the index table, and are then decoded from their own bytes or
 * from everything before the table. Damaged blocks are built by overwriting single footer fields
 * or bytes, and each expected BlockFault names the first check in decode_block that the damage
 * trips. The LoadBlock fixture reads through a FaultFileLayer over an in-memory file, so tests can
 * count reads and inject a failing one.
 */
#include "archive/extension_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "archive/bundle_writer.h"
#include "archive/entry_checksum.h"
#include "testing/fault_file_layer.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

const uint8_t* as_bytes(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

BundleSpec two_file_spec() {
  BundleSpec spec;
  spec.image = std::string(100, '\x90');
  spec.description = "Demo kit";
  spec.licence = "Terms";
  spec.copyright = "(c) 2026";
  spec.accept_word = "AGREE";
  spec.files = {{"RUN.SH", "#!/bin/sh\necho hi\n", 0, 0, 0755},
                {"DATA.BIN", std::string(70000, 'd'), 0, 0, 04644}};
  return spec;
}

// The bytes of the block that `layout` carries.
std::string block_of(const BundleLayout& layout) {
  // The block runs from block_offset up to the table, so the decoder sees exactly the block and
  // nothing more.
  return layout.bytes.substr(layout.block_offset, layout.table_offset - layout.block_offset);
}

TEST(EntryChecksum, IsXxh3WithSeedZeroWholeOrInPieces) {
  EXPECT_EQ(entry_checksum("", 0), 0x2D06800538D394C2ull);
  EXPECT_EQ(entry_checksum("abc", 3), 0x78AF5F94892F3950ull);
  std::string bytes(5000, '\0');
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  // Pieces that cross the library's internal block and stripe sizes.
  for (size_t piece : {1u, 3u, 63u, 64u, 239u, 240u, 241u, 1024u, 4999u}) {
    EntryChecksum checksum;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      checksum.add(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    EXPECT_EQ(checksum.value(), entry_checksum(bytes.data(), bytes.size())) << piece;
  }
  // A fresh EntryChecksum with nothing added must give the checksum of no bytes.
  EXPECT_EQ(EntryChecksum().value(), entry_checksum("", 0));
}

TEST(ExtensionBlock, EncodesRecordsAndFooterByteForByte) {
  // The second mode, 06777 masked by MODE_BITS, leaves 0777 = 0x1FF, stored little-endian as FF
  // 01; 0755 = 0x1ED gives ED 01.
  std::string block = encode_block({{0x0102030405060708ull, 0755}, {0xFFull, 06777}});
  ASSERT_EQ(block.size(), 2u * 12 + 24);
  const std::string records(
      "\x08\x07\x06\x05\x04\x03\x02\x01" "\xED\x01" "\0\0"   // checksum, mode 0755, reserved
      "\xFF\0\0\0\0\0\0\0" "\xFF\x01" "\0\0",                // set-id and sticky bits dropped
      24);
  EXPECT_EQ(block.substr(0, 24), records);
  // Footer: count 2, record size 12, length 48, own checksum, signature.
  EXPECT_EQ(block.substr(24, 8), std::string("\x02\0\x0C\0\x30\0\0\0", 8));
  // The own checksum covers the 24 record bytes plus the 8 footer bytes before the checksum field:
  // 32 bytes.
  uint64_t own = entry_checksum(block.data(), 32);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t>(block[32 + i]), (own >> 8 * i) & 0xFF);
  EXPECT_EQ(block.substr(40), "\x89" "BUNDLET");
}

TEST(ExtensionBlock, TheWriterRecordsEveryEntrysChecksumAndEachFilesMode) {
  BundleLayout layout = lay_out_bundle(two_file_spec());
  ExtensionBlock block;
  std::string bytes = block_of(layout);
  ASSERT_EQ(decode_block(as_bytes(bytes), bytes.size(), 6, block), BLOCK_SOUND);
  ASSERT_TRUE(block.present);
  ASSERT_EQ(block.entry_count, 6);
  for (int i = 0; i < 6; ++i) {
    const IndexRecord& record = layout.records[i];
    EXPECT_EQ(block.entries[i].checksum,
              entry_checksum(layout.bytes.data() + record.offset, record.size)) << i;
    // Entries before FIRST_FILE_ENTRY expect mode 0; entry 4 is RUN.SH (0755) and entry 5 is
    // DATA.BIN, whose set-uid bit is dropped.
    EXPECT_EQ(block.entries[i].mode, i < FIRST_FILE_ENTRY ? 0 : i == 4 ? 0755 : 0644) << i;
  }
  // Decoding from all the bytes before the table finds the same block.
  ExtensionBlock again;
  EXPECT_EQ(decode_block(as_bytes(layout.bytes), layout.table_offset, 6, again), BLOCK_SOUND);
  EXPECT_EQ(again.entries[5].checksum, block.entries[5].checksum);
}

TEST(ExtensionBlock, NoSignatureMeansNoBlock) {
  BundleSpec spec = two_file_spec();
  spec.extension_block = false;
  BundleLayout layout = lay_out_bundle(spec);
  ExtensionBlock block;
  EXPECT_EQ(decode_block(as_bytes(layout.bytes), layout.table_offset, 6, block), BLOCK_SOUND);
  EXPECT_FALSE(block.present);
  // 23 bytes cannot hold the 24-byte footer, so no signature is looked for and the block counts as
  // absent.
  EXPECT_EQ(decode_block(as_bytes(layout.bytes), 23, 6, block), BLOCK_SOUND);
  EXPECT_FALSE(block.present);
}

TEST(ExtensionBlock, RefusesADamagedBlock) {
  const std::string sound = encode_block(std::vector<EntryFacts>(5, {42, 0644}));
  auto with_field = [&](int at, int width, uint64_t value) {
    std::string bytes = sound;
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> 8 * i);
    return bytes;
  };
  // Five 12-byte records put the footer at byte 60; footer + 4 is its length, footer + 2 its
  // record size, footer + 8 its own checksum.
  const int footer = 5 * 12;
  struct Case {
    const char* what;
    std::string bytes;
    int entry_count;
    BlockFault fault;
  } cases[] = {
      {"sound", sound, 5, BLOCK_SOUND},
      {"other entry count than the index", sound, 6, BLOCK_BAD_COUNT},
      {"record byte changed", with_field(3, 1, 0x43), 5, BLOCK_BAD_CHECKSUM},
      {"own checksum changed", with_field(footer + 8, 1, 0), 5, BLOCK_BAD_CHECKSUM},
      {"length one short", with_field(footer + 4, 4, 5 * 12 + 23), 5, BLOCK_BAD_LENGTH},
      {"length past the bytes", with_field(footer + 4, 4, 0xFFFFFFFF), 5, BLOCK_BAD_LENGTH},
      {"record size 11", with_field(footer + 2, 2, 11), 5, BLOCK_BAD_LENGTH},
      {"record size 65", with_field(footer + 2, 2, 65), 5, BLOCK_BAD_LENGTH},
      {"count 56", with_field(footer, 2, 56), 5, BLOCK_BAD_LENGTH},
      {"cut at the front", sound.substr(1), 5, BLOCK_BAD_LENGTH},
  };
  for (const Case& c : cases) {
    ExtensionBlock block;
    EXPECT_EQ(decode_block(as_bytes(c.bytes), c.bytes.size(), c.entry_count, block), c.fault)
        << c.what;
    EXPECT_TRUE(block.present) << c.what;
    // The signature alone sets present, but entry_count is only set after every check passes, so
    // it stays 0 for every fault.
    EXPECT_EQ(block.entry_count, c.fault == BLOCK_SOUND ? 5 : 0) << c.what;
  }
}

// A block for two entries with `named` as its named records, its length
// and own checksum made to agree.
std::string block_with_named(const std::string& named) {
  std::string bytes = named + encode_block({{7, 0}, {8, 0644}});
  size_t footer = bytes.size() - BLOCK_FOOTER_SIZE;
  // Prefixing named bytes grows the block, so the footer's length and own checksum are rewritten
  // to match; otherwise the decoder would report a bad length or checksum instead of judging the
  // names.
  for (int i = 0; i < 4; ++i) bytes[footer + 4 + i] = static_cast<char>(bytes.size() >> 8 * i);
  uint64_t own = entry_checksum(bytes.data(), footer + 8);
  for (int i = 0; i < 8; ++i) bytes[footer + 8 + i] = static_cast<char>(own >> 8 * i);
  return bytes;
}

TEST(ExtensionBlock, NamedRecordsLeadTheBlockAndAreReadBack) {
  std::string block = encode_block({{7, 0}, {8, 0644}}, {"Acme Widgets Inc.", "Acme"});
  // 0x11 is the 17 bytes of the publisher's name and 0x04 the 4 of the product's, with the
  // publisher's record first as encode_block writes it.
  EXPECT_EQ(block, block_with_named(std::string("\x01\x11" "Acme Widgets Inc." "\x02\x04" "Acme")));
  ExtensionBlock read;
  ASSERT_EQ(decode_block(as_bytes(block), block.size(), 2, read), BLOCK_SOUND);
  EXPECT_STREQ(read.publisher, "Acme Widgets Inc.");
  EXPECT_STREQ(read.product, "Acme");
  EXPECT_EQ(read.entries[1].checksum, 8u);
  EXPECT_EQ(read.entries[1].mode, 0644);
  // Without names the block is what it always was.
  EXPECT_EQ(encode_block({{7, 0}, {8, 0644}}, {}), encode_block({{7, 0}, {8, 0644}}));

  const std::string forty(40, 'N');
  struct Case {
    const char* what;
    std::string named;
    BlockFault fault;
    const char* product;
  } cases[] = {
      {"a kind of a later writer is skipped", std::string("\x09\x02xy\x02\x01P", 7), BLOCK_SOUND,
       "P"},
      {"forty bytes", "\x02\x28" + forty, BLOCK_SOUND, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
      {"forty-one bytes", "\x02\x29" + forty + "N", BLOCK_BAD_NAMES, ""},
      {"an empty name", std::string("\x02\x00", 2), BLOCK_BAD_NAMES, ""},
      {"a control byte", std::string("\x02\x03" "a\x1b" "b", 5), BLOCK_BAD_NAMES, ""},
      {"a record running into the entries", std::string("\x02\x05" "ab", 4), BLOCK_BAD_NAMES, ""},
      {"a lone kind byte", std::string("\x02\x01P\x09", 4), BLOCK_BAD_NAMES, ""},
  };
  for (const Case& c : cases) {
    std::string bytes = block_with_named(c.named);
    ExtensionBlock decoded;
    EXPECT_EQ(decode_block(as_bytes(bytes), bytes.size(), 2, decoded), c.fault) << c.what;
    if (c.fault == BLOCK_SOUND) EXPECT_STREQ(decoded.product, c.product) << c.what;
  }
  // More room than named records may take is a damaged length.
  std::string wide = block_with_named(std::string(257, '\x09'));
  EXPECT_EQ(decode_block(as_bytes(wide), wide.size(), 2, read), BLOCK_BAD_LENGTH);
}

TEST(ExtensionBlock, EveryChangedByteIsRefusedOrHidesTheBlock) {
  const std::string sound = encode_block({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0755}});
  for (size_t at = 0; at < sound.size(); ++at) {
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string bytes = sound;
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      ExtensionBlock block;
      BlockFault fault = decode_block(as_bytes(bytes), bytes.size(), 5, block);
      // Only a changed signature byte hides the block. Any other byte lies under the own checksum
      // or is the checksum field itself, and is refused.
      bool signature = at >= sound.size() - BLOCK_SIGNATURE_SIZE;
      EXPECT_EQ(block.present, !signature) << at;
      if (!signature) {
        EXPECT_NE(fault, BLOCK_SOUND) << at << " " << flip;
      }
    }
  }
}

class LoadBlock : public ::testing::Test {
 protected:
  BlockFault load(const std::string& bytes, uint64_t table_offset, int entry_count) {
    files.add_file("BUNDLE", bytes);
    // Reads go through faults, which counts them and can fail one on request.
    FileHandle handle = faults.open_file("BUNDLE", 0);
    BlockFault fault = load_block(faults, handle, table_offset, entry_count, block);
    faults.close_file(handle);
    return fault;
  }
  MemoryFileLayer files;
  FaultFileLayer faults{files};
  ExtensionBlock block;
};

TEST_F(LoadBlock, ReadsTheBlockBeforeTheTable) {
  BundleLayout layout = lay_out_bundle(two_file_spec());
  ASSERT_EQ(load(layout.bytes, layout.table_offset, 6), BLOCK_SOUND);
  EXPECT_TRUE(block.present);
  EXPECT_EQ(block.entries[4].mode, 0755);
  EXPECT_EQ(block.entries[5].checksum, entry_checksum(std::string(70000, 'd').data(), 70000));
  // The footer is read first and gives the length; the second read fetches the whole block in one
  // piece.
  EXPECT_EQ(faults.counts.reads, 2);  // the footer, then the whole block
}

TEST_F(LoadBlock, FindsNothingWhereThereIsNoBlock) {
  BundleSpec spec = two_file_spec();
  spec.extension_block = false;
  BundleLayout layout = lay_out_bundle(spec);
  EXPECT_EQ(load(layout.bytes, layout.table_offset, 6), BLOCK_SOUND);
  EXPECT_FALSE(block.present);
  // A table offset of 23 leaves no room for a footer, so load_block returns before reading.
  EXPECT_EQ(load(layout.bytes, 23, 6), BLOCK_SOUND);  // no room for a footer
  EXPECT_FALSE(block.present);
  // A read past the end returns fewer than 24 bytes, which load_block takes as no block.
  EXPECT_EQ(load(layout.bytes, layout.bytes.size() + 100, 6), BLOCK_SOUND);  // past the end
  EXPECT_FALSE(block.present);
}

TEST_F(LoadBlock, TellsDamageAndFailedReads) {
  BundleLayout layout = lay_out_bundle(two_file_spec());
  std::string bytes = layout.bytes;
  // The footer starts 24 bytes before the table, so this is the top byte of its u32 length. That
  // length exceeds MAX_BLOCK_SIZE, so only the footer is decoded, giving one read and
  // BLOCK_BAD_LENGTH.
  bytes[layout.table_offset - 17] = '\x7F';  // length far beyond any block
  EXPECT_EQ(load(bytes, layout.table_offset, 6), BLOCK_BAD_LENGTH);
  EXPECT_EQ(faults.counts.reads, 1);
  EXPECT_EQ(load(layout.bytes, layout.table_offset, 5), BLOCK_BAD_COUNT);
  // The read count carries over from earlier loads, so this aims the injected error at the next
  // load's second read, the whole-block read.
  faults.faults.read_error_on_call = faults.counts.reads + 2;
  EXPECT_EQ(load(layout.bytes, layout.table_offset, 6), BLOCK_UNREADABLE);
}

}  // namespace
}  // namespace bundlet
