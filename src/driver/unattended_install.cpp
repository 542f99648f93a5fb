#include "driver/unattended_install.h"

#include <cstring>

#include "archive/payload_check.h"
#include "copy/copy.h"
#include "licence/licence.h"
#include "platform/working_directory.h"
#include "terminal/page_terminal.h"
#include "text/cp437.h"
#include "text/messages.h"

namespace bundlet {
namespace {

// The page a KeptUi draws on. A base of its own, listed before Ui, so that
// it is built before Ui is handed it.
struct KeptPage {
  PageTerminal page;
};

// The run's error box, kept as a line instead.
class KeptUi : private KeptPage, public Ui {
 public:
  KeptUi() : Ui(page) {}
  void error_box(const char* text) override { message = text; }
  std::string message;
};

// An entry as the receiver knows it.
std::string entry_called(const Archive& archive, int entry) {
  switch (entry) {
    case ENTRY_DESCRIPTION: return "the description";
    case ENTRY_LICENCE: return "the licence";
    case ENTRY_COPYRIGHT: return "the copyright notice";
    default: return trimmed_name(archive.index.records[entry].name);
  }
}

// A bundle the run would refuse at once is not installed either.
bool licence_fits(const UnattendedBundle& bundle, LineOutput& output) {
  uint32_t size = bundle.archive.index.records[ENTRY_LICENCE].size;
  if (bundlet::licence_fits(size)) return true;
  output.err(bundle.about + ": " + licence_size_refusal(size) + ", so this bundle would not run");
  return false;
}

// The texts, loaded and checked as the run loads them before its first
// screen: a bundle whose texts are damaged is refused as the run refuses it.
bool texts_sound(UnattendedBundle& bundle, LineOutput& output) {
  KeptUi ui;
  LicenceTexts texts;
  AcceptanceField field;
  if (load_texts(bundle.archive, ui, texts, field)) return true;
  output.err(bundle.about + ": the texts cannot be read: " +
             (ui.message.empty() ? bundle.report.message : ui.message));
  return false;
}

// How many of the bundle's files exist already, each told on `err`.
int existing_files(UnattendedBundle& bundle, FileLayer& files, const std::string& shown_dir,
                   LineOutput& output) {
  int found = 0;
  const ArchiveIndex& index = bundle.archive.index;
  for (int entry = FIRST_FILE_ENTRY; entry < index.entry_count; ++entry) {
    const char* name = index.records[entry].name;
    if (!files.file_exists(name)) continue;
    output.err(bundle.program + ": " + shown_dir + name + " exists; --overwrite replaces it");
    ++found;
  }
  return found;
}

// Writes every file, one line each unless quiet; stops at the first that
// fails.
bool write_files(UnattendedBundle& bundle, FileLayer& files, const InstallRequest& request,
                 const std::string& shown_dir, LineOutput& output) {
  Archive& archive = bundle.archive;
  KeptUi ui;
  ui.product = archive.block.product;
  uint64_t payload_total = 0;
  if (!check_disk_space(archive, files, ui, payload_total)) {
    output.err(bundle.program + ": " + ui.message);
    return false;
  }
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    const IndexRecord& record = archive.index.records[entry];
    ui.message.clear();
    bundle.report.message.clear();
    // Checksums and modes, where the bundle carries them, are the copy's own.
    // Without --overwrite a file is only ever linked into a free name: one
    // that another program wrote there meanwhile stays.
    Placing placing = request.overwrite ? PLACE_REPLACING : PLACE_NEW;
    if (!copy_entry(archive, files, ui, entry, placing)) {
      std::string why = ui.message.empty() ? bundle.report.message : ui.message;
      // The box says only that the writing failed; a line can say why.
      bool written = ui.message == MSG_WRITE || ui.message == MSG_CREATE;
      if (written && files.last_error() != 0) {
        why += std::string(" (") + std::strerror(files.last_error()) + ")";
      }
      if (!request.overwrite && files.file_exists(record.name)) {
        why = "it appeared while it was being written and is left as it is; --overwrite "
              "replaces it";
      }
      output.err(bundle.program + ": " + shown_dir + record.name + ": " + why);
      return false;
    }
    if (!request.quiet) {
      output.out(shown_dir + record.name + "  " + std::to_string(record.size) + " bytes");
    }
  }
  if (request.quiet) return true;
  int count = archive.index.entry_count - FIRST_FILE_ENTRY;
  output.out(std::to_string(count) + (count == 1 ? " file" : " files") + " (" +
             std::to_string(payload_total) + " bytes) installed in " +
             (shown_dir.empty() ? std::string("the current directory") : shown_dir));
  return true;
}

// The licence body as plain text: line ends (and the "^" that forces a new
// row) become LF, every other byte the UTF-8 of its glyph. It ends at a NUL,
// as on screen.
std::string licence_text(const char* body, size_t size) {
  std::string lines;
  for (size_t i = 0; i < size && body[i] != '\0'; ++i) {
    char c = body[i];
    if (c == '\r' && i + 1 < size && body[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n' || c == '^') {
      lines += '\n';
    } else {
      append_utf8(lines, cp437_to_unicode(static_cast<uint8_t>(c)));
    }
  }
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  return lines;
}

}  // namespace

int check_whole_bundle(UnattendedBundle& bundle, LineOutput& output) {
  PayloadCheck check(bundle.archive, ENTRY_DESCRIPTION);
  PayloadState state = check.finish();
  if (state == PAYLOAD_SOUND) return 1;
  std::string what = entry_called(bundle.archive, check.damaged_entry());
  if (state == PAYLOAD_DAMAGED) {
    output.err(bundle.about + ": " + what +
               " is damaged: its bytes differ from those packed. Get a new copy of the bundle.");
  } else {
    output.err(bundle.about + ": " + what + " cannot be read from the bundle");
  }
  return 0;
}

int install_unattended(UnattendedBundle& bundle, FileLayer& files, const InstallRequest& request,
                       LineOutput& output) {
  Archive& archive = bundle.archive;
  // Damage is told by entry first; the texts are then loaded as the run
  // loads them.
  if (!licence_fits(bundle, output) || !check_whole_bundle(bundle, output) ||
      !texts_sound(bundle, output)) {
    return 1;
  }
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    trim_name(archive.index.records[entry].name);
  }
  std::string shown_dir = request.target;
  if (!shown_dir.empty() && shown_dir.back() != '/') shown_dir += '/';
  WorkingDirectory working;
  std::string problem;
  if (!request.target.empty() && !working.enter_created(request.target, problem)) {
    output.err(bundle.program + ": " + problem);
    return 1;
  }
  if (!request.overwrite && existing_files(bundle, files, shown_dir, output) != 0) return 1;
  return write_files(bundle, files, request, shown_dir, output) ? 0 : 1;
}

int print_licence(UnattendedBundle& bundle, LineOutput& output) {
  Archive& archive = bundle.archive;
  uint32_t size = archive.index.records[ENTRY_LICENCE].size;
  if (size >= MAX_ENTRY_READ) {
    output.err(bundle.about + ": the licence cannot be read: it is larger than a text may be");
    return 1;
  }
  if (!check_whole_bundle(bundle, output)) return 1;
  Block entry;
  if (!load_entry(archive, ENTRY_LICENCE, 0, size, entry)) {
    output.err(bundle.about + ": the licence cannot be read: " + bundle.report.message);
    return 1;
  }
  const char* text = reinterpret_cast<const char*>(entry.get());
  LicenceHeader header = split_licence_header(text, size);
  std::string lines = licence_text(text + header.size, size - header.size);
  if (!lines.empty()) {
    lines.pop_back();
    output.out(lines);
  }
  if (header.present) {
    output.out("");
    output.out("To accept this licence, the word to type is \"" +
               cp437_to_utf8(header.accept_word) + "\".");
  }
  const ExtensionBlock& block = archive.block;
  if (block.publisher[0] != '\0' || block.product[0] != '\0') output.out("");
  if (block.publisher[0] != '\0') output.out("Publisher: " + cp437_to_utf8(block.publisher));
  if (block.product[0] != '\0') output.out("Product: " + cp437_to_utf8(block.product));
  return 0;
}

}  // namespace bundlet
