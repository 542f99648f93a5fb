/*
 * Rebuilds the stub mark by XOR-unmasking the stored masked bytes at run time, so only a bundle
 * image carries them plainly, and searches images for it.
 */
#include "archive/stub_mark.h"

namespace bundlet {

std::string stub_mark() {
  std::string mark(STUB_MARK_MASKED.begin(), STUB_MARK_MASKED.end());
  for (char& c : mark) c = static_cast<char>(c ^ STUB_MARK_MASK);
  return mark;
}

bool carries_stub_mark(const std::string& image) {
  return image.find(stub_mark()) != std::string::npos;
}

std::string stub_mark_missing() {
  return "is not a bundlet-sfx of version " BUNDLET_VERSION_TEXT
         " (a program of another version, or no bundlet-sfx at all)";
}

}  // namespace bundlet
