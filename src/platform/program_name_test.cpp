#include "platform/program_name.h"

#include <gtest/gtest.h>

namespace bundlet {
namespace {

TEST(ShownProgramName, BaseNameOfTheStartPathInCodePage437) {
  const struct {
    const char* start_path;
    const char* shown;
  } cases[] = {
      {"./SETUP", "SETUP"},
      {"/opt/kits/caf\xc3\xa9.run", "caf\x82.run"},    // é is 82h
      {"\xe6\x97\xa5\xe6\x9c\xac.run", "??.run"},       // characters CP437 lacks
      {"bad\xff\xfe.run", "bad??.run"},                 // no UTF-8 at all
      {"tab\there", "tab?here"},                        // a control character
      {"\xe2\x97\x99x", "?x"},                          // a glyph CP437 keeps among its controls
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_program_name(c.start_path, "/tmp/own/file"), c.shown) << c.start_path;
  }
}

TEST(ShownProgramName, EmptyOrDirectoryStartPathTakesTheOwnFile) {
  for (const char* start_path : {"", "kits/", "/", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(shown_program_name(start_path, "/home/me/caf\xc3\xa9.run"), "caf\x82.run")
        << (start_path ? start_path : "(null)");
  }
}

}  // namespace
}  // namespace bundlet
