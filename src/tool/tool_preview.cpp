// bundlet preview: every screen a person meets before the copy, printed as
// text. The run's own phases draw them onto a terminal that shows nothing:
// each wait for a key is one screen, answered with the key that leads on.
#include <deque>

#include "archive/archive.h"
#include "licence/licence.h"
#include "platform/posix_file_layer.h"
#include "screen/key_loop.h"
#include "text/messages.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

class PreviewTerminal : public Terminal {
 public:
  void init_video() override {}
  int colour_class() const override { return 3; }
  void save_cursor() override {}
  void restore_console() override {}
  void clear_screen(int role) override { page_.fill(' ', colour_attribute(3, role)); }
  void set_cursor(int, int) override {}
  void show_cursor() override {}
  void hide_cursor() override {}
  void put_text(int row, int column, const char* text, uint8_t attribute) override {
    page_.put_text(row, column, text, attribute);
  }
  // Keeps the page as one screen; answers ENTER unless told otherwise.
  void read_key(KeyEvent& event) override {
    screens.push_back(page_);
    event = KeyEvent{0, CHAR_ENTER};
    if (!answers.empty()) {
      event = answers.front();
      answers.pop_front();
    }
  }
  void flush_keyboard() override {}
  void beep() override {}
  void present() override {}
  const TextPage& page() const override { return page_; }

  std::vector<TextPage> screens;
  std::deque<KeyEvent> answers;

 private:
  TextPage page_;
};

void print_screen(std::ostream& out, const std::string& title, const TextPage& page) {
  out << "--- " << title << " ---\n" << page.text();
}

// The screens up to the licence's final page; 1 when they could all be
// drawn, 0 after an error box (which is then the last screen).
int draw_screens(Archive& archive, Ui& ui, PreviewTerminal& terminal) {
  if (archive.index.records[ENTRY_LICENCE].size > LICENCE_SIZE_LIMIT) {
    ui.error_box(MSG_LICENCE_SIZE);
    return 0;
  }
  LicenceTexts texts;
  AcceptanceField field;
  RowBuffer buffer;
  if (!load_texts(archive, ui, texts, field)) return 0;
  if (!show_notice(ui, archive.program_name.c_str(), texts, buffer)) return 0;
  Pager pager{ui, field, buffer, texts.body, texts.body_size};
  int last = paginate(pager);
  if (last < 0) return 0;
  for (int page = 0; page <= last; ++page) {
    // PG DN leads on from a reading page; F3 leaves the final one.
    terminal.answers.push_back(page < last ? KeyEvent{SCAN_PG_DN, 0} : KeyEvent{SCAN_F3, 0});
    show_page(pager, page, last);
  }
  return 1;
}

}  // namespace

int preview_command(const std::string& bundle, std::ostream& out, std::ostream& err) {
  PosixFileLayer files;
  PreviewTerminal terminal;
  Ui ui(terminal);
  Archive archive(files, ui);
  int drawn = read_index(archive, bundle.c_str(), bundle.c_str()) &&
              draw_screens(archive, ui, terminal);
  for (size_t i = 0; i < terminal.screens.size(); ++i) {
    std::string title = "screen " + std::to_string(i + 1);
    if (drawn) title += i == 0 ? ": notice" : ": licence page " + std::to_string(i);
    print_screen(out, title, terminal.screens[i]);
  }
  if (!drawn) {
    err << "bundlet: " << bundle << ": this bundle would not run; the error box above is its last screen\n";
    return EXIT_REFUSED;
  }
  return EXIT_DONE;
}

}  // namespace bundlet
