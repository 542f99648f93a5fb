// A bundle without a terminal: `bundlet extract` and `bundlet licence` and a
// bundle's own unattended forms are these functions, so they agree on every
// file written, every message and every status.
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

// Where the forms say what they do; each call is one whole line without its
// line end. `out` is standard output, `err` standard error.
class LineOutput {
 public:
  virtual ~LineOutput() = default;
  virtual void out(const std::string& line) = 0;
  virtual void err(const std::string& line) = 0;
};

// An open bundle (its index read, its failures told to `report`) and how
// its lines begin.
struct UnattendedBundle {
  Archive& archive;
  KeptReport& report;
  std::string program;  // begins every line on `err`: "bundlet", or the bundle's name
  std::string about;    // begins a line about the bundle itself: "bundlet: PATH", or the name
};

struct InstallRequest {
  std::string target;  // the folder written into, created when missing; empty: the current one
  bool overwrite = false;
  bool quiet = false;  // nothing on `out`: only what went wrong is told
};

// Checks that the texts and every file agree with their checksums, saying
// on `err` what is damaged. 1 when sound, else 0. Nothing is written.
int check_whole_bundle(UnattendedBundle& bundle, LineOutput& output);

// Writes every file of the bundle into the request's target through
// `files`, one line each and a summary, stopping at the first failure.
// Nothing is written when the bundle is damaged anywhere, when the licence
// is larger than a run accepts or, without `overwrite`, when any file
// exists. Returns the exit status: 0 when every file is in place, else 1.
int install_unattended(UnattendedBundle& bundle, FileLayer& files, const InstallRequest& request,
                       LineOutput& output);

// Prints the licence as UTF-8 text, once the whole bundle is found sound,
// with the acceptance word where the licence has one. The exit status.
int print_licence(UnattendedBundle& bundle, LineOutput& output);

}  // namespace bundlet
