#include <cstring>

#include "archive/entry_checksum.h"
#include "licence/licence.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

// Loads a text entry as size + 1 bytes and ends it with a NUL at `size`: the
// byte behind the entry (the index table guarantees one) is read and then
// overwritten. A text with a NUL inside simply ends there. A text whose bytes
// differ from those packed is a failed read.
int load_text(Archive& archive, Ui& ui, int entry, Text& text) {
  uint32_t size = archive.index.records[entry].size;
  // One block holds at most MAX_ENTRY_READ bytes, the terminator included.
  if (size >= MAX_ENTRY_READ) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }
  Block block;
  if (!load_entry(archive, entry, 0, size + 1, block)) return 0;
  if (!check_entry(archive, entry, entry_checksum(block.get(), size))) return 0;
  text = allocate_text(size + 1);
  if (!text) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }
  std::memcpy(text.get(), block.get(), size);
  text[size] = '\0';
  return 1;
}

// The field the word is typed into: as many blanks as the word has bytes.
int make_input_field(Ui& ui, AcceptanceField& field) {
  size_t length = field.accept_word.size();
  Text blanks = allocate_text(length + 1);
  if (!blanks) {
    ui.error_box(MSG_MEMORY);
    return 0;
  }
  std::memset(blanks.get(), ' ', length);
  blanks[length] = '\0';
  field.input_field = blanks.get();
  return 1;
}

}  // namespace

int load_texts(Archive& archive, Ui& ui, LicenceTexts& texts, AcceptanceField& field) {
  if (!load_text(archive, ui, ENTRY_DESCRIPTION, texts.description)) return 0;
  if (!load_text(archive, ui, ENTRY_LICENCE, texts.licence)) return 0;

  char* licence = texts.licence.get();
  field.accept_word.clear();
  field.input_field.clear();
  texts.body = licence;
  LicenceHeader header =
      split_licence_header(licence, archive.index.records[ENTRY_LICENCE].size);
  if (header.present) {
    field.accept_word = header.accept_word;
    texts.body = licence + header.size;
    // The record then describes the body alone.
    IndexRecord& record = archive.index.records[ENTRY_LICENCE];
    record.size -= static_cast<uint32_t>(header.size);
    record.offset += static_cast<uint32_t>(header.size);
    if (!make_input_field(ui, field)) return 0;
  }
  texts.body_size = text_length(texts.body);

  return load_text(archive, ui, ENTRY_COPYRIGHT, texts.copyright);
}

}  // namespace bundlet
