// The mark that makes this program a stub the tool accepts: the bytes of
// STUB_MARK_TEXT, unmasked here at compile time so that only this program
// carries them.
#include "archive/stub_mark.h"

namespace {

constexpr bundlet::StubMarkBytes unmasked_stub_mark() {
  bundlet::StubMarkBytes bytes = bundlet::STUB_MARK_MASKED;
  for (char& c : bytes) c = static_cast<char>(c ^ bundlet::STUB_MARK_MASK);
  return bytes;
}

}  // namespace

// Kept by the linker too, though nothing refers to it.
extern "C" __attribute__((used, retain)) const bundlet::StubMarkBytes bundlet_stub_mark =
    unmasked_stub_mark();
