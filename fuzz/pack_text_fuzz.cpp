// pack's reading of a text over arbitrary bytes, under both TAB rules:
// whatever the file (UTF-8, UTF-16 with or without its mark, another code
// page, a document), no crash; at most MAX_PROBLEMS_TOLD problems told and
// every one counted; a text taken holds no CR without its LF, and grows at
// most eightfold (a TAB to a stop).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tool/pack_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  std::string raw(reinterpret_cast<const char*>(data), size);
  for (TabRule tabs : {TABS_TO_STOPS, TABS_TO_ONE_BLANK}) {
    PackText text = convert_pack_text(raw, tabs);
    require(text.problems.size() <= MAX_PROBLEMS_TOLD, "more problems told than the cap");
    require(text.problems.size() == std::min<size_t>(text.problem_count, MAX_PROBLEMS_TOLD),
            "a problem told but not counted, or counted but not told");
    if (!text.refusal.empty()) continue;
    require(text.bytes.size() <= 8 * size + 8, "the text grew more than a TAB makes it");
    for (size_t i = 0; i < text.bytes.size(); ++i) {
      if (text.bytes[i] == '\r') {
        require(i + 1 < text.bytes.size() && text.bytes[i + 1] == '\n', "a CR without its LF");
      }
    }
  }
  return 0;
}
