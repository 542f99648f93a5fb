// What a terminal sends and what a terminfo file holds, arbitrary: the key
// decoder must take every byte exactly once and wait only at the end of the
// input; a terminfo entry, read or refused, must fill its capabilities and
// draw a page without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_output.h"
#include "terminal/terminal_description.h"

namespace bundlet {
namespace {

void decode_all(const uint8_t* data, size_t size, bool utf8, const TerminalDescription* learned) {
  KeyDecoder decoder(utf8);
  if (learned != nullptr) decoder.learn(*learned);
  size_t at = 0;
  while (at < size) {
    KeyEvent event;
    size_t used = 0;
    Decoded waiting = decoder.decode(data + at, size - at, false, event, used);
    require(waiting != Decoded::NEED_MORE || used == 0, "waited after taking bytes");
    Decoded decoded = decoder.decode(data + at, size - at, true, event, used);
    require(decoded != Decoded::NEED_MORE, "waited with nothing more to come");
    require(used >= 1 && used <= size - at, "took no byte, or more than there were");
    at += used;
  }
}

}  // namespace
}  // namespace bundlet

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  decode_all(data, size, true, nullptr);
  decode_all(data, size, false, nullptr);

  std::string bytes(reinterpret_cast<const char*>(data), size);
  fill_parameters(bytes.c_str(), 24, 79);

  TerminalDescription description;
  if (parse_terminfo(bytes, description)) {
    for (const auto& [capability, text] : description.strings) fill_parameters(text.c_str(), 7, 200);
    decode_all(data, size, true, &description);
    for (bool utf8 : {true, false}) {
      ScreenOutput output(description, utf8, usable_colours(description, false));
      // Every character and every attribute, the attribute changing every
      // seventh cell as on a real page (runs of one look), not at each cell:
      // a look's bytes can be kilobytes long in an arbitrary entry.
      TextPage page;
      for (int cell = 0; cell < SCREEN_ROWS * SCREEN_COLUMNS; ++cell) {
        page.cells[cell * 2] = static_cast<uint8_t>(cell);
        page.cells[cell * 2 + 1] = static_cast<uint8_t>((cell / 7) * 9);
      }
      output.show(page, PageCursor{true, 23, 17}, 25, 80);
      output.show_size_request(40);
      output.show(page, PageCursor{}, 30, 100);
    }
  }
  return 0;
}
