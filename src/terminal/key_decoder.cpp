#include "terminal/key_decoder.h"

#include <algorithm>
#include <cstring>

#include "terminal/terminal_description.h"
#include "text/cp437.h"

namespace bundlet {
namespace {

constexpr uint8_t ESC = 0x1B;
// The 8-bit introducers and string end.
constexpr uint8_t C1_SS3 = 0x8F, C1_DCS = 0x90, C1_SOS = 0x98, C1_CSI = 0x9B, C1_ST = 0x9C,
                  C1_OSC = 0x9D, C1_PM = 0x9E, C1_APC = 0x9F;
constexpr size_t LONGEST_SEQUENCE = 32;  // longer is noise: swallowed
constexpr size_t LONGEST_STRING = 1024;  // a reply string; of a longer one only this much goes

// Scan codes plain, with Shift, with Ctrl, with Alt.
struct PcCodes {
  uint8_t plain, shift, ctrl, alt;
};

PcCodes codes_of(SpecialKey key) {
  int k = static_cast<int>(key);
  if (key <= SpecialKey::F10) {
    auto n = static_cast<uint8_t>(k);
    return {static_cast<uint8_t>(0x3B + n), static_cast<uint8_t>(0x54 + n),
            static_cast<uint8_t>(0x5E + n), static_cast<uint8_t>(0x68 + n)};
  }
  switch (key) {
    case SpecialKey::F11: return {0x85, 0x87, 0x89, 0x8B};
    case SpecialKey::F12: return {0x86, 0x88, 0x8A, 0x8C};
    case SpecialKey::HOME: return {0x47, 0x47, 0x77, 0x97};
    case SpecialKey::UP: return {0x48, 0x48, 0x8D, 0x98};
    case SpecialKey::PG_UP: return {0x49, 0x49, 0x84, 0x99};
    case SpecialKey::LEFT: return {0x4B, 0x4B, 0x73, 0x9B};
    case SpecialKey::CENTRE: return {0x4C, 0x4C, 0x8F, 0x4C};
    case SpecialKey::RIGHT: return {0x4D, 0x4D, 0x74, 0x9D};
    case SpecialKey::END: return {0x4F, 0x4F, 0x75, 0x9F};
    case SpecialKey::DOWN: return {0x50, 0x50, 0x91, 0xA0};
    case SpecialKey::PG_DN: return {0x51, 0x51, 0x76, 0xA1};
    case SpecialKey::INSERT: return {0x52, 0x52, 0x92, 0xA2};
    case SpecialKey::DEL: return {0x53, 0x53, 0x93, 0xA3};
    case SpecialKey::BACK_TAB: return {0x0F, 0x0F, 0x94, 0xA5};
    default: return {0, 0, 0, 0};
  }
}

// The key of ESC [ n ~.
struct NumberedKey {
  int number;
  SpecialKey key;
};
constexpr NumberedKey TILDE_KEYS[] = {
    {1, SpecialKey::HOME},  {7, SpecialKey::HOME},  {2, SpecialKey::INSERT}, {3, SpecialKey::DEL},
    {4, SpecialKey::END},   {8, SpecialKey::END},   {5, SpecialKey::PG_UP},  {6, SpecialKey::PG_DN},
    {11, SpecialKey::F1},   {12, SpecialKey::F2},   {13, SpecialKey::F3},    {14, SpecialKey::F4},
    {15, SpecialKey::F5},   {17, SpecialKey::F6},   {18, SpecialKey::F7},    {19, SpecialKey::F8},
    {20, SpecialKey::F9},   {21, SpecialKey::F10},  {23, SpecialKey::F11},   {24, SpecialKey::F12},
};

// The final bytes of the numbered keys: xterm's '~', and rxvt's, which
// carry the modifiers themselves.
struct NumberedFinal {
  uint8_t final_byte;
  int modifiers;
};
constexpr NumberedFinal NUMBERED_FINALS[] = {
    {'~', 0}, {'^', MOD_CTRL}, {'$', MOD_SHIFT}, {'@', MOD_CTRL | MOD_SHIFT},
};

// The key of a final letter: ESC [ A, ESC O A, ESC [ 1 ; 5 A, ...
struct LetterKey {
  uint8_t letter;
  SpecialKey key;
};
constexpr LetterKey LETTER_KEYS[] = {
    {'A', SpecialKey::UP},     {'B', SpecialKey::DOWN}, {'C', SpecialKey::RIGHT}, {'D', SpecialKey::LEFT},
    {'H', SpecialKey::HOME},   {'F', SpecialKey::END},  {'E', SpecialKey::CENTRE}, {'G', SpecialKey::CENTRE},
    {'P', SpecialKey::F1},     {'Q', SpecialKey::F2},   {'R', SpecialKey::F3},    {'S', SpecialKey::F4},
    {'Z', SpecialKey::BACK_TAB},
};

template <typename Entry, size_t N, typename Value>
const Entry* find_entry(const Entry (&table)[N], Value Entry::*field, Value value) {
  for (const Entry& entry : table) {
    if (entry.*field == value) return &entry;
  }
  return nullptr;
}

// The numbers of a parameter string "1;5" (sub-parameters after ':' are
// left out); -1 for an empty one.
std::vector<int> numbers_of(const uint8_t* from, const uint8_t* to) {
  std::vector<int> numbers(1, -1);
  bool in_sub = false;
  for (const uint8_t* p = from; p < to; ++p) {
    if (*p == ';') {
      numbers.push_back(-1);
      in_sub = false;
    } else if (*p == ':') {
      in_sub = true;
    } else if (*p >= '0' && *p <= '9' && !in_sub) {
      int& n = numbers.back();
      if (n < 0) n = 0;
      if (n < 100000) n = n * 10 + (*p - '0');
    }
  }
  return numbers;
}

// Modifier bits from the terminals' parameter (1 + bits); Meta counts as Alt.
int modifiers_of(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  return (bits & (MOD_SHIFT | MOD_ALT | MOD_CTRL)) | ((bits & 8) ? MOD_ALT : 0);
}

void set(KeyEvent& event, uint8_t scan, uint8_t character) {
  event.scan = scan;
  event.character = character;
}

// What an unfinished sequence or character is: worth waiting for, or, once
// nothing more comes, swallowed.
Decoded unfinished(size_t size, bool no_more_coming, size_t& used) {
  if (!no_more_coming) {
    used = 0;
    return Decoded::NEED_MORE;
  }
  used = size;
  return Decoded::NOTHING;
}

Decoded special(SpecialKey key, int modifiers, KeyEvent& event) {
  event = pc_key(key, modifiers);
  return Decoded::KEY;
}

}  // namespace

KeyEvent pc_key(SpecialKey key, int modifiers) {
  KeyEvent event;
  if (key == SpecialKey::KEYPAD_ENTER) {
    set(event, 0x1C, CHAR_ENTER);
    return event;
  }
  PcCodes codes = codes_of(key);
  uint8_t scan = (modifiers & MOD_ALT)    ? codes.alt
                 : (modifiers & MOD_CTRL)  ? codes.ctrl
                 : (modifiers & MOD_SHIFT) ? codes.shift
                                           : codes.plain;
  set(event, scan, 0x00);
  return event;
}

void KeyDecoder::learn(const std::string& sequence, SpecialKey key) {
  // Only escape sequences: single bytes (BACKSPACE as 08h or 7Fh, ...) are
  // read as characters.
  if (sequence.size() < 2 || static_cast<uint8_t>(sequence[0]) != ESC) return;
  known_.emplace_back(sequence, key);
}

void KeyDecoder::learn(const TerminalDescription& description) {
  const std::pair<int, SpecialKey> keys[] = {
      {CAP_KEY_F1, SpecialKey::F1},       {CAP_KEY_F2, SpecialKey::F2},
      {CAP_KEY_F3, SpecialKey::F3},       {CAP_KEY_F4, SpecialKey::F4},
      {CAP_KEY_F5, SpecialKey::F5},       {CAP_KEY_F6, SpecialKey::F6},
      {CAP_KEY_F7, SpecialKey::F7},       {CAP_KEY_F8, SpecialKey::F8},
      {CAP_KEY_F9, SpecialKey::F9},       {CAP_KEY_F10, SpecialKey::F10},
      {CAP_KEY_F11, SpecialKey::F11},     {CAP_KEY_F12, SpecialKey::F12},
      {CAP_KEY_HOME, SpecialKey::HOME},   {CAP_KEY_UP, SpecialKey::UP},
      {CAP_KEY_PPAGE, SpecialKey::PG_UP}, {CAP_KEY_LEFT, SpecialKey::LEFT},
      {CAP_KEY_RIGHT, SpecialKey::RIGHT}, {CAP_KEY_END, SpecialKey::END},
      {CAP_KEY_DOWN, SpecialKey::DOWN},   {CAP_KEY_NPAGE, SpecialKey::PG_DN},
      {CAP_KEY_IC, SpecialKey::INSERT},   {CAP_KEY_DC, SpecialKey::DEL},
      {CAP_KEY_ENTER, SpecialKey::KEYPAD_ENTER},
  };
  for (const auto& [capability, key] : keys) {
    if (const char* sequence = description.get(capability)) learn(sequence, key);
  }
}

Decoded KeyDecoder::decode(const uint8_t* bytes, size_t size, bool no_more_coming, KeyEvent& event,
                           size_t& used) const {
  used = 0;
  if (size == 0) return Decoded::NEED_MORE;
  Input input{bytes, size, no_more_coming};
  switch (bytes[0]) {
    case ESC: return decode_escape(input, event, used);
    // The 8-bit forms of the introducers: no lead byte of UTF-8, and no
    // character outside it.
    case C1_CSI: return decode_csi(input, 1, event, used);
    case C1_SS3: return decode_ss3(input, 1, event, used);
    case C1_DCS: case C1_SOS: case C1_OSC: case C1_PM: case C1_APC: return skip_string(input, 1, used);
    default: return decode_character(input, event, used);
  }
}

Decoded KeyDecoder::decode_escape(const Input& in, KeyEvent& event, size_t& used) const {
  if (in.size == 1) {
    if (!in.no_more_coming) return Decoded::NEED_MORE;
    used = 1;
    set(event, 0x01, CHAR_ESCAPE);
    return Decoded::KEY;
  }
  Decoded known = decode_known(in, event, used);
  if (known != Decoded::NOTHING) return known;
  switch (in.bytes[1]) {
    case '[': return decode_csi(in, 2, event, used);
    case 'O': return decode_ss3(in, 2, event, used);
    // Strings a terminal sends in reply (OSC colours, DCS status, ...).
    case 'P': case 'X': case ']': case '^': case '_': return skip_string(in, 2, used);
    default:
      // ESC before anything else is the ESC key; what follows is a key of
      // its own.
      used = 1;
      set(event, 0x01, CHAR_ESCAPE);
      return Decoded::KEY;
  }
}

// The sequences the terminal's description lists come first. NOTHING when
// none is or may become one.
Decoded KeyDecoder::decode_known(const Input& in, KeyEvent& event, size_t& used) const {
  bool longer_known = false;
  for (const auto& [sequence, key] : known_) {
    if (in.size >= sequence.size() && std::memcmp(in.bytes, sequence.data(), sequence.size()) == 0) {
      used = sequence.size();
      return special(key, 0, event);
    }
    if (in.size < sequence.size() && std::memcmp(in.bytes, sequence.data(), in.size) == 0) longer_known = true;
  }
  return longer_known && !in.no_more_coming ? Decoded::NEED_MORE : Decoded::NOTHING;
}

// CSI: parameters, intermediates and a final byte, from `at` on (just after
// ESC [ or the 8-bit CSI).
Decoded KeyDecoder::decode_csi(const Input& in, size_t at, KeyEvent& event, size_t& used) const {
  const uint8_t* bytes = in.bytes;
  if (in.size == at) return unfinished(in.size, in.no_more_coming, used);
  if (at == 2 && bytes[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A .. E.
    if (in.size == 3) return unfinished(in.size, in.no_more_coming, used);
    used = 4;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return special(static_cast<SpecialKey>(bytes[3] - 'A'), 0, event);
    return Decoded::NOTHING;
  }
  if (bytes[at] == 'M') {
    // A mouse report of the oldest form: three bytes of any value follow.
    if (in.size < at + 4) return unfinished(in.size, in.no_more_coming, used);
    used = at + 4;
    return Decoded::NOTHING;
  }
  size_t i = at;
  while (i < in.size && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  size_t parameters_end = i;
  // rxvt ends Shift-modified keys with '$', which is otherwise an
  // intermediate byte.
  while (i < in.size && bytes[i] >= 0x20 && bytes[i] <= 0x2F && bytes[i] != '$') ++i;
  if (i >= LONGEST_SEQUENCE) {
    used = i;
    return Decoded::NOTHING;
  }
  if (i == in.size) return unfinished(in.size, in.no_more_coming, used);
  uint8_t final_byte = bytes[i];
  if (final_byte < 0x40 && final_byte != '$') {
    // Not a sequence after all (a control character inside): the part read
    // so far goes.
    used = i;
    return Decoded::NOTHING;
  }
  used = i + 1;
  bool private_parameters = parameters_end > at && bytes[at] >= '<' && bytes[at] <= '?';
  if (private_parameters || i != parameters_end) return Decoded::NOTHING;
  std::vector<int> numbers = numbers_of(bytes + at, bytes + parameters_end);
  int modifiers = numbers.size() > 1 ? modifiers_of(numbers[1]) : 0;
  if (const NumberedFinal* numbered = find_entry(NUMBERED_FINALS, &NumberedFinal::final_byte, final_byte)) {
    const NumberedKey* key = find_entry(TILDE_KEYS, &NumberedKey::number, numbers[0]);
    if (key == nullptr) return Decoded::NOTHING;
    return special(key->key, modifiers | numbered->modifiers, event);
  }
  const LetterKey* key = find_entry(LETTER_KEYS, &LetterKey::letter, final_byte);
  if (key == nullptr) return Decoded::NOTHING;
  return special(key->key, modifiers, event);
}

// SS3: ESC O x, from older terminals with a modifier digit (ESC O 5 P).
Decoded KeyDecoder::decode_ss3(const Input& in, size_t at, KeyEvent& event, size_t& used) const {
  const uint8_t* bytes = in.bytes;
  size_t i = at;
  while (i < in.size && i < LONGEST_SEQUENCE && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i >= LONGEST_SEQUENCE) {
    used = i;
    return Decoded::NOTHING;
  }
  if (i == in.size) return unfinished(in.size, in.no_more_coming, used);
  uint8_t final_byte = bytes[i];
  if (final_byte < 0x40) {
    used = i;
    return Decoded::NOTHING;
  }
  used = i + 1;
  int modifiers = modifiers_of(numbers_of(bytes + at, bytes + i).back());
  if (final_byte == 'M') return special(SpecialKey::KEYPAD_ENTER, modifiers, event);
  // The keypad in application mode types its characters.
  static const char KEYPAD_LETTERS[] = "jklmnopqrstuvwxyX";
  static const char KEYPAD_CHARACTERS[] = "*+,-./0123456789=";
  if (const char* letter = std::strchr(KEYPAD_LETTERS, final_byte)) {
    set(event, 0, static_cast<uint8_t>(KEYPAD_CHARACTERS[letter - KEYPAD_LETTERS]));
    return Decoded::KEY;
  }
  const LetterKey* key = find_entry(LETTER_KEYS, &LetterKey::letter, final_byte);
  if (key == nullptr) return Decoded::NOTHING;
  return special(key->key, modifiers, event);
}

// A string up to its end (BEL, or ST as ESC \ or, after an 8-bit
// introducer, 9Ch), swallowed whole. An ESC of anything else ends it
// unfinished: a key typed after a reply that never ended is still read.
Decoded KeyDecoder::skip_string(const Input& in, size_t at, size_t& used) const {
  size_t end = std::min(in.size, LONGEST_STRING);
  for (size_t i = at; i < end; ++i) {
    uint8_t byte = in.bytes[i];
    if (byte == 0x07 || (byte == C1_ST && at == 1)) {
      used = i + 1;
      return Decoded::NOTHING;
    }
    if (byte != ESC) continue;
    if (i + 1 == in.size) break;
    used = in.bytes[i + 1] == '\\' ? i + 2 : i;
    return Decoded::NOTHING;
  }
  if (in.size >= LONGEST_STRING) {
    used = LONGEST_STRING;
    return Decoded::NOTHING;
  }
  return unfinished(in.size, in.no_more_coming, used);
}

Decoded KeyDecoder::decode_character(const Input& in, KeyEvent& event, size_t& used) const {
  const uint8_t* bytes = in.bytes;
  size_t size = in.size;
  bool no_more_coming = in.no_more_coming;
  uint8_t byte = bytes[0];
  if (byte < 0x80) {
    used = 1;
    switch (byte) {
      case 10: case 13: set(event, 0x1C, CHAR_ENTER); break;
      case 8: case 127: set(event, 0x0E, CHAR_BACKSPACE); break;
      case 9: set(event, 0x0F, 0x09); break;
      default:
        // Other control characters (Ctrl-S, Ctrl-Q, ...) are no keys of the
        // run and type nothing: its glyphs come as UTF-8 characters.
        if (byte < 0x20) return Decoded::NOTHING;
        set(event, 0, byte);
        break;
    }
    return Decoded::KEY;
  }
  used = 1;
  if (!utf8_) return Decoded::NOTHING;
  size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                  : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
  if (length == 0) return Decoded::NOTHING;
  for (size_t i = 1; i < length && i < size; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return Decoded::NOTHING;
  }
  if (size < length) return unfinished(size, no_more_coming, used);
  char32_t code_point = 0;
  int decoded_length = 0;
  used = length;
  if (!decode_utf8(std::string(reinterpret_cast<const char*>(bytes), length), 0, code_point,
                   decoded_length)) {
    return Decoded::NOTHING;  // an overlong form or a surrogate, taken whole
  }
  int cp437 = unicode_to_cp437(code_point);
  if (cp437 < 0) return Decoded::NOTHING;
  set(event, 0, static_cast<uint8_t>(cp437));
  return Decoded::KEY;
}

}  // namespace bundlet
