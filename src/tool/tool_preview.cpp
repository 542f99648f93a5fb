// bundlet preview: every screen a person meets before the copy, printed as
// text. The run's own screens draw them onto a page terminal: each wait for
// a key is one screen, answered with ENTER, which leads on, until the final
// licence page; there F3 declines, and what follows is not shown.
#include "archive/archive.h"
#include "driver/before_copy.h"
#include "platform/page_terminal.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

void print_screen(std::ostream& out, const std::string& title, const TextPage& page) {
  out << "--- " << title << " ---\n" << page.text();
}

}  // namespace

int preview_command(const std::string& bundle, ToolFiles io, std::ostream& out,
                    std::ostream& err) {
  if (!is_regular_input(io.whole, bundle, err)) return EXIT_REFUSED;
  PageTerminal terminal;
  // The index of the final licence page among the screens; -1 until it is up.
  int final_screen = -1;
  terminal.key_source = [&final_screen](const PageTerminal& shown) {
    // Only the final page shows the cursor: in its acceptance field.
    if (!shown.cursor_visible || final_screen >= 0) return KeyEvent{0x1C, CHAR_ENTER};
    final_screen = static_cast<int>(shown.pages_at_read.size()) - 1;
    return KeyEvent{SCAN_F3, 0};
  };
  terminal.init_video();
  terminal.save_cursor();
  Ui ui(terminal);
  Archive archive(io.files, ui);
  if (read_index(archive, bundle.c_str(), bundle.c_str())) {
    screens_before_copy(archive, ui, [] { return 1; });
    io.files.close_file(archive.handle);
  }
  bool drawn = final_screen >= 0;
  size_t shown = drawn ? static_cast<size_t>(final_screen) + 1 : terminal.pages_at_read.size();
  for (size_t i = 0; i < shown; ++i) {
    std::string title = "screen " + std::to_string(i + 1);
    if (drawn) title += i == 0 ? ": notice" : ": licence page " + std::to_string(i);
    print_screen(out, title, terminal.pages_at_read[i]);
  }
  if (!drawn) {
    err << "bundlet: " << bundle << ": this bundle would not run; the error box above is its last screen\n";
    return EXIT_REFUSED;
  }
  return EXIT_DONE;
}

}  // namespace bundlet
