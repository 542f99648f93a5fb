// bundlet list, verify, preview, licence and extract over a hostile bundle in the in-memory
// file layer. Whatever the bytes: no crash, an exit status of 0 or 1, and
// nothing from the bundle reaches the terminal as a control byte: every
// byte written is a line end or printable (UTF-8 glyphs included).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "testing/memory_file_layer.h"
#include "testing/memory_whole_files.h"
#include "tool/tool.h"

namespace bundlet {
namespace {

void check_printable(const std::string& text, const char* what) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    require(byte == '\n' || (byte >= 0x20 && byte != 0x7F), what);
  }
}

}  // namespace
}  // namespace bundlet

// Input: the command (one byte: list, verify, preview, licence or extract),
// then the bundle. extract installs into the in-memory directory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  if (size < 1) return 0;
  static const char* const COMMANDS[] = {"list", "verify", "preview", "licence", "extract"};
  MemoryFileLayer disk;
  MemoryWholeFiles whole(disk);
  disk.add_file("BUNDLE", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::vector<std::string> words = {"bundlet", COMMANDS[data[0] % 5], "BUNDLE"};
  if (words[1] == "extract") words.insert(words.end(), {"--accept-licence", "--overwrite"});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  std::ostringstream out, err;
  int status = run_tool(static_cast<int>(argv.size()), argv.data(), {disk, whole}, out, err);
  require(status == 0 || status == 1, "the tool ended with another status");
  check_printable(out.str(), "a control byte reached standard output");
  check_printable(err.str(), "a control byte reached standard error");
  return 0;
}
