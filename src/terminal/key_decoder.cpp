#include "terminal/key_decoder.h"

#include <cstring>

#include "terminal/terminal_description.h"
#include "text/cp437.h"

namespace bundlet {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t LONGEST_SEQUENCE = 32;  // longer is noise: swallowed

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

// The key of ESC [ n ~ (and rxvt's ESC [ n ^ / $ / @).
bool tilde_key(int n, SpecialKey& key) {
  switch (n) {
    case 1: case 7: key = SpecialKey::HOME; return true;
    case 2: key = SpecialKey::INSERT; return true;
    case 3: key = SpecialKey::DEL; return true;
    case 4: case 8: key = SpecialKey::END; return true;
    case 5: key = SpecialKey::PG_UP; return true;
    case 6: key = SpecialKey::PG_DN; return true;
    case 11: case 12: case 13: case 14: case 15:
      key = static_cast<SpecialKey>(n - 11);
      return true;
    case 17: case 18: case 19: case 20: case 21:
      key = static_cast<SpecialKey>(static_cast<int>(SpecialKey::F6) + n - 17);
      return true;
    case 23: key = SpecialKey::F11; return true;
    case 24: key = SpecialKey::F12; return true;
    default: return false;
  }
}

// The key of a final letter: ESC [ A, ESC O A, ESC [ 1 ; 5 A, ...
bool letter_key(uint8_t letter, SpecialKey& key) {
  switch (letter) {
    case 'A': key = SpecialKey::UP; return true;
    case 'B': key = SpecialKey::DOWN; return true;
    case 'C': key = SpecialKey::RIGHT; return true;
    case 'D': key = SpecialKey::LEFT; return true;
    case 'H': key = SpecialKey::HOME; return true;
    case 'F': key = SpecialKey::END; return true;
    case 'E': case 'G': key = SpecialKey::CENTRE; return true;
    case 'P': key = SpecialKey::F1; return true;
    case 'Q': key = SpecialKey::F2; return true;
    case 'R': key = SpecialKey::F3; return true;
    case 'S': key = SpecialKey::F4; return true;
    case 'Z': key = SpecialKey::BACK_TAB; return true;
    default: return false;
  }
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
  if (bytes[0] == ESC) return decode_escape(bytes, size, no_more_coming, event, used);
  return decode_character(bytes, size, no_more_coming, event, used);
}

Decoded KeyDecoder::decode_escape(const uint8_t* bytes, size_t size, bool no_more_coming,
                                  KeyEvent& event, size_t& used) const {
  if (size == 1) {
    if (!no_more_coming) return Decoded::NEED_MORE;
    used = 1;
    set(event, 0x01, CHAR_ESCAPE);
    return Decoded::KEY;
  }
  // The sequences the terminal's description lists come first.
  bool longer_known = false;
  for (const auto& [sequence, key] : known_) {
    if (size >= sequence.size() && std::memcmp(bytes, sequence.data(), sequence.size()) == 0) {
      used = sequence.size();
      return special(key, 0, event);
    }
    if (size < sequence.size() && std::memcmp(bytes, sequence.data(), size) == 0) longer_known = true;
  }
  if (longer_known && !no_more_coming) return Decoded::NEED_MORE;

  uint8_t introducer = bytes[1];
  SpecialKey key{};
  if (introducer == '[') {
    if (size == 2) return unfinished(size, no_more_coming, used);
    if (bytes[2] == '[') {
      // The Linux console's F1 to F5: ESC [ [ A .. E.
      if (size == 3) return unfinished(size, no_more_coming, used);
      used = 4;
      if (bytes[3] >= 'A' && bytes[3] <= 'E') return special(static_cast<SpecialKey>(bytes[3] - 'A'), 0, event);
      return Decoded::NOTHING;
    }
    size_t i = 2;
    while (i < size && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    size_t parameters_end = i;
    // rxvt ends Shift-modified keys with '$', which is otherwise an
    // intermediate byte.
    while (i < size && bytes[i] >= 0x20 && bytes[i] <= 0x2F && bytes[i] != '$') ++i;
    if (i >= LONGEST_SEQUENCE) {
      used = i;
      return Decoded::NOTHING;
    }
    if (i == size) return unfinished(size, no_more_coming, used);
    uint8_t final_byte = bytes[i];
    if (final_byte < 0x40 && final_byte != '$') {
      // Not a sequence after all (a control character inside): the part
      // read so far goes.
      used = i;
      return Decoded::NOTHING;
    }
    used = i + 1;
    bool private_parameters = parameters_end > 2 && bytes[2] >= '<' && bytes[2] <= '?';
    if (private_parameters || i != parameters_end) return Decoded::NOTHING;
    std::vector<int> numbers = numbers_of(bytes + 2, bytes + parameters_end);
    int modifiers = numbers.size() > 1 ? modifiers_of(numbers[1]) : 0;
    switch (final_byte) {
      case '~': case '^': case '$': case '@':
        if (!tilde_key(numbers[0], key)) return Decoded::NOTHING;
        if (final_byte == '^' || final_byte == '@') modifiers |= MOD_CTRL;
        if (final_byte == '$' || final_byte == '@') modifiers |= MOD_SHIFT;
        return special(key, modifiers, event);
      default:
        if (!letter_key(final_byte, key)) return Decoded::NOTHING;
        return special(key, modifiers, event);
    }
  }
  if (introducer == 'O') {
    // SS3: ESC O x, older terminals with a modifier digit (ESC O 5 P).
    size_t i = 2;
    while (i < size && i < LONGEST_SEQUENCE && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i >= LONGEST_SEQUENCE) {
      used = i;
      return Decoded::NOTHING;
    }
    if (i == size) return unfinished(size, no_more_coming, used);
    uint8_t final_byte = bytes[i];
    if (final_byte < 0x40) {
      used = i;
      return Decoded::NOTHING;
    }
    used = i + 1;
    std::vector<int> numbers = numbers_of(bytes + 2, bytes + i);
    int modifiers = modifiers_of(numbers.back());
    if (final_byte == 'M') return special(SpecialKey::KEYPAD_ENTER, modifiers, event);
    // The keypad in application mode types its characters.
    static const char KEYPAD_LETTERS[] = "jklmnopqrstuvwxyX";
    static const char KEYPAD_CHARACTERS[] = "*+,-./0123456789=";
    if (const char* at = std::strchr(KEYPAD_LETTERS, final_byte)) {
      set(event, 0, static_cast<uint8_t>(KEYPAD_CHARACTERS[at - KEYPAD_LETTERS]));
      return Decoded::KEY;
    }
    if (!letter_key(final_byte, key)) return Decoded::NOTHING;
    return special(key, modifiers, event);
  }
  // ESC before anything else is the ESC key; what follows is a key of its own.
  used = 1;
  set(event, 0x01, CHAR_ESCAPE);
  return Decoded::KEY;
}

Decoded KeyDecoder::decode_character(const uint8_t* bytes, size_t size, bool no_more_coming,
                                     KeyEvent& event, size_t& used) const {
  uint8_t byte = bytes[0];
  if (byte < 0x80) {
    used = 1;
    switch (byte) {
      case 10: case 13: set(event, 0x1C, CHAR_ENTER); break;
      case 8: case 127: set(event, 0x0E, CHAR_BACKSPACE); break;
      case 9: set(event, 0x0F, 0x09); break;
      // Control characters are typed as on the PC (Ctrl-A gives 01h).
      default: set(event, 0, byte); break;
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
