/*
 * Checks the command-line surface through the kit's run helper, which returns the exit status and
 * both streams. Usage errors must exit with 2 and print exactly two lines. Help and version go to
 * standard output with status 0. list, verify, preview and pack must refuse an input that is not a
 * regular file with status 1.
 */
#include "tool/tool_test_kit.h"

namespace bundlet {
namespace {

TEST_F(Tool, UsageErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> words;
    std::string first_line;
  } cases[] = {
      {{}, "bundlet: no command given"},
      {{"unpack", "x"}, "bundlet: unknown command 'unpack'"},
      {{"pack", "--level", "9"}, "bundlet: unknown option '--level'"},
      {{"list", "--all", "x"}, "bundlet: unknown option '--all'"},
      {{"list"}, "bundlet: list takes one BUNDLE"},
      {{"verify", "a", "b"}, "bundlet: verify takes one BUNDLE"},
      {{"pack", "--description", "d", "--licence", "l", "--copyright", "c", "F"},
       "bundlet: pack needs -o OUT"},
      {{"pack", "-o", "x", "--licence", "l", "--copyright", "c", "F"},
       "bundlet: pack needs --description"},
      {{"pack", "-o", "x", "--description", "d", "--licence", "l", "--copyright", "c"},
       "bundlet: pack needs at least one FILE to carry"},
      {{"pack", "F", "--stub"}, "bundlet: option '--stub' needs a value"},
  };
  // Each case is checked for its status, its exact first line, exactly two lines of error output,
  // and the "Try" hint.
  for (const Case& c : cases) {
    Result result = run(c.words);
    EXPECT_EQ(result.status, 2) << c.first_line;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
    // One line, and where to read more: the usage stays out of the way.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_NE(result.err.find("\nTry 'bundlet "), std::string::npos) << c.first_line;
  }
}

TEST_F(Tool, HelpAndVersion) {
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: bundlet pack -o OUT", 0), 0u);
  Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("bundlet 0.1.0\n", 0), 0u) << version.out;
}

TEST_F(Tool, EveryCommandRefusesAnInputThatIsNotAFile) {
  // A named pipe made with the shell's mkfifo exists but is not a regular file; the quoting
  // assumes the test path holds no single quote.
  ASSERT_EQ(std::system(("mkfifo '" + path("FIFO") + "'").c_str()), 0);
  for (const char* command : {"list", "verify", "preview"}) {
    Result result = run({command, path("FIFO")});
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_EQ(result.err, "bundlet: " + path("FIFO") + ": not a regular file\n") << command;
  }
  EXPECT_EQ(pack({path("FIFO")}).err, "bundlet: " + path("FIFO") + ": not a regular file\n");
}

TEST_F(Tool, EachCommandHasItsHelpOnStandardOutput) {
  for (const char* command : {"pack", "list", "verify", "preview"}) {
    // Both ways of asking, "COMMAND --help" and "help COMMAND", must give the same usage-first
    // text with nothing on standard error.
    for (auto words : {std::vector<std::string>{command, "--help"},
                       std::vector<std::string>{"help", command}}) {
      Result help = run(words);
      EXPECT_EQ(help.status, 0) << command;
      EXPECT_EQ(help.err, "");
      EXPECT_EQ(help.out.rfind(std::string("usage: bundlet ") + command, 0), 0u) << help.out;
    }
  }
  // -h counts as --help, and pack's help must mention the --license spelling.
  EXPECT_NE(run({"pack", "-h"}).out.find("--license"), std::string::npos);
  // A misspelt command after help is a usage error: status 2 and nothing on standard output.
  Result unknown = run({"help", "pakc"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err.rfind("bundlet: unknown command 'pakc'\n", 0), 0u) << unknown.err;
}

}  // namespace
}  // namespace bundlet
