/*
 * Handles a bundle started with its own options: it parses argv, prints help, or reads the
 * bundle's index and hands it to list, verify, licence printing or the unattended install.
 * run_bundle_options returns NOT_OWN_OPTIONS when argv[1] is none of its words, 2 on a usage
 * error, and otherwise the chosen action's status. Help is answered before the index is read, and
 * the archive handle is closed once the chosen action returns. no_terminal_line builds the refusal
 * shown when no usable terminal exists, naming the same command the help text uses.
 */
#include "driver/bundle_options.h"

#include <cstring>

#include "archive/archive.h"
#include "driver/bundle_inspect.h"
#include "text/text_helpers.h"

namespace bundlet {
namespace {

// The bundle as its lines name it: the base name it was started by.
std::string bundle_name(const char* start_path, const char* own_path) {
  return escaped(program_name_of(start_path, own_path));
}

// The command that starts the bundle again, as it was started, quoted for a
// shell where it needs it.
std::string command_of(const char* start_path, const char* own_path) {
  // The path the user typed is preferred; the bundle's own path is used only when none was given
  // or it is empty.
  std::string path = start_path != nullptr && *start_path != '\0' ? start_path : own_path;
  bool plain = true;
  // A path made only of these characters is returned as typed; an empty path also counts as plain.
  // Any other path is single-quoted, with each quote written as '\'' so "it's" becomes 'it'\''s'.
  for (char c : path) {
    plain = plain && (std::strchr("/._-+,:@%", c) != nullptr || (c >= '0' && c <= '9') ||
                      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  }
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return escaped(quoted + "'");
}

std::string help_text(const std::string& name, const std::string& command) {
  return name + " is a self-extracting installer. Run in a terminal, it shows its\n"
         "notice and licence and, once the licence is accepted, writes its files\n"
         "into the current directory.\n"
         "\n"
         "usage: " + command + "                  the install in a terminal\n"
         "       " + command + " --help           this text\n"
         "       " + command + " --list           the files, with sizes, dates and modes\n"
         "       " + command + " --verify         checks every file against its checksum\n"
         "       " + command + " --licence        prints the licence\n"
         "       " + command + " --accept-licence [--target DIR] [--overwrite] [--quiet]\n"
         "\n"
         "--accept-licence installs without a terminal, the licence accepted: the\n"
         "whole bundle is checked first and nothing is written when it is damaged.\n"
         "  --target DIR   writes into DIR, created when missing (default: the\n"
         "                 current directory)\n"
         "  --overwrite    replaces files that exist; without it, existing files\n"
         "                 stop the install before anything is written\n"
         "  --quiet        prints nothing but what went wrong\n"
         "\n"
         "Exit status of these options: 0 done, 1 refused or failed, 2 usage error.\n"
         "The install in a terminal keeps its own: 1 when every file was copied or\n"
         "the run ended before the copy, 0 when the copy stopped part-way.";
}

enum OwnForm { FORM_NONE, FORM_HELP, FORM_LIST, FORM_VERIFY, FORM_LICENCE, FORM_INSTALL };

OwnForm form_of(const std::string& word) {
  // Each option is an exact, whole word; the licence options accept both spellings.
  if (word == "--help") return FORM_HELP;
  if (word == "--list") return FORM_LIST;
  if (word == "--verify") return FORM_VERIFY;
  if (word == "--licence" || word == "--license") return FORM_LICENCE;
  if (word == "--accept-licence" || word == "--accept-license") return FORM_INSTALL;
  return FORM_NONE;
}

// The options after --accept-licence; false with `problem` on a word that
// does not belong there.
bool parse_install(int argc, char** argv, InstallRequest& request, std::string& problem) {
  // Words start at index 2 because argv[1] is the --accept-licence word itself. A later --target
  // replaces an earlier one.
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--overwrite") {
      request.overwrite = true;
    } else if (word == "--quiet") {
      request.quiet = true;
    } else if (word.compare(0, 9, "--target=") == 0 && word.size() > 9) {
      request.target = word.substr(9);
    } else if (word == "--target" && i + 1 < argc && argv[i + 1][0] != '\0') {
      request.target = argv[++i];
    } else if (word == "--target" || word == "--target=") {
      problem = "option '--target' needs a value";
      return false;
    } else {
      problem = "unknown option '" + escaped(word) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string no_terminal_line(const char* start_path, const char* own_path,
                             const std::string& why_not) {
  std::string command = command_of(start_path, own_path);
  // Without a terminal at all the line says all; a terminal that cannot be
  // used is named.
  std::string why;
  const std::string plain = "is not a terminal";
  // A reason ending in "is not a terminal" is dropped as adding nothing; any other reason is
  // escaped and shown in parentheses.
  if (why_not.size() < plain.size() ||
      why_not.compare(why_not.size() - plain.size(), plain.size(), plain) != 0) {
    why = " (" + escaped(why_not) + ")";
  }
  return bundle_name(start_path, own_path) + ": this installer needs an interactive terminal" +
         why + "; to install without one: " + command +
         " --accept-licence [--target DIR] (" + command + " --licence shows the licence)";
}

bool has_bundle_option(int argc, char** argv) {
  return argc >= 2 && form_of(argv[1]) != FORM_NONE;
}

int run_bundle_options(int argc, char** argv, FileLayer& files, const char* own_path,
                       const char* start_path, LineOutput& output) {
  OwnForm form = argc >= 2 ? form_of(argv[1]) : FORM_NONE;
  if (form == FORM_NONE) return NOT_OWN_OPTIONS;
  std::string name = bundle_name(start_path, own_path);
  std::string command = command_of(start_path, own_path);
  InstallRequest request;
  std::string problem;
  // Only --accept-licence takes further words. For any other option, one extra word is a usage
  // error with its own message.
  if (form == FORM_INSTALL ? !parse_install(argc, argv, request, problem) : argc > 2) {
    if (problem.empty()) problem = escaped(argv[1]) + " takes no further words";
    output.err(name + ": " + problem + "; " + command + " --help tells more");
    return 2;
  }
  // Help needs no archive, so it works even on a damaged bundle.
  if (form == FORM_HELP) {
    output.out(help_text(name, command));
    return 0;
  }
  KeptReport report;
  Archive archive(files, report);
  if (!read_index(archive, own_path, start_path)) {
    output.err(name + ": " + index_refusal(archive, report.message));
    return 1;
  }
  UnattendedBundle bundle{archive, report, name, name};
  // The switch always sets the status; 1 is only a starting value.
  int status = 1;
  switch (form) {
    case FORM_LIST: status = list_bundle(bundle, output); break;
    case FORM_VERIFY: status = verify_bundle(bundle, output); break;
    case FORM_LICENCE: status = print_licence(bundle, output); break;
    default: status = install_unattended(bundle, files, request, output); break;
  }
  files.close_file(archive.handle);
  return status;
}

}  // namespace bundlet
