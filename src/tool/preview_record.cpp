/*
 * Records the screens of a run by driving it with a terminal that answers its own key waits.
 * RecordingTerminal learns of each screen through screen_shown and keeps a copy of the page when
 * the run first waits on it or presents it. It chooses each key from the kind of that screen and
 * from how many keys were read there. record_preview connects the terminal to a Ui and runs;
 * headed_screens and print_screens then give the record headings or print it.
 */
#include "tool/preview_record.h"

#include <algorithm>
#include <iterator>

#include "terminal/page_terminal.h"

namespace bundlet {

namespace {

constexpr KeyEvent ENTER{0x1C, CHAR_ENTER};
constexpr KeyEvent ESCAPE{0x01, CHAR_ESCAPE};
constexpr KeyEvent F3{SCAN_F3, 0};

bool same_screen(const RecordedScreen& a, const ShownScreen& shown, const TextPage& page) {
  return a.shown.kind == shown.kind && a.shown.title == shown.title &&
         std::equal(std::begin(a.page.cells), std::end(a.page.cells), std::begin(page.cells));
}

// Keeps each screen the run reports at its first wait (or presentation) and
// answers the waits.
class RecordingTerminal : public PageTerminal, public ScreenWatcher {
 public:
  RecordingTerminal(std::string word, PreviewRecord& record) : word_(std::move(word)), record_(record) {
    keep_log = false;
    // Each wait first keeps the screen as it stands, then answers, so the copy shows the screen
    // before the key acts on it.
    key_source = [this](const PageTerminal&) {
      keep_reported();
      return answer();
    };
  }

  void screen_shown(const ShownScreen& shown) override {
    // A new report makes the last kind the previous one and resets kept_ and reads_, so each
    // screen is kept once and its keys count from 1.
    if (reported_) previous_ = current_.kind;
    current_ = shown;
    reported_ = true;
    kept_ = false;
    reads_ = 0;
  }

  void present() override {
    PageTerminal::present();
    keep_reported();
  }

 private:
  void keep_reported() {
    if (!reported_ || kept_) return;
    kept_ = true;
    if (current_.kind == ScreenKind::ERROR_BOX) record_.saw_error = true;
    if (current_.licence_page > record_.licence_pages) record_.licence_pages = current_.licence_page;
    // Compared with every earlier screen, not only the last, so a screen shown again unchanged is
    // not added again.
    for (const RecordedScreen& earlier : record_.screens) {
      if (same_screen(earlier, current_, screen)) return;
    }
    record_.screens.push_back(RecordedScreen{current_, screen});
  }

  KeyEvent answer() {
    size_t read = ++reads_;
    if (reported_) {
      switch (current_.kind) {
        case ScreenKind::LICENCE_FINAL_PAGE:
          // One read for each character of the word, then ENTER: with a five-letter word, reads 1
          // to 5 type it and read 6 ends the field.
          if (read <= word_.size()) return KeyEvent{0, static_cast<uint8_t>(word_[read - 1])};
          if (read == word_.size() + 1) return ENTER;
          break;
        case ScreenKind::EXISTING_FILES:
          if (read > 1) break;
          // The first time the person leaves; after changing their mind, overwrites.
          if (!left_existing_) {
            left_existing_ = true;
            return F3;
          }
          return ENTER;
        case ScreenKind::DIALOG_INCOMPLETE:
          if (read > 1) break;
          // ESCAPE only for the first incomplete dialog reached straight from the existing-files
          // warning; any later one gets ENTER.
          if (previous_ == ScreenKind::EXISTING_FILES && !went_back_) {
            went_back_ = true;
            return ESCAPE;
          }
          return ENTER;
        default:
          if (read == 1) return ENTER;
          break;
      }
    }
    // Off the expected path (a wait the first answer did not end, a word
    // the field does not take): F3 and ENTER in turn end any screen,
    // declining where a licence stands.
    return read % 2 ? ENTER : F3;
  }

  std::string word_;
  PreviewRecord& record_;
  ShownScreen current_{ScreenKind::ERROR_BOX, "", 0};
  ScreenKind previous_ = ScreenKind::ERROR_BOX;
  bool reported_ = false;
  bool kept_ = false;
  size_t reads_ = 0;
  bool left_existing_ = false;
  bool went_back_ = false;
};

}  // namespace

bool PreviewRecord::whole_run() const {
  return status == 1 && !saw_error && !screens.empty() &&
         screens.back().shown.kind == ScreenKind::DIALOG_COMPLETE;
}

PreviewRecord record_preview(const std::string& accept_word, const std::function<int(Ui&)>& run) {
  PreviewRecord record;
  RecordingTerminal terminal(accept_word, record);
  terminal.init_video();
  terminal.save_cursor();
  Ui ui(terminal);
  // The watcher points at the terminal, so the run's screen reports reach screen_shown.
  ui.watcher = &terminal;
  record.status = run(ui);
  return record;
}

std::vector<HtmlScreen> headed_screens(const PreviewRecord& record, int only_page) {
  std::vector<HtmlScreen> screens;
  for (const RecordedScreen& screen : record.screens) {
    // Zero keeps every page. Numbering counts only the screens kept, so a filtered list still
    // starts at screen 1; the pages point into `record`, which must outlive the result.
    if (only_page && screen.shown.licence_page != only_page) continue;
    screens.push_back({"screen " + std::to_string(screens.size() + 1) + ": " + screen.shown.title,
                       &screen.page});
  }
  return screens;
}

void print_screens(std::ostream& out, const std::vector<HtmlScreen>& screens) {
  for (const HtmlScreen& screen : screens) out << "--- " << screen.heading << " ---\n" << screen.page->text();
}

}  // namespace bundlet
