// The screens a person meets before the copy, shared by the run and by the
// publisher's preview.
#pragma once

#include <functional>

#include "archive/archive.h"
#include "screen/ui.h"

namespace bundlet {

enum BeforeCopy {
  BEFORE_COPY_ACCEPTED,           // the licence was accepted: the copy may begin
  BEFORE_COPY_STOPPED,            // declined, or stopped after an error box
  BEFORE_COPY_LICENCE_TOO_LARGE,  // refused with the licence-size message
};

// Refuses a licence entry over LICENCE_SIZE_LIMIT, loads the texts, shows
// the notice, runs `after_notice` (the run's free-space check; 0 stops) and
// pages through the licence. Everything it shows goes through `ui`.
BeforeCopy screens_before_copy(Archive& archive, Ui& ui, const std::function<int()>& after_notice);

}  // namespace bundlet
