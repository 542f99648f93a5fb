#include "text/error_report.h"

#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

void report_filled(ErrorReport& report, const char* template_text, const char* argument) {
  Text filled = fill_template(template_text, argument);
  // Without room for the filled text the memory message is the true one.
  report.error_box(filled ? filled.get() : MSG_MEMORY);
}

}  // namespace bundlet
