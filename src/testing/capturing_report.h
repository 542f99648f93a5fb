// An error reporter that keeps the messages instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "text/error_report.h"

namespace bundlet {

class CapturingReport : public ErrorReport {
 public:
  void error_box(const char* message) override { messages.push_back(message); }
  // The one message reported, or "" when there was none; several are joined by " | ".
  std::string text() const {
    std::string joined;
    for (const std::string& message : messages) joined += (joined.empty() ? "" : " | ") + message;
    return joined;
  }
  std::vector<std::string> messages;
};

}  // namespace bundlet
