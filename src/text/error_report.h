// The seam through which the lower layers report a failure. The screen kit's
// error box is the real reporter; a lower layer only ever sees this interface.
#pragma once

namespace bundlet {

class ErrorReport {
 public:
  virtual ~ErrorReport() = default;
  // Shows `message` with the closing sentence and waits until the user has
  // read it. The message is only read; the caller keeps it.
  virtual void error_box(const char* message) = 0;
};

// Reports `template_text` with its placeholders filled by `argument`; falls
// back to the memory message when the filled text cannot be made.
void report_filled(ErrorReport& report, const char* template_text, const char* argument);

}  // namespace bundlet
