#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <set>

#include "terminal/terminal_description.h"

namespace bundlet {
namespace {

struct Step {
  Decoded decoded;
  KeyEvent event;
  size_t used;
};

Step decode(const KeyDecoder& decoder, const std::string& bytes, bool no_more_coming = false) {
  Step step{};
  step.decoded = decoder.decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                no_more_coming, step.event, step.used);
  return step;
}

// Every key in `bytes`, in order, as "scan/character" pairs; "-" for
// bytes swallowed.
std::string keys_in(const KeyDecoder& decoder, std::string bytes) {
  std::string keys;
  while (!bytes.empty()) {
    Step step = decode(decoder, bytes, true);
    if (step.used == 0) return keys + "(stuck)";
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X ", step.event.scan, step.event.character);
    keys += step.decoded == Decoded::KEY ? text : "- ";
    bytes.erase(0, step.used);
  }
  return keys;
}

struct KeyCase {
  const char* bytes;
  uint8_t scan;
  uint8_t character;
};

TEST(KeyDecoder, EveryFormOfTheRunsKeysGetsItsPcCodes) {
  const KeyCase cases[] = {
      // F3: xterm, screen and tmux; rxvt and many emulators with TERM=xterm;
      // the Linux console.
      {"\x1bOR", 0x3D, 0}, {"\x1b[13~", 0x3D, 0}, {"\x1b[[C", 0x3D, 0},
      {"\x1b[5~", 0x49, 0}, {"\x1b[6~", 0x51, 0},
      {"\x1bOM", 0x1C, 0x0D},  // the keypad's ENTER
      {"\x1b[D", 0x4B, 0}, {"\x1bOD", 0x4B, 0}, {"\x1b[C", 0x4D, 0}, {"\x1bOC", 0x4D, 0},
      {"\x1b[3~", 0x53, 0},
      // Other keys: extended keys that mean nothing to the run.
      {"\x1bOP", 0x3B, 0}, {"\x1b[11~", 0x3B, 0}, {"\x1b[[A", 0x3B, 0}, {"\x1b[[E", 0x3F, 0},
      {"\x1b[15~", 0x3F, 0}, {"\x1b[24~", 0x86, 0}, {"\x1b[1~", 0x47, 0}, {"\x1b[H", 0x47, 0},
      {"\x1b[4~", 0x4F, 0}, {"\x1bOF", 0x4F, 0}, {"\x1b[2~", 0x52, 0}, {"\x1b[A", 0x48, 0},
      {"\x1bOB", 0x50, 0}, {"\x1b[G", 0x4C, 0}, {"\x1b[Z", 0x0F, 0},
      // Modifier parameters: Shift leaves the grey keys as they are and
      // makes Shift-F3; Ctrl and Alt make keys of their own, as on the PC.
      {"\x1b[6;2~", 0x51, 0}, {"\x1b[6;5~", 0x76, 0}, {"\x1b[6;3~", 0xA1, 0},
      {"\x1b[5;5~", 0x84, 0}, {"\x1b[1;2R", 0x56, 0}, {"\x1b[13;5~", 0x60, 0},
      {"\x1b[1;3R", 0x6A, 0}, {"\x1bO5R", 0x60, 0}, {"\x1b[1;5D", 0x73, 0},
      {"\x1b[1;2C", 0x4D, 0}, {"\x1b[3;9~", 0xA3, 0}, {"\x1b[1;6D", 0x73, 0},
      {"\x1bO2M", 0x1C, 0x0D},
      // rxvt's modified keys.
      {"\x1b[6^", 0x76, 0}, {"\x1b[6$", 0x51, 0}, {"\x1b[6@", 0x76, 0},
      // The keypad in application mode types its characters.
      {"\x1bOp", 0, '0'}, {"\x1bOy", 0, '9'}, {"\x1bOk", 0, '+'}, {"\x1bOX", 0, '='},
      // Characters.
      {"\r", 0x1C, 0x0D}, {"\n", 0x1C, 0x0D}, {"\x7f", 0x0E, 0x08}, {"\b", 0x0E, 0x08},
      {"\t", 0x0F, 0x09}, {"a", 0, 'a'}, {"Z", 0, 'Z'},
      {"\xc3\xa9", 0, 0x82}, {"\xe2\x96\x91", 0, 0xB0}, {"\xe2\x98\xba", 0, 0x01},
      // The 8-bit CSI and SS3.
      {"\x9b" "6~", 0x51, 0}, {"\x9b" "1;2R", 0x56, 0}, {"\x8fR", 0x3D, 0},
  };
  KeyDecoder decoder(true);
  for (const KeyCase& c : cases) {
    std::string bytes = c.bytes;
    SCOPED_TRACE(testing::PrintToString(bytes));
    Step step = decode(decoder, bytes);
    ASSERT_EQ(step.decoded, Decoded::KEY);
    EXPECT_EQ(step.used, bytes.size());
    EXPECT_EQ(step.event.scan, c.scan);
    EXPECT_EQ(step.event.character, c.character);
  }
}

TEST(KeyDecoder, OtherSpecialKeysAreExtendedKeysWithoutMeaning) {
  const std::set<int> meaningful = {0x3D, 0x49, 0x4B, 0x4D, 0x51, 0x53};
  for (SpecialKey key : {SpecialKey::UP, SpecialKey::DOWN, SpecialKey::HOME, SpecialKey::END,
                         SpecialKey::INSERT, SpecialKey::F1, SpecialKey::F12, SpecialKey::BACK_TAB,
                         SpecialKey::CENTRE}) {
    for (int modifiers : {0, int{MOD_SHIFT}, int{MOD_CTRL}, int{MOD_ALT}}) {
      KeyEvent event = pc_key(key, modifiers);
      EXPECT_EQ(event.character, 0x00);
      EXPECT_EQ(meaningful.count(event.scan), 0u) << static_cast<int>(key) << " " << modifiers;
    }
  }
}

TEST(KeyDecoder, SequencesOfNoKeyAreSwallowedWhole) {
  KeyDecoder decoder(true);
  const char* unknown[] = {
      "\x1b[99~",     "\x1b[200~", "\x1b[?1;2c", "\x1b[>0;276;0c", "\x1b[1;2;3;4;5x",
      "\x1b[I",       "\x1b[O",    "\x1bOz",     "\x1b[[Z",        "\x1b[1 q",
      "\x1b[38:2:1m", "\x1b[97u",
      // Mouse reports, the oldest with three bytes of any value.
      "\x1b[M !!", "\x1b[M\x1b[6", "\x1b[<0;12;5M", "\x1b[32;12;5M", "\x9b" "200~",
      // Replies: colours (OSC), a status string (DCS), ended by BEL or ST.
      "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1b]10;rgb:ffff/ffff/ffff\x07", "\x1bP1$r0m\x1b\\",
      "\x9d" "11;?\x9c", "\x1b_Gi=1;OK\x1b\\",
      // Control characters other than the run's keys.
      "\x01", "\x13", "\x11", "\x1f",
  };
  for (std::string bytes : unknown) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    Step step = decode(decoder, bytes);
    EXPECT_EQ(step.decoded, Decoded::NOTHING);
    EXPECT_EQ(step.used, bytes.size());
    // And the key after it is read as itself.
    EXPECT_EQ(keys_in(decoder, bytes + "x\x1b[6~"), "- 00/78 51/00 ");
  }
}

TEST(KeyDecoder, ALoneEscapeIsEscapeOnceTheDelayHasPassed) {
  KeyDecoder decoder(true);
  EXPECT_EQ(decode(decoder, "\x1b").decoded, Decoded::NEED_MORE);
  Step late = decode(decoder, "\x1b", true);
  EXPECT_EQ(late.decoded, Decoded::KEY);
  EXPECT_EQ(late.event.scan, 0x01);
  EXPECT_EQ(late.event.character, 0x1B);
  // ESC before anything that starts no sequence is ESC, then that key.
  EXPECT_EQ(keys_in(decoder, "\x1bx"), "01/1B 00/78 ");
  EXPECT_EQ(keys_in(decoder, "\x1b\x1b[6~"), "01/1B 51/00 ");
  EXPECT_EQ(keys_in(decoder, "\x1b\r"), "01/1B 1C/0D ");
}

TEST(KeyDecoder, ASequenceCutShortIsWaitedForThenSwallowed) {
  KeyDecoder decoder(true);
  for (std::string part : {"\x1b[", "\x1b[1", "\x1b[13", "\x1b[1;5", "\x1bO", "\x1bO5", "\x1b[[",
                           "\xc3", "\xe2\x96", "\x9b", "\x1b[M!", "\x1b]11;rgb:00", "\x1b]11;\x1b"}) {
    SCOPED_TRACE(testing::PrintToString(part));
    EXPECT_EQ(decode(decoder, part).decoded, Decoded::NEED_MORE);
    Step late = decode(decoder, part, true);
    EXPECT_EQ(late.decoded, Decoded::NOTHING);
    EXPECT_EQ(late.used, part.size());
  }
}

// A reply that never ended leaves the keys typed after it.
TEST(KeyDecoder, AStringEndsAtAnEscapeOfAnotherSequence) {
  KeyDecoder decoder(true);
  EXPECT_EQ(keys_in(decoder, "\x1b]11;rgb\x1b[6~a"), "- 51/00 00/61 ");
  // Past 1024 bytes a string is noise: that much goes at once.
  std::string noise = "\x1b]" + std::string(3000, 'a');
  EXPECT_EQ(decode(decoder, noise).used, 1024u);
}

TEST(KeyDecoder, CharactersCodePage437LacksAndBrokenUtf8AreIgnored) {
  KeyDecoder decoder(true);
  EXPECT_EQ(keys_in(decoder, "\xe2\x82\xac"), "- ");        // euro sign
  EXPECT_EQ(keys_in(decoder, "\xe4\xb8\xad"), "- ");        // a CJK character
  EXPECT_EQ(keys_in(decoder, "\xf0\x9f\x98\x80"), "- ");    // an emoji
  EXPECT_EQ(keys_in(decoder, "\xff" "a"), "- 00/61 ");
  EXPECT_EQ(keys_in(decoder, "\xc3" "a"), "- 00/61 ");      // a lead byte without its rest
  EXPECT_EQ(keys_in(decoder, "\xed\xa0\x80"), "- ");        // a surrogate
  // Outside UTF-8 bytes above 7Fh mean nothing.
  KeyDecoder plain(false);
  EXPECT_EQ(keys_in(plain, "\xc3\xa9" "a"), "- - 00/61 ");
}

TEST(KeyDecoder, SequencesTheDescriptionListsComeFirst) {
  KeyDecoder decoder(true);
  decoder.learn("\x1b[25~", SpecialKey::F3);
  decoder.learn("\x1bOw", SpecialKey::PG_DN);
  decoder.learn("\x7f", SpecialKey::DEL);  // one byte: read as a character
  EXPECT_EQ(keys_in(decoder, "\x1b[25~\x1bOw\x1bOx\x7f"), "3D/00 51/00 00/38 0E/08 ");
  EXPECT_EQ(decode(decoder, "\x1b[25").decoded, Decoded::NEED_MORE);
}

// The keys of the run as the entries this system installs list them.
TEST(KeyDecoder, TheSystemsEntriesDecodeToTheRunsKeys) {
  int read = 0;
  for (const char* term : {"xterm-256color", "xterm", "screen", "screen-256color", "tmux-256color", "linux",
                           "vt100", "rxvt-unicode-256color"}) {
    TerminalDescription d;
    if (!find_terminfo(term, nullptr, nullptr, nullptr, d)) continue;
    ++read;
    SCOPED_TRACE(term);
    KeyDecoder decoder(true);
    decoder.learn(d);
    const std::pair<int, const char*> keys[] = {
        {CAP_KEY_F3, "3D/00 "},    {CAP_KEY_NPAGE, "51/00 "}, {CAP_KEY_PPAGE, "49/00 "},
        {CAP_KEY_LEFT, "4B/00 "},  {CAP_KEY_RIGHT, "4D/00 "}, {CAP_KEY_DC, "53/00 "},
        {CAP_KEY_ENTER, "1C/0D "}, {CAP_KEY_BACKSPACE, "0E/08 "},
    };
    for (const auto& [capability, expected] : keys) {
      if (const char* sequence = d.get(capability)) {
        EXPECT_EQ(keys_in(decoder, sequence), expected) << testing::PrintToString(std::string(sequence));
      }
    }
  }
  if (read == 0) GTEST_SKIP() << "no terminfo entries here";
}

}  // namespace
}  // namespace bundlet
