// Bytes typed at a terminal become PC keys. Escape sequences are read whole:
// those the terminal's description lists, and the forms terminals commonly
// send for the same keys (ESC [ ... ~, ESC O x, the Linux console's
// ESC [ [ x, modifier parameters, the 8-bit CSI and SS3). A sequence that
// is no key of ours, a mouse report, a terminal's reply string, is
// swallowed whole, never read as ESC followed by letters. Control
// characters other than ENTER, BACKSPACE, TAB and ESC are no keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal.h"

namespace bundlet {

struct TerminalDescription;

// The special keys a terminal can send, before modifiers.
enum class SpecialKey : uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  HOME, UP, PG_UP, LEFT, CENTRE, RIGHT, END, DOWN, PG_DN, INSERT, DEL,
  KEYPAD_ENTER, BACK_TAB,
};

// Modifier bits as the terminals' parameter carries them (its value less 1).
enum : int { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4 };

// The PC key of a special key held with `modifiers`: F3 3Dh, Shift-F3 56h,
// PG DN 51h, Ctrl-PG DN 76h, ... with character 00h; the keypad's ENTER
// is ENTER.
KeyEvent pc_key(SpecialKey key, int modifiers);

enum class Decoded {
  KEY,        // `event` holds a key
  NOTHING,    // bytes that mean nothing to the run, swallowed
  NEED_MORE,  // the start of a sequence or character: wait for the rest
};

class KeyDecoder {
 public:
  // `utf8`: typed characters arrive in UTF-8 (else bytes above 7Fh mean
  // nothing).
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // Adds the key sequences that `description` lists.
  void learn(const TerminalDescription& description);
  void learn(const std::string& sequence, SpecialKey key);

  // Decodes what stands at the front of `bytes`; `used` is the number of
  // bytes it took (0 with NEED_MORE). With `no_more_coming` (the short delay
  // has passed) nothing is waited for: a lone ESC is ESC, and the start of a
  // sequence that never ended is swallowed.
  Decoded decode(const uint8_t* bytes, size_t size, bool no_more_coming, KeyEvent& event,
                 size_t& used) const;

 private:
  // What decode looks at.
  struct Input {
    const uint8_t* bytes;
    size_t size;
    bool no_more_coming;
  };

  // Each decodes what stands at the front of the input; `at` is where the
  // sequence's body begins, after its introducer.
  Decoded decode_escape(const Input& in, KeyEvent& event, size_t& used) const;
  Decoded decode_known(const Input& in, KeyEvent& event, size_t& used) const;
  Decoded decode_csi(const Input& in, size_t at, KeyEvent& event, size_t& used) const;
  Decoded decode_ss3(const Input& in, size_t at, KeyEvent& event, size_t& used) const;
  Decoded skip_string(const Input& in, size_t at, size_t& used) const;
  Decoded decode_character(const Input& in, KeyEvent& event, size_t& used) const;

  bool utf8_;
  std::vector<std::pair<std::string, SpecialKey>> known_;
};

}  // namespace bundlet
