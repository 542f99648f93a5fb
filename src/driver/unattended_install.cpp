#include "driver/unattended_install.h"

#include "copy/copy.h"
#include "licence/licence.h"
#include "platform/working_directory.h"
#include "terminal/page_terminal.h"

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

// A bundle the run would refuse at once is not installed either.
bool licence_fits(const Archive& archive, const InstallRequest& request,
                  InstallOutput& output) {
  uint32_t size = archive.index.records[ENTRY_LICENCE].size;
  if (bundlet::licence_fits(size)) return true;
  output.err(request.program + ": " + licence_size_refusal(size) + ", so this bundle would not run");
  return false;
}

// The texts, loaded and checked as the run loads them before its first
// screen: a bundle whose texts are damaged is refused as the run refuses it.
bool texts_sound(Archive& archive, KeptReport& report, const InstallRequest& request,
                 InstallOutput& output) {
  KeptUi ui;
  LicenceTexts texts;
  AcceptanceField field;
  if (load_texts(archive, ui, texts, field)) return true;
  output.err(request.program + ": the texts cannot be read: " +
             (ui.message.empty() ? report.message : ui.message));
  return false;
}

// How many of the bundle's files exist already, each told on `err`.
int existing_files(Archive& archive, FileLayer& files, const InstallRequest& request,
                   const std::string& shown_dir, InstallOutput& output) {
  int found = 0;
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    const char* name = archive.index.records[entry].name;
    if (!files.file_exists(name)) continue;
    output.err(request.program + ": " + shown_dir + name + " exists; --overwrite replaces it");
    ++found;
  }
  return found;
}

// Writes every file, one line each; stops at the first that fails.
bool write_files(Archive& archive, KeptReport& report, FileLayer& files,
                 const InstallRequest& request, const std::string& shown_dir,
                 InstallOutput& output) {
  KeptUi ui;
  uint64_t payload_total = 0;
  if (!check_disk_space(archive, files, ui, payload_total)) {
    output.err(request.program + ": " + ui.message);
    return false;
  }
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    const IndexRecord& record = archive.index.records[entry];
    ui.message.clear();
    report.message.clear();
    // Checksums and modes, where the bundle carries them, are the copy's own.
    // Without --overwrite a file is only ever linked into a free name: one
    // that another program wrote there meanwhile stays.
    Placing placing = request.overwrite ? PLACE_REPLACING : PLACE_NEW;
    if (!copy_entry(archive, files, ui, entry, placing)) {
      std::string why = ui.message.empty() ? report.message : ui.message;
      if (!request.overwrite && files.file_exists(record.name)) {
        why = "it appeared while it was being written and is left as it is; --overwrite "
              "replaces it";
      }
      output.err(request.program + ": " + shown_dir + record.name + ": " + why);
      return false;
    }
    output.out(shown_dir + record.name + "  " + std::to_string(record.size) + " bytes");
  }
  return true;
}

}  // namespace

int install_unattended(Archive& archive, KeptReport& report, FileLayer& files,
                       const InstallRequest& request, InstallOutput& output) {
  if (!licence_fits(archive, request, output)) return 1;
  if (!texts_sound(archive, report, request, output)) return 1;
  for (int entry = FIRST_FILE_ENTRY; entry < archive.index.entry_count; ++entry) {
    trim_name(archive.index.records[entry].name);
  }
  std::string shown_dir = request.target;
  if (!shown_dir.empty() && shown_dir.back() != '/') shown_dir += '/';
  WorkingDirectory working;
  std::string problem;
  if (!request.target.empty() && !working.enter(request.target, problem)) {
    output.err(request.program + ": " + problem);
    return 1;
  }
  if (!request.overwrite && existing_files(archive, files, request, shown_dir, output) != 0) {
    return 1;
  }
  return write_files(archive, report, files, request, shown_dir, output) ? 0 : 1;
}

}  // namespace bundlet
