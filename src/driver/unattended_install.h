// The install without a terminal: `bundlet extract` and a bundle's own
// unattended form are this one function, so they agree on every file
// written, every message and every status.
#pragma once

#include <string>

#include "archive/archive.h"
#include "platform/file_layer.h"
#include "text/error_report.h"

namespace bundlet {

// Keeps the message the run would have shown in its error box.
class KeptReport : public ErrorReport {
 public:
  void error_box(const char* text) override { message = text; }
  std::string message;
};

// Where the install says what it does; each call is one whole line without
// its line end. `out` is standard output, `err` standard error.
class InstallOutput {
 public:
  virtual ~InstallOutput() = default;
  virtual void out(const std::string& line) = 0;
  virtual void err(const std::string& line) = 0;
};

struct InstallRequest {
  std::string program;  // begins every line on `err`: "bundlet", or the bundle's name
  std::string target;   // the folder written into; empty: the current directory
  bool overwrite = false;
};

// Writes every file of `archive` (its index read, its failures told to
// `report`) into the request's target through `files`, one line each,
// stopping at the first failure. Nothing is written when the licence is
// larger than a run accepts or, without `overwrite`, when any file exists.
// Returns the exit status: 0 when every file is in place, else 1.
int install_unattended(Archive& archive, KeptReport& report, FileLayer& files,
                       const InstallRequest& request, InstallOutput& output);

}  // namespace bundlet
