// Whole runs over damaged copies of one small bundle: cut at every offset of
// its archive part, and with each byte of its extension block, index table
// and trailer changed. A run either ends at start with the index message,
// writing nothing, or writes nothing but the exact bytes of files the bundle
// packs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/main_sequence.h"
#include "terminal/page_terminal.h"
#include "testing/bundle_builder.h"
#include "testing/memory_file_layer.h"
#include "text/messages.h"

namespace bundlet {
namespace {

constexpr const char* OWN_PATH = "/opt/SETUP";

std::string patterned(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + seed);
  return bytes;
}

// A bundle without an acceptance word and a one-page licence, so that ENTER
// answers every wait of a whole run.
BundleLayout small_bundle() {
  return BundleBuilder()
      .image(patterned(64, 1))
      .description("Kit")
      .licence("Terms.")
      .copyright("(c)")
      .file("A.TXT", patterned(100, 2), 0x5A21, 0x6000, 0755)
      .file("B.BIN", patterned(300, 3), 0x5A22, 0x6000)
      .layout();
}

struct Outcome {
  bool index_message = false;  // the run ended at start with it
  std::string foreign;         // what was written that the bundle does not pack
};

Outcome run_over(const std::string& bundle, const std::set<std::string>& packed) {
  MemoryFileLayer disk;
  disk.add_file(OWN_PATH, bundle);
  PageTerminal terminal;  // ENTER at every wait
  main_sequence(disk, terminal, OWN_PATH, OWN_PATH);
  Outcome outcome;
  outcome.index_message = !terminal.pages_at_read.empty() &&
                          terminal.pages_at_read[0].text().find("The file index table") !=
                              std::string::npos;
  for (const std::string& name : disk.names()) {
    if (name == OWN_PATH) continue;
    if (outcome.index_message || !packed.count(disk.bytes_of(name))) outcome.foreign += name + " ";
  }
  return outcome;
}

TEST(HostileBundle, ACutBundleEndsAtStartWithTheIndexMessage) {
  BundleLayout layout = small_bundle();
  const std::set<std::string> packed = {patterned(100, 2), patterned(300, 3)};
  Outcome sound = run_over(layout.bytes, packed);
  ASSERT_FALSE(sound.index_message);
  ASSERT_EQ(sound.foreign, "");
  for (size_t end = layout.records[ENTRY_DESCRIPTION].offset; end < layout.bytes.size(); ++end) {
    Outcome outcome = run_over(layout.bytes.substr(0, end), packed);
    EXPECT_TRUE(outcome.index_message) << "cut at " << end;
    EXPECT_EQ(outcome.foreign, "") << "cut at " << end;
  }
}

TEST(HostileBundle, AChangedByteOfTheBlockIndexOrTrailerWritesNothingButPackedBytes) {
  BundleLayout layout = small_bundle();
  const std::set<std::string> packed = {patterned(100, 2), patterned(300, 3)};
  int refused = 0, ran = 0;
  for (size_t at = layout.block_offset; at < layout.bytes.size(); ++at) {
    for (int flip : {0x01, 0x20, 0xFF}) {
      std::string bytes = layout.bytes;
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      Outcome outcome = run_over(bytes, packed);
      EXPECT_EQ(outcome.foreign, "") << "byte " << at << " ^ " << flip;
      ++(outcome.index_message ? refused : ran);
    }
  }
  // Both ways out are taken: a damaged block or table is refused, a changed
  // date or name still delivers the packed bytes.
  EXPECT_GT(refused, 0);
  EXPECT_GT(ran, 0);
}

}  // namespace
}  // namespace bundlet
