#include "driver/before_copy.h"

#include "licence/licence.h"
#include "screen/key_loop.h"
#include "screen/panels.h"
#include "text/messages.h"

namespace bundlet {

BeforeCopy screens_before_copy(Archive& archive, Ui& ui, const std::function<int()>& after_notice) {
  // The limit applies to the entry as stored, acceptance-word header included.
  if (!licence_fits(archive.index.records[ENTRY_LICENCE].size)) {
    ui.error_box(MSG_LICENCE_SIZE);
    return BEFORE_COPY_LICENCE_TOO_LARGE;
  }
  LicenceTexts texts;
  AcceptanceField field;
  RowBuffer screen;  // shared by the notice and the pager
  if (!load_texts(archive, ui, texts, field)) return BEFORE_COPY_STOPPED;
  if (!show_notice(ui, archive.program_name.c_str(), texts, screen)) return BEFORE_COPY_STOPPED;
  if (!after_notice()) return BEFORE_COPY_STOPPED;
  if (!run_pager(ui, field, texts.body, texts.body_size, screen)) return BEFORE_COPY_STOPPED;
  return BEFORE_COPY_ACCEPTED;
}

}  // namespace bundlet
