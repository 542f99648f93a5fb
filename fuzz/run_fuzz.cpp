// A whole run over a hostile bundle: the in-memory file layer holds the
// bundle as the program's own file and an old read-only A.TXT; a scripted
// terminal answers the notice, the pager, the existing-files screen and the
// dialogs. Whatever the bytes: no crash, the run ends with 0 or 1 and gives
// the terminal back, no created file stays open, and every file written holds
// nothing but bytes of the bundle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/main_sequence.h"
#include "fuzz_support.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

constexpr const char* OWN_PATH = "/opt/SETUP";
constexpr const char* OLD_NAME = "A.TXT";
constexpr const char* OLD_BYTES = "old contents";

// The key for one script byte: ENTER, ESC, F3, PG DN, PG UP, or the byte
// typed as a character.
KeyEvent key_of(uint8_t byte) {
  switch (byte % 8) {
    case 0: return {0x1C, CHAR_ENTER};
    case 1: return {0x01, CHAR_ESCAPE};
    case 2: return {SCAN_F3, 0};
    case 3: return {SCAN_PG_DN, 0};
    case 4: return {SCAN_PG_UP, 0};
    default: return {0x1E, static_cast<uint8_t>(byte >> 3 | 0x40)};  // "@" to "_"
  }
}

}  // namespace
}  // namespace bundlet

// Input: the number of script keys (one byte, below 32), the script, then
// the bundle. After the script the waits are answered with ENTER, and after
// 50 of those with F3 and ENTER by turns, which declines a licence whose
// word was never typed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  if (size < 1) return 0;
  size_t keys = data[0] % 32;
  if (size < 1 + keys) return 0;
  std::string script(reinterpret_cast<const char*>(data + 1), keys);
  std::string bundle(reinterpret_cast<const char*>(data + 1 + keys), size - 1 - keys);

  MemoryFileLayer disk;
  disk.add_file(OWN_PATH, bundle);
  disk.add_file(OLD_NAME, OLD_BYTES, ATTR_ARCHIVE | ATTR_READ_ONLY);
  AnsweringTerminal terminal;
  size_t next = 0;
  int after_script = 0;
  terminal.key_source = [&](const PageTerminal& seen) {
    require(seen.keys_read < AnsweringTerminal::MAX_KEYS, "the run keeps waiting for keys");
    if (next < script.size()) return key_of(static_cast<uint8_t>(script[next++]));
    if (++after_script > 50 && after_script % 2) return KeyEvent{SCAN_F3, 0};
    return KeyEvent{0x1C, CHAR_ENTER};
  };
  int status = main_sequence(disk, terminal, OWN_PATH, OWN_PATH);

  require(status == 0 || status == 1, "the run ended with another status");
  require(terminal.restored, "the terminal was not given back");
  // The program's own file may stay open after an early failure, as the
  // process end closes it; a created file never does.
  require(disk.open_handles() <= 1, "a created file stayed open");
  for (const std::string& name : disk.names()) {
    if (name == OWN_PATH) continue;
    std::string bytes = disk.bytes_of(name);
    if (name == OLD_NAME && bytes == OLD_BYTES) continue;
    require(bundle.find(bytes) != std::string::npos, "a file holds bytes that are not the bundle's");
  }
  return 0;
}
