// bundlet pack: texts converted to code page 437, the bundle checked
// against what the format carries, then written a piece at a time through
// the file layer and put in place whole.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>

#include "archive/bundle_writer.h"
#include "archive/stub_mark.h"
#include "licence/licence.h"
#include "platform/file_facts.h"
#include "text/cp437.h"
#include "tool/pack_text.h"
#include "text/messages.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

// UTF-8 to code page 437 for a word given on the command line; `what`
// names it in the message.
bool to_cp437(const std::string& what, const std::string& utf8, std::string& text,
              std::string& problem) {
  size_t bad = 0;
  if (utf8_to_cp437(utf8, text, bad)) return true;
  problem = what + ": byte offset " + std::to_string(bad) + ": ";
  char32_t code_point = 0;
  int length = 0;
  if (decode_utf8(utf8, bad, code_point, length)) {
    problem += "character " + code_point_name(code_point) + " is not in code page 437";
  } else {
    problem += "not valid UTF-8";
  }
  return false;
}

// One of the three texts: its option, its name in messages, the most bytes
// it may hold in code page 437, and how its TABs become blanks.
struct TextRole {
  const char* option;
  const char* what;
  uint64_t limit;
  TabRule tabs;
};

constexpr TextRole TEXT_ROLES[] = {
    {"--description", "description", MAX_ENTRY_READ - 1, TABS_TO_STOPS},
    {"--licence", "licence", LICENCE_SIZE_LIMIT, TABS_TO_ONE_BLANK},
    {"--copyright", "copyright", MAX_ENTRY_READ - 1, TABS_TO_STOPS},
};

// A character of code page 437 takes at most 3 bytes of UTF-8 (2 of UTF-16),
// plus a byte order mark: a larger file cannot fit, and is not read.
constexpr uint64_t MAX_SOURCE_BYTES_PER_BYTE = 3;

// Reads one text into `text`. Its size is checked first, then every
// character refused is told (the first MAX_PROBLEMS_TOLD of them), and so
// is what was converted.
bool read_text(WholeFiles& whole, const std::string& path, const TextRole& role,
               std::string& text, std::ostream& err) {
  std::string raw, problem;
  FileFacts facts;
  if (!whole.read_facts(path, facts, problem)) {
    err << "bundlet: " << problem << "\n";
    return false;
  }
  std::string limit = "a " + std::string(role.what) + " holds at most " +
                      std::to_string(role.limit) + " bytes in code page 437";
  if (facts.size > MAX_SOURCE_BYTES_PER_BYTE * role.limit + 3) {
    err << "bundlet: " << path << " is " << facts.size << " bytes, far too large: " << limit << "\n";
    return false;
  }
  if (!whole.read_whole(path, raw, problem)) {
    err << "bundlet: " << problem << "\n";
    return false;
  }
  PackText converted = convert_pack_text(raw, role.tabs);
  if (!converted.refusal.empty()) {
    err << "bundlet: " << path << ": " << converted.refusal << "\n";
    return false;
  }
  uint64_t stored = converted.bytes.size() + converted.problem_count;
  if (stored > role.limit) {
    err << "bundlet: " << path << ": " << stored << " bytes in code page 437, "
        << stored - role.limit << " too many: " << limit << "\n";
    return false;
  }
  for (const std::string& each : converted.problems) err << "bundlet: " << path << ":" << each << "\n";
  if (converted.problem_count > converted.problems.size()) {
    err << "bundlet: " << path << ": and " << converted.problem_count - converted.problems.size()
        << " more characters that code page 437 lacks\n";
  }
  for (const std::string& note : converted.notes) err << "bundlet: note: " << path << ": " << note << "\n";
  text = std::move(converted.bytes);
  return converted.problem_count == 0;
}

// All three texts, so that every problem in them is told at once.
bool read_texts(const CommandLine& line, WholeFiles& whole, BundleSpec& spec, std::ostream& err) {
  std::string* texts[] = {&spec.description, &spec.licence, &spec.copyright};
  bool all = true;
  for (size_t i = 0; i < 3; ++i) {
    const TextRole& role = TEXT_ROLES[i];
    all = read_text(whole, line.options.at(role.option), role, *texts[i], err) && all;
  }
  return all;
}

// Why `path` cannot be carried when it is no regular file; a folder gets
// the way to ship a tree.
std::string not_a_file(WholeFiles& whole, const std::string& path, const std::string& problem) {
  FileFacts facts;
  if (whole.path_kind(path, facts) != PATH_DIRECTORY) return problem;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string name = base_name(folder.c_str());
  return path + " is a folder: a bundle carries flat files; to ship a tree, pack a tarball of it "
         "(tar -czf " + name + ".tar.gz " + folder + ") and a README that says how to unpack it";
}

// SOURCE_DATE_EPOCH, as reproducible builds set it: no file is dated later
// than it, and dates are taken in UTC, so that the packer's zone is no input.
struct SourceDate {
  bool set = false;
  int64_t epoch = 0;
};

// SOURCE_DATE_EPOCH from the environment; false with `problem` when it is
// set but no count of seconds.
bool read_source_date(SourceDate& date, std::string& problem) {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value) return true;
  std::string text = value;
  bool digits = text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    problem = "SOURCE_DATE_EPOCH '" + text + "' is not a number of seconds since 1970";
    return false;
  }
  date.set = true;
  date.epoch = std::stoll(text);
  return true;
}

// The file is streamed into the bundle when it is written, never held whole.
// It is stored under `name`: its base name, or the one given with --as.
bool read_bundle_file(WholeFiles& whole, const std::string& path, const std::string& name,
                      const SourceDate& source_date, BundleFile& file, std::string& problem) {
  file.name = name;
  FileFacts facts;
  if (!whole.read_facts(path, facts, problem)) {
    problem = not_a_file(whole, path, problem);
    return false;
  }
  problem = check_file_size(file.name, facts.size);
  if (!problem.empty()) return false;
  file.date = facts.date;
  file.time = facts.time;
  if (source_date.set) {
    dos_time_of(std::min(facts.modified, source_date.epoch), true, file.date, file.time);
  }
  file.mode = facts.mode;
  file.source = path;
  file.source_size = facts.size;
  return true;
}

// Why the names the files are stored under cannot be carried: a name of its
// own that does not fit gets the way to store it under another with --as,
// a name given twice both its paths.
std::string check_names(const CommandLine& line, const std::vector<BundleFile>& files) {
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& path = line.arguments[i];
    std::string problem = check_file_name(files[i].name);
    if (!problem.empty()) {
      if (line.stored_as.count(i)) return "--as " + line.stored_as.at(i) + ": " + problem;
      return problem + "; store it under another name: pack ... " + path + " --as NAME";
    }
    auto [first, added] = seen.emplace(files[i].name, i);
    if (!added) {
      return "file name \"" + files[i].name + "\" is given twice: " +
             line.arguments[first->second] + " and " + path +
             "; store one under another name with --as NAME";
    }
  }
  return "";
}

// Why the word given with --accept-word cannot be typed as given, or "".
std::string check_word_given(const std::string& word) {
  if (word.empty()) {
    return "--accept-word: the word is empty; leave the option out to accept with ENTER alone";
  }
  if (word.front() == ' ' || word.back() == ' ') {
    return "--accept-word '" + word + "': blanks before or after the word cannot be seen on "
           "screen; give the word alone";
  }
  return "";
}

// bundlet-sfx beside the tool (the build tree), else where the installed
// tool keeps it.
std::string default_stub(WholeFiles& whole) {
  std::string beside = own_directory() + "/bundlet-sfx";
  FileFacts facts;
  if (whole.path_kind(beside, facts) != PATH_NONE) return beside;
  return own_directory() + "/" + STUB_FROM_TOOL + "/bundlet-sfx";
}

// The word given with --accept-word needs no header of its own when the
// licence already begins with that word's header.
void take_accept_word(const std::string& word, BundleSpec& spec) {
  if (spec.licence.rfind("@" + word + "@", 0) != 0) spec.accept_word = word;
}

// A publisher's or product's name given as `option`, converted as the
// texts are; false with `problem` when it cannot be stored.
bool take_name(const std::string& option, const std::string& utf8, std::string& name,
               std::string& problem, std::ostream& err) {
  PackText converted = convert_pack_text(utf8);
  if (!converted.refusal.empty()) {
    problem = option + ": " + converted.refusal;
    return false;
  }
  if (!converted.problems.empty()) {
    // A name is one line: its problems are told by column.
    std::string where = converted.problems.front();
    if (where.rfind("1:", 0) == 0) where = "column " + where.substr(2);
    problem = option + " \"" + utf8 + "\": " + where;
    return false;
  }
  name = converted.bytes;
  if (name.size() > static_cast<size_t>(MAX_BUNDLE_NAME)) {
    problem = option + " \"" + utf8 + "\" is " + std::to_string(name.size()) +
              " bytes in code page 437; at most " + std::to_string(MAX_BUNDLE_NAME) + " fit";
    return false;
  }
  if (!storable_name(name)) {
    problem = option + " takes a name of printable characters on one line";
    return false;
  }
  for (const std::string& note : converted.notes) err << "bundlet: note: " << option << ": " << note << "\n";
  return true;
}

bool gather(const CommandLine& line, WholeFiles& whole, BundleSpec& spec, std::string& problem,
            std::ostream& err) {
  const auto& options = line.options;
  for (const auto& [option, name] : {std::pair{"--publisher", &spec.names.publisher},
                                     std::pair{"--product", &spec.names.product}}) {
    auto given = options.find(option);
    if (given != options.end() && !take_name(option, given->second, *name, problem, err)) {
      return false;
    }
  }
  if (!read_texts(line, whole, spec, err)) return false;
  auto word = options.find("--accept-word");
  if (word != options.end()) {
    problem = check_word_given(word->second);
    if (!problem.empty()) return false;
    std::string converted;
    if (!to_cp437("--accept-word", word->second, converted, problem)) return false;
    take_accept_word(converted, spec);
  }
  auto stub = options.find("--stub");
  std::string stub_path = stub != options.end() ? stub->second : default_stub(whole);
  if (!whole.read_whole(stub_path, spec.image, problem)) {
    problem = "the stub program: " + problem;
    // The tool copied away from its installation finds no stub of its own.
    if (stub == options.end()) problem += "; name the bundlet-sfx to use with --stub PATH";
    return false;
  }
  if (!carries_stub_mark(spec.image)) {
    problem = "the stub program: " + stub_path + " " + stub_mark_missing();
    return false;
  }
  // Too many files are refused before any is looked at.
  problem = check_file_count(line.arguments.size());
  SourceDate source_date;
  if (!problem.empty() || !read_source_date(source_date, problem)) return false;
  for (size_t i = 0; i < line.arguments.size(); ++i) {
    const std::string& path = line.arguments[i];
    auto as = line.stored_as.find(i);
    std::string name = as != line.stored_as.end() ? as->second : base_name(path.c_str());
    spec.files.emplace_back();
    if (!read_bundle_file(whole, path, name, source_date, spec.files.back(), problem)) return false;
  }
  problem = check_names(line, spec.files);
  if (problem.empty()) problem = check_bundle(spec);
  return problem.empty();
}

// Why the bundle may not be written to `output`, or "": it must not replace
// one of the inputs, nor anything but a regular file or a link.
std::string check_output(const CommandLine& line, WholeFiles& whole) {
  const std::string& output = line.options.at("--output");
  if (output == "-") return "-o -: a bundle is an executable file; it is not written to standard output";
  FileFacts target;
  switch (whole.path_kind(output, target)) {
    case PATH_NONE: return "";
    case PATH_LINK: {
      // The link itself is replaced, never written through, and only when
      // it leads to a regular file or nowhere: -o /dev/stdout stays.
      std::string why;
      if (whole.read_facts(output, target, why) || why.find("not a regular file") == std::string::npos) {
        return "";
      }
      return output + ": leads to something that is not a regular file; it is not replaced";
    }
    case PATH_DIRECTORY: return output + ": Is a directory";
    case PATH_OTHER: return output + ": exists and is not a regular file; it is not replaced";
    case PATH_REGULAR: break;
  }
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const char* text : {"--description", "--licence", "--copyright", "--stub"}) {
    auto option = line.options.find(text);
    if (option != line.options.end()) inputs.emplace_back(option->second, text);
  }
  if (!line.options.count("--stub")) inputs.emplace_back(default_stub(whole), "the stub program");
  for (const std::string& file : line.arguments) inputs.emplace_back(file, "a file to carry");
  for (const auto& [path, role] : inputs) {
    FileFacts facts;
    std::string ignored;
    if (whole.read_facts(path, facts, ignored) && facts.device == target.device &&
        facts.inode == target.inode) {
      return output + ": the output is also an input (" + role + " " + path +
             "); name another output";
    }
  }
  return "";
}

// Writes the bundle a piece at a time, its files read through the file
// layer, and puts it in place whole; the number of bytes goes to `size`.
bool write_output(const std::string& output, const BundleSpec& spec, ToolFiles io,
                  uint64_t& size, std::string& problem) {
  struct Sink : BundleSink {
    Sink(FileLayer& layer, FileHandle file, uint64_t& count)
        : files(layer), handle(file), written(count) {}
    int append(const char* bytes, size_t count) override {
      written += count;
      return write_piece(files, handle, bytes, count);
    }
    FileLayer& files;
    FileHandle handle;
    uint64_t& written;
  };
  size = 0;
  return write_new_file(io.files, output, 0755, [&](FileHandle handle) {
    Sink sink(io.files, handle, size);
    return stream_bundle(spec, &io.files, sink, problem) == 1;
  }, problem);
}

void warn_if_too_long(const std::string& what, const std::string& text, NoticeBox box,
                      std::ostream& err) {
  int needed = placed_rows(text, box.columns);
  if (needed <= box.rows) return;
  err << "bundlet: warning: the " << what << " takes " << needed << " rows; the notice shows "
      << box.rows << " rows of " << box.columns << " columns, the rest is cut off\n";
}

int missing_option(const CommandLine& line, std::ostream& err) {
  for (const char* needed : {"--output", "--description", "--licence", "--copyright"}) {
    if (!line.options.count(needed)) {
      std::string shown = std::string(needed) == "--output" ? "-o OUT" : needed;
      return usage_error(err, "pack needs " + shown, "pack");
    }
  }
  if (line.arguments.empty()) return usage_error(err, "pack needs at least one FILE to carry", "pack");
  return EXIT_DONE;
}

}  // namespace

int placed_rows(const std::string& text, int width) {
  int row = 0;
  int column = 0;
  int last_row = -1;
  bool wrapped = false;
  char before = '\0';
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      // CR LF is one line end; line ends right after a full row add none.
      if (!wrapped && !(c == '\n' && before == '\r')) {
        ++row;
        column = 0;
      }
    } else {
      wrapped = false;
      last_row = row;
      if (++column == width) {
        wrapped = true;
        column = 0;
        ++row;
      }
    }
    before = c;
  }
  return last_row + 1;
}

int pack_command(const CommandLine& line, ToolFiles io, std::ostream& out, std::ostream& err) {
  if (int status = missing_option(line, err)) return status;
  BundleSpec spec;
  std::string problem = check_output(line, io.whole);
  uint64_t size = 0;
  if (problem.empty() && gather(line, io.whole, spec, problem, err)) {
    if (spec.names.publisher.empty()) {
      err << "bundlet: note: the notice names " << DEFAULT_PUBLISHER << " as the grantor (\"You are "
             "authorized by " << DEFAULT_PUBLISHER << " to copy and distribute ...\"); name "
             "yourself with --publisher NAME\n";
    }
    warn_if_too_long("description", spec.description, description_box(), err);
    warn_if_too_long("copyright", spec.copyright, copyright_box(), err);
    if (write_output(line.options.at("--output"), spec, io, size, problem)) {
      out << line.options.at("--output") << ": " << spec.files.size()
          << (spec.files.size() == 1 ? " file, " : " files, ") << size << " bytes\n";
      return EXIT_DONE;
    }
  }
  if (!problem.empty()) err << "bundlet: " << problem << "\n";
  return EXIT_REFUSED;
}

}  // namespace bundlet
