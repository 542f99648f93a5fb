// load_texts over arbitrary licence entries, then the pagination of the
// body it leaves. The acceptance word is cut from the header and nowhere
// else; the body is the entry's own bytes behind the header; the licence
// record still ends where the entry ends; the pages advance through the
// body; and the final page shows everything that is left of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/bundle_writer.h"
#include "fuzz_support.h"
#include "licence/licence.h"
#include "screen/text_flow.h"
#include "testing/memory_file_layer.h"

namespace bundlet {
namespace {

// The writer's bundle is stored in the memory file layer under this path, and read_index is
// pointed at the same path.
constexpr const char* OWN_PATH = "/proc/self/exe";
// Far beyond the 7,500 bytes a run accepts, within what one block holds.
constexpr size_t MAX_LICENCE = 60000;

// The other texts are fixed so that check_body can tell if they were disturbed, and no accept word
// is set, so any word can only come from the entry's own header.
BundleSpec bundle_around(const std::string& licence) {
  BundleSpec spec;
  spec.image = "image";
  spec.description = "Description";
  spec.licence = licence;
  spec.copyright = "Copyright";
  spec.files.push_back({"README.TXT", "read me", 0, 0});
  return spec;
}

// Only an entry that opens with '@' may give a word, and the word must be the bytes right after
// it; for "@AGREE@\r\n..." the word is "AGREE" and the field holds five blanks.
void check_word(const AcceptanceField& field, const std::string& entry) {
  const std::string& word = field.accept_word;
  if (entry.empty() || entry[0] != '@') {
    require(word.empty(), "a word was found without a header");
  } else {
    require(word.size() <= static_cast<size_t>(MAX_ACCEPT_WORD), "the word is too long");
    require(word.find('@') == std::string::npos && word.find('\0') == std::string::npos,
            "the word holds its delimiter or a NUL");
    require(entry.compare(1, word.size(), word) == 0, "the word is not the header's");
  }
  require(field.input_field == std::string(word.size(), ' '),
          "the input field is not as many blanks as the word has bytes");
}

// The header is the gap between the licence's start and the body, and the body must be
// NUL-terminated at body_size and equal the entry's bytes behind that gap.
void check_body(const LicenceTexts& texts, const std::string& entry, const IndexRecord& before,
                const IndexRecord& after) {
  const char* licence = texts.licence.get();
  require(texts.body >= licence, "the body begins before the licence");
  size_t header = static_cast<size_t>(texts.body - licence);
  require(header <= entry.size(), "the body begins past the licence");
  require(texts.body_size == static_cast<int>(std::strlen(texts.body)), "wrong body size");
  size_t body_size = static_cast<size_t>(texts.body_size);
  require(header + body_size <= entry.size() &&
              std::memcmp(texts.body, entry.data() + header, body_size) == 0,
          "the body is not the entry's bytes behind the header");
  // The sums are taken in 64 bits so they cannot wrap. With an offset of 1000, a size of 40 and a
  // 9-byte header, the record must become 1009 and 31, keeping its end at 1040.
  require(uint64_t{after.offset} == uint64_t{before.offset} + header &&
              uint64_t{after.offset} + after.size == uint64_t{before.offset} + before.size,
          "the licence record no longer describes the entry behind the header");
  require(std::strcmp(texts.description.get(), "Description") == 0 &&
              std::strcmp(texts.copyright.get(), "Copyright") == 0,
          "the other texts were disturbed");
}

// Blanks, CR, LF and '^' count as showing nothing, so a tail made only of these may stay behind
// the final page.
bool shows_nothing(const char* text, int from, int to) {
  for (int i = from; i < to; ++i) {
    char c = text[i];
    if (c != ' ' && c != '\r' && c != '\n' && c != '^') return false;
  }
  return true;
}

void check_pages(Ui& ui, AcceptanceField& field, const LicenceTexts& texts) {
  RowBuffer buffer;
  Pager pager{ui, field, buffer, texts.body, texts.body_size};
  int last = paginate(pager);
  require(last >= 0 && last < MAX_PAGES, "pagination failed");
  // Each page must start strictly after the one before it, so pagination always moves forward
  // through the body.
  for (int page = 1; page <= last; ++page) {
    require(pager.page_starts[page] > pager.page_starts[page - 1], "a page shows nothing new");
  }
  require(pager.page_starts[last] <= texts.body_size, "a page starts past the body");
  // When the last page is the last slot, the final page is not composed and the leftover check is
  // skipped.
  if (last < MAX_PAGES - 1) {
    TextArea area;
    require(compose_pager(ui, field.accept_word, buffer, true, last == 0, area) > 0,
            "the final page failed");
    int row = area.top;
    // The text is laid out again from the last page's start in the page's text columns; shown is
    // the number of body bytes that fit.
    int shown = flow_text(area.top, PAGE_TEXT_LEFT, area.bottom, PAGE_TEXT_RIGHT, texts.body,
                          pager.page_starts[last], buffer, &row);
    require(shows_nothing(texts.body, pager.page_starts[last] + shown, texts.body_size),
            "licence text is left over behind the final page");
  }
  free_rows(buffer);
}

}  // namespace
}  // namespace bundlet

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bundlet;
  // Larger entries are skipped because one block cannot hold them.
  if (size > MAX_LICENCE) return 0;
  std::string entry(reinterpret_cast<const char*>(data), size);
  MemoryFileLayer files;
  files.add_file(OWN_PATH, build_bundle(bundle_around(entry)));
  AnsweringTerminal terminal;
  Ui ui(terminal);
  Archive archive(files, ui);
  require(read_index(archive, OWN_PATH, "setup") == 1, "the writer's bundle was refused");
  // The licence record is copied before load_texts, which moves it past the header.
  IndexRecord before = archive.index.records[ENTRY_LICENCE];
  LicenceTexts texts;
  AcceptanceField field;
  require(load_texts(archive, ui, texts, field) == 1, "load_texts failed");
  // An error box would wait for a key, so any key read means load_texts reported an error.
  require(terminal.keys_read == 0, "load_texts showed an error box");
  check_word(field, entry);
  check_body(texts, entry, before, archive.index.records[ENTRY_LICENCE]);
  check_pages(ui, field, texts);
  files.close_file(archive.handle);
  return 0;
}
