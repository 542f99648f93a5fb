// The screens of a run as the publisher's preview records them: every screen
// the run reports, kept as its page stood when the run waited on it (or
// presented it). What the preview prints, and in which order, is what the run
// says it shows.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "screen/ui.h"
#include "terminal/terminal.h"
#include "tool/preview_html.h"

namespace bundlet {

struct RecordedScreen {
  ShownScreen shown;
  TextPage page;
};

struct PreviewRecord {
  // Every screen the run reported, in order; a screen shown again as it
  // stood before (the existing-files list after "Copy Incomplete") is kept
  // once.
  std::vector<RecordedScreen> screens;
  int status = 0;          // what the run returned
  int licence_pages = 0;   // the highest licence page reported
  bool saw_error = false;  // an error box was among the screens

  // The run went from its first screen to "Copy Complete" with no error box.
  bool whole_run() const;
};

// Runs `run` on a page terminal whose keys are those of a person who reads
// every page, types `accept_word` on the final licence page, leaves at the
// existing-files warning, changes their mind and lets the copy finish. Each
// wait is answered from the kind of screen the run last reported. `run`
// returns the run's exit status.
PreviewRecord record_preview(const std::string& accept_word, const std::function<int(Ui&)>& run);

// The recorded screens, each headed "screen N: title" and pointing into
// `record`; with `only_page` (from 1) only that licence page.
std::vector<HtmlScreen> headed_screens(const PreviewRecord& record, int only_page);

// Prints `screens` as text, each under "--- heading ---".
void print_screens(std::ostream& out, const std::vector<HtmlScreen>& screens);

}  // namespace bundlet
