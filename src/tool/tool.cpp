#include "tool/tool.h"

#include <cstring>

#include "tool/tool_internal.h"

namespace bundlet {
namespace {

constexpr const char* VERSION = "bundlet 0.1.0";

constexpr const char* USAGE =
    "usage: bundlet pack -o OUT --description FILE --licence FILE --copyright FILE\n"
    "                    [--accept-word WORD] [--stub PATH] FILE...\n"
    "       bundlet list BUNDLE\n"
    "       bundlet verify BUNDLE\n"
    "       bundlet preview BUNDLE\n";

constexpr const char* HELP =
    "\n"
    "Packs files into a self-extracting bundle, and inspects bundles.\n"
    "\n"
    "  pack     Writes the bundle OUT: the stub program (bundlet-sfx beside this\n"
    "           tool, or --stub PATH) followed by the description, licence and\n"
    "           copyright texts (UTF-8, stored in code page 437) and up to 51\n"
    "           FILEs, stored under their base names with their modification\n"
    "           times. --accept-word puts the word the user must type in front\n"
    "           of the licence; a licence may also begin with @WORD@ itself.\n"
    "  list     Shows every entry of BUNDLE and its acceptance word.\n"
    "  verify   Checks that BUNDLE will run; prints ok or what is wrong.\n"
    "  preview  Prints, as text, every screen a person meets before the copy:\n"
    "           the notice and each page of the licence.\n"
    "\n"
    "  --help     Shows this text.\n"
    "  --version  Shows the version.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 usage error.\n";

// The options of pack that take a value; "-o" is short for "--output".
bool is_pack_option(const std::string& name) {
  for (const char* known : {"--output", "--description", "--licence", "--copyright",
                            "--accept-word", "--stub"}) {
    if (name == known) return true;
  }
  return false;
}

// Splits the words after the command; "--name value", "--name=value" and
// "--" (only arguments follow) are understood.
int parse(int argc, char** argv, bool takes_options, CommandLine& line, std::ostream& err) {
  bool options_done = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (options_done || word.empty() || word[0] != '-' || word == "-") {
      line.arguments.push_back(word);
      continue;
    }
    if (word == "--") {
      options_done = true;
      continue;
    }
    std::string name = word == "-o" ? "--output" : word.substr(0, word.find('='));
    if (!takes_options || !is_pack_option(name)) return usage_error(err, "unknown option '" + word + "'");
    if (word.find('=') != std::string::npos) {
      line.options[name] = word.substr(word.find('=') + 1);
    } else if (i + 1 < argc) {
      line.options[name] = argv[++i];
    } else {
      return usage_error(err, "option '" + word + "' needs a value");
    }
  }
  return EXIT_DONE;
}

int one_bundle(const char* command, const CommandLine& line, std::ostream& err,
               std::string& bundle) {
  if (line.arguments.size() != 1) {
    return usage_error(err, std::string(command) + " takes one BUNDLE");
  }
  bundle = line.arguments[0];
  return EXIT_DONE;
}

}  // namespace

int usage_error(std::ostream& err, const std::string& problem) {
  err << "bundlet: " << problem << "\n" << USAGE;
  return EXIT_USAGE;
}

int run_tool(int argc, char** argv, ToolFiles io, std::ostream& out, std::ostream& err) {
  if (argc < 2) return usage_error(err, "no command given");
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    out << USAGE << HELP;
    return EXIT_DONE;
  }
  if (command == "--version") {
    out << VERSION << "\n";
    return EXIT_DONE;
  }
  bool known = command == "pack" || command == "list" || command == "verify" ||
               command == "preview";
  if (!known) return usage_error(err, "unknown command '" + command + "'");
  CommandLine line;
  if (int status = parse(argc, argv, command == "pack", line, err)) return status;
  if (command == "pack") return pack_command(line, io.whole, out, err);
  std::string bundle;
  if (int status = one_bundle(command.c_str(), line, err, bundle)) return status;
  if (command == "list") return list_command(bundle, io, out, err);
  if (command == "preview") return preview_command(bundle, io, out, err);
  return verify_command(bundle, io, out, err);
}

}  // namespace bundlet
