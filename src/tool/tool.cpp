/*
 * Parses bundlet's command line and hands each command to its implementation, answering help and
 * version itself, and provides two helpers that write files through FileLayer. The COMMANDS table
 * gives each command its usage, help text and accepted options. find_command, both help printers
 * and the option parser all read that table, so a new command or option goes there and into
 * run_command's dispatch. Words are split GNU-style into CommandLine arguments and a map keyed by
 * long option names; pack then takes its FILEs and every other command exactly one bundle.
 * run_tool wraps the run and turns an output stream that could not be flushed into a failure.
 */
#include "tool/tool.h"

#include <algorithm>
#include <cstring>

#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// The tool's version, and the format of the bundles it writes and reads.
constexpr const char* VERSION =
    "bundlet " BUNDLET_VERSION_TEXT "\n"
    "bundle format: index table ending in the FIT002 trailer, with the extension block\n"
    "(XXH3-64 checksums and permission bits, entry records of 12 bytes)\n";

// Each command: its usage line(s), what its --help says beneath them, and
// its options, blank-separated, a trailing "=" on those that take a value.
struct CommandHelp {
  const char* name;
  const char* usage;
  const char* help;
  const char* options;
};

// The order here is the order in which usage_lines prints the commands; a word not in this table
// is answered as an unknown command before any of its options are parsed.
constexpr CommandHelp COMMANDS[] = {
    {"pack",
     "bundlet pack -o OUT --description FILE --licence FILE --copyright FILE\n"
     "                    [--accept-word WORD] [--publisher NAME] [--product NAME]\n"
     "                    [--stub PATH] FILE [--as NAME]...\n",
     "Writes the bundle OUT: the stub program followed by the three texts and up\n"
     "to 51 FILEs, stored under their base names (at most 12 bytes) with their\n"
     "modification times. OUT appears whole or not at all; it may not be one of\n"
     "the inputs, \"-\", or anything but a regular file.\n"
     "\n"
     "  -o, --output OUT      the bundle to write\n"
     "  FILE --as NAME        stores FILE under NAME instead of its base name\n"
     "  --description FILE    shown at the top of the notice (3 rows of 70 columns)\n"
     "  --licence FILE        shown page by page (at most 7,500 bytes); also --license\n"
     "  --copyright FILE      shown under the description (6 rows of 72 columns)\n"
     "  --accept-word WORD    the word to type on the last licence page; a licence\n"
     "                        may instead begin with the header @WORD@\n"
     "  --publisher NAME      who grants the right to copy and distribute the bundle,\n"
     "                        named on the notice (\"You are authorized by NAME ...\");\n"
     "                        without it the notice names Vantor\n"
     "  --product NAME        what the messages call the files (\"The NAME software\n"
     "                        files were not copied.\"); without it, Bundlet\n"
     "  --stub PATH           the program a bundle is made of; by default the\n"
     "                        bundlet-sfx installed with this tool\n"
     "\n"
     "Texts are UTF-8 (UTF-16 is converted) and stored in code page 437: curly\n"
     "quotes, dashes, the ellipsis, (c), (R) and (TM) are stored in plain forms;\n"
     "any other character that code page 437 lacks is refused with its file, line\n"
     "and column. A TAB becomes blanks up to the next multiple of 8 columns in\n"
     "the description and copyright, one blank in the licence (it flows). PDF,\n"
     "RTF, HTML and word processors' files are refused.\n"
     "\n"
     "With SOURCE_DATE_EPOCH set, no file is dated later than it. Dates are\n"
     "stored in local time: TZ=UTC makes a bundle the same in every time zone.\n"
     "\n"
     "Names are converted as the texts are and hold at most 40 bytes.\n",
     "--output= --description= --licence= --copyright= --accept-word= --publisher= --product= "
     "--stub= --as="},
    {"list", "bundlet list [--long | --json] BUNDLE\n",
     "Shows every entry of BUNDLE with its size, date and permission bits, the\n"
     "publisher's and product's names, and the acceptance word.\n"
     "\n"
     "  --long    adds each entry's offset and checksum\n"
     "  --json    prints one JSON document instead: every entry with its name,\n"
     "            role, size, offset, date (ISO 8601, local time), mode and\n"
     "            checksum, the names and the acceptance word\n",
     "--long --json"},
    {"verify", "bundlet verify [--json] BUNDLE\n",
     "Checks that BUNDLE will run and recomputes the checksum of every entry;\n"
     "prints ok, or what is wrong (each damaged entry by name) with exit status 1.\n"
     "\n"
     "  --json    prints one JSON document instead: what list --json prints, with\n"
     "            \"ok\", the \"problem\" that stops the bundle from running, and\n"
     "            whether each entry is \"damaged\"\n",
     "--json"},
    {"preview", "bundlet preview [--page N] [--html FILE] BUNDLE\n",
     "Prints, as text, every screen of a run of BUNDLE, in the run's order and as\n"
     "the run composes them: the notice, each licence page (the last with its\n"
     "empty acceptance field), the existing-files warning as it looks when every\n"
     "file exists, \"Copy Incomplete\" (shown when the user leaves there),\n"
     "\"Copying in Progress\" and \"Copy Complete\".\n"
     "\n"
     "  --page N       prints licence page N alone (1 is the first)\n"
     "  --html FILE    writes the screens to FILE as one HTML page instead, in\n"
     "                 their colours (no scripts, no outside files; - for\n"
     "                 standard output)\n",
     "--page= --html="},
    {"licence", "bundlet licence BUNDLE\n",
     "Prints the licence of BUNDLE as text, to be read before an extract.\n", ""},
    {"extract", "bundlet extract BUNDLE --accept-licence [--target DIR] [--overwrite] [--quiet]\n",
     "Installs the files of BUNDLE without a terminal, for scripts and\n"
     "containers, as the bundle's own --accept-licence form does. The texts and\n"
     "every file are checked against their checksums first: a damaged bundle\n"
     "writes nothing. Each file is written under a temporary name and put in\n"
     "place only when complete and sound, with its recorded date, time and\n"
     "mode; a link of its name is replaced, never followed. One line is printed\n"
     "per file, and a summary.\n"
     "\n"
     "  --accept-licence       says that the licence (bundlet licence BUNDLE) is\n"
     "                         accepted; nothing is written without it. Also\n"
     "                         --accept-license\n"
     "  -C, --target DIR       writes into DIR instead of the current directory,\n"
     "                         creating it (with its parents) when missing. Also\n"
     "                         --directory\n"
     "  --overwrite            replaces files that exist; without it, a bundle whose\n"
     "                         files exist is refused before anything is written\n"
     "  -q, --quiet            prints nothing but what went wrong\n"
     "\n"
     "Exit status 0 only when every file is in place.\n",
     "--directory= --accept-licence --overwrite --quiet"},
    {"help", "bundlet help [COMMAND]\n",
     "Shows what COMMAND does and its options, as 'bundlet COMMAND --help' does;\n"
     "without COMMAND, the usage of every command.\n",
     ""},
};

// Printed after usage_lines for a bare help, --help or -h; its leading newline leaves a blank line
// under the last usage line.
constexpr const char* HELP =
    "\n"
    "Packs files into a self-extracting bundle, inspects bundles, and installs one\n"
    "without a terminal.\n"
    "'bundlet COMMAND --help' tells more of each command.\n"
    "\n"
    "  -h, --help     Shows this text.\n"
    "  -V, --version  Shows the version and the bundle format.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 usage error.\n";

// Exact, case-sensitive match on the command word; nullptr for anything else, which callers report
// as an unknown command.
const CommandHelp* find_command(const std::string& name) {
  for (const CommandHelp& command : COMMANDS) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

std::string usage_lines() {
  std::string lines;
  for (const CommandHelp& command : COMMANDS) {
    // The first usage gets the "usage: " prefix and every later one seven blanks, so they line up.
    // Each usage already ends in a newline, and pack's continuation lines carry their own indent.
    lines += (lines.empty() ? "usage: " : "       ") + std::string(command.usage);
  }
  return lines;
}

bool is_help(const std::string& word) { return word == "--help" || word == "-h"; }

// "bundlet COMMAND --help" (anywhere among its words) or "bundlet help COMMAND".
const CommandHelp* help_asked(int argc, char** argv) {
  // argv[1] exists because run_command refuses argc < 2 before calling here.
  std::string first = argv[1];
  // Only the exact form "help WORD" is handled here: "help --help" shows the help command's own
  // text, and an unknown WORD yields nullptr, which run_command then reports.
  if (first == "help" && argc == 3) return find_command(is_help(argv[2]) ? "help" : argv[2]);
  const CommandHelp* command = find_command(first);
  // Words after "--" are arguments, so "list -- --help" treats --help as a bundle name rather than
  // as a request for help.
  for (int i = 2; command && i < argc; ++i) {
    if (std::string(argv[i]) == "--") break;
    // This runs before parse, so "pack --level 9 --help" prints pack's help instead of refusing
    // --level.
    if (is_help(argv[i])) return command;
  }
  return nullptr;
}

// The option `name` as `command` knows it: 0 unknown, 1 a flag, 2 taking
// a value.
int option_kind(const CommandHelp& command, const std::string& name) {
  // Padding with blanks makes find match whole tokens only: for verify, " --json " is found,
  // "--js" matches nothing, and a trailing "=" separates a value-taking option from a flag of the
  // same name.
  std::string options = std::string(" ") + command.options + " ";
  if (options.find(" " + name + " ") != std::string::npos) return 1;
  if (options.find(" " + name + "= ") != std::string::npos) return 2;
  return 0;
}

// The long name of a short option or of another spelling.
std::string long_name(const std::string& name) {
  // Applied before option_kind, so the table and the CommandLine map only ever hold long
  // spellings: "-C", "--target" and "--directory" all land under "--directory".
  if (name == "-o") return "--output";
  if (name == "-C" || name == "--target") return "--directory";
  if (name == "-q") return "--quiet";
  if (name == "--license") return "--licence";
  if (name == "--accept-license") return "--accept-licence";
  return name;
}

// One option word split into its name and, when attached ("--name=value",
// "-oVALUE"), its value.
struct OptionWord {
  std::string name;
  std::string value;
  bool attached = false;
};

// Examples: "--stub=/x" gives "--stub" with "/x" attached; "-oOUT" gives "--output" with "OUT"
// attached; "-q" gives "--quiet" with nothing attached.
OptionWord split_option(const std::string& word) {
  OptionWord option;
  if (word.compare(0, 2, "--") == 0) {
    size_t equals = word.find('=');
    option.name = word.substr(0, equals);
    option.attached = equals != std::string::npos;
    if (option.attached) option.value = word.substr(equals + 1);
  } else {
    // A short option is always one letter after the dash, so anything past the second character is
    // an attached value; "-qv" is then a flag with a value, which parse refuses.
    option.name = word.substr(0, 2);
    option.attached = word.size() > 2;
    option.value = word.substr(2);
  }
  option.name = long_name(option.name);
  return option;
}

// Splits the words after the command, as GNU tools do: "--name value",
// "--name=value", "-o value", "-ovalue", and "--" (only arguments follow).
// A flag is kept with the value "yes". "--as NAME" belongs to the FILE
// just before it.
int parse(int argc, char** argv, const CommandHelp& command, CommandLine& line,
          std::ostream& err) {
  // options_done is set by "--"; after_argument records whether the previous word was an argument,
  // which is how --as knows it follows a FILE.
  bool options_done = false;
  bool after_argument = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    // Words without a leading dash, an empty word and a lone "-" are kept as arguments in order;
    // after "--" every word is.
    if (options_done || word.empty() || word[0] != '-' || word == "-") {
      line.arguments.push_back(word);
      after_argument = true;
      continue;
    }
    // A value-taking option consumes its next word without setting after_argument, so "pack F --as
    // N -o OUT" works while in "pack F -o OUT --as N" the --as follows OUT and is refused.
    bool renames = after_argument;
    after_argument = false;
    if (word == "--") {
      options_done = true;
      continue;
    }
    OptionWord option = split_option(word);
    int kind = option_kind(command, option.name);
    if (kind == 0) return usage_error(err, "unknown option '" + word + "'", command.name);
    if (kind == 1 && option.attached) {
      return usage_error(err, "option '" + option.name + "' takes no value", command.name);
    }
    // Flags store "yes"; callers only test whether the key is present.
    std::string value = "yes";
    if (kind == 2 && option.attached) {
      value = option.value;
    } else if (kind == 2 && i + 1 < argc) {
      // The next word is taken as the value even when it starts with a dash, so "--stub -x" stores
      // "-x".
      value = argv[++i];
    } else if (kind == 2) {
      return usage_error(err, "option '" + option.name + "' needs a value", command.name);
    }
    if (option.name == "--as") {
      if (!renames) {
        return usage_error(err, "--as NAME follows the FILE it names: pack FILE --as NAME",
                           command.name);
      }
      // Keyed by the index of the FILE just pushed; a second --as for the same FILE replaces the
      // first.
      line.stored_as[line.arguments.size() - 1] = value;
    } else {
      // A repeated option keeps its last value.
      line.options[option.name] = value;
    }
  }
  return EXIT_DONE;
}

// Every command except pack takes exactly one argument, the bundle path; zero or several are a
// usage error naming the command.
int one_bundle(const char* command, const CommandLine& line, std::ostream& err,
               std::string& bundle) {
  if (line.arguments.size() != 1) {
    return usage_error(err, std::string(command) + " takes one BUNDLE", command);
  }
  bundle = line.arguments[0];
  return EXIT_DONE;
}

}  // namespace

// Always two lines, the problem and where to read more, and always EXIT_USAGE; with an empty
// command the hint points at the general --help.
int usage_error(std::ostream& err, const std::string& problem, const std::string& command) {
  err << "bundlet: " << problem << "\n"
      << "Try 'bundlet " << (command.empty() ? "" : command + " ") << "--help'.\n";
  return EXIT_USAGE;
}

namespace {

int run_command(int argc, char** argv, ToolFiles io, std::ostream& out, std::ostream& err) {
  if (argc < 2) return usage_error(err, "no command given");
  std::string command = argv[1];
  // Help is answered before options are parsed, so it succeeds even next to unknown options or
  // missing arguments.
  if (const CommandHelp* help = help_asked(argc, argv)) {
    out << "usage: " << help->usage << "\n" << help->help;
    return EXIT_DONE;
  }
  // A known command after "help" was answered above.
  if (command == "help" && argc == 3 && !is_help(argv[2])) {
    return usage_error(err, "unknown command '" + std::string(argv[2]) + "'");
  }
  // More than one word after help, unless one of them was a --help or -h already answered above.
  if (command == "help" && argc > 3) return usage_error(err, "help takes one COMMAND", "help");
  // A bare "help", "--help" or "-h" as the first word prints every usage followed by the general
  // text.
  if (is_help(command) || command == "help") {
    out << usage_lines() << HELP;
    return EXIT_DONE;
  }
  if (command == "--version" || command == "-V") {
    out << VERSION;
    return EXIT_DONE;
  }
  const CommandHelp* known = find_command(command);
  if (!known) return usage_error(err, "unknown command '" + command + "'");
  CommandLine line;
  // parse returns 0 on success, so any nonzero status is a usage error it has already printed.
  if (int status = parse(argc, argv, *known, line, err)) return status;
  // pack is dispatched before the one-bundle check because it takes several FILEs.
  if (command == "pack") return pack_command(line, io, out, err);
  std::string bundle;
  if (int status = one_bundle(command.c_str(), line, err, bundle)) return status;
  if (command == "list") return list_command(bundle, line, io, out, err);
  if (command == "preview") return preview_command(bundle, line, io, out, err);
  if (command == "licence") return licence_command(bundle, io, out, err);
  if (command == "extract") return extract_command(bundle, line, io, out, err);
  // help always returned earlier and every other command in the table has been dispatched, so only
  // verify reaches this line.
  return verify_command(bundle, line, io, out, err);
}

}  // namespace

// write_file takes a 32-bit count, so larger buffers go in pieces of at most 2^30 bytes:
// 2,500,000,000 bytes become 1,073,741,824 + 1,073,741,824 + 352,516,352. A zero count writes
// nothing and returns 1; the first failed piece returns 0, with the earlier pieces already
// written.
int write_piece(FileLayer& files, FileHandle handle, const char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count - done, size_t(1) << 30));
    if (!files.write_file(handle, piece, bytes + done)) return 0;
    done += piece;
  }
  return 1;
}

// Creates path, lets produce write its bytes through the handle, sets mode and closes. Returns
// false with problem set when a step fails; a problem that produce already set is kept, otherwise
// the message is the path followed by the system's error text.
bool write_new_file(FileLayer& files, const std::string& path, uint16_t mode,
                    const std::function<bool(FileHandle)>& produce, std::string& problem) {
  auto failure = [&] {
    int error = files.last_error();
    // last_error 0 means the layer gave no system reason, so a general phrase is used instead.
    return path + ": " + (error != 0 ? std::strerror(error) : "could not be written");
  };
  FileHandle handle = files.create_file(path.c_str(), PLACE_REPLACING);
  if (handle == 0) {
    problem = failure();
    return false;
  }
  if (!produce(handle)) {
    if (problem.empty()) problem = failure();
    // When produce fails, the half-written file is passed to abandon_file instead of close_file.
    files.abandon_file(handle);
    return false;
  }
  // The mode is set on the still-open handle, before close_file.
  files.set_file_mode(handle, mode);
  if (!files.close_file(handle)) {
    problem = failure();
    return false;
  }
  return true;
}

int run_tool(int argc, char** argv, ToolFiles io, std::ostream& out, std::ostream& err) {
  int status = run_command(argc, argv, io, out, err);
  // What was printed must have arrived: a full disk or a closed pipe fails.
  if (!out.flush()) {
    err << "bundlet: the output could not be written\n";
    // A failed flush replaces whatever status the command returned with 1, including a usage
    // error's 2.
    return EXIT_REFUSED;
  }
  return status;
}

}  // namespace bundlet
