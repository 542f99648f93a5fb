// bundlet pack: texts converted to code page 437, the bundle checked
// against what the format carries, then written a piece at a time under a
// temporary name and put in place whole.
#include <cstdio>

#include "archive/bundle_writer.h"
#include "archive/stub_mark.h"
#include "licence/licence.h"
#include "platform/publish.h"
#include "text/cp437.h"
#include "tool/pack_text.h"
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
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
    problem += std::string("character ") + name + " is not in code page 437";
  } else {
    problem += "not valid UTF-8";
  }
  return false;
}

// Reads one text into `text`; every character refused is told on `err`,
// and so are characters stored in plain forms.
bool read_text(WholeFiles& whole, const std::string& path, std::string& text, std::ostream& err) {
  std::string utf8, problem;
  if (!whole.read_whole(path, utf8, problem)) {
    err << "bundlet: " << problem << "\n";
    return false;
  }
  PackText converted = convert_pack_text(utf8);
  for (const std::string& each : converted.problems) err << "bundlet: " << path << ":" << each << "\n";
  if (!converted.replaced.empty()) err << "bundlet: note: " << path << ": " << converted.replaced << "\n";
  text = std::move(converted.bytes);
  return converted.problems.empty();
}

// All three texts, so that every problem in them is told at once.
bool read_texts(const CommandLine& line, WholeFiles& whole, BundleSpec& spec, std::ostream& err) {
  const auto& options = line.options;
  bool description = read_text(whole, options.at("--description"), spec.description, err);
  bool licence = read_text(whole, options.at("--licence"), spec.licence, err);
  bool copyright = read_text(whole, options.at("--copyright"), spec.copyright, err);
  return description && licence && copyright;
}

// The file is streamed into the bundle when it is written, never held whole.
bool read_bundle_file(WholeFiles& whole, const std::string& path, BundleFile& file,
                      std::string& problem) {
  file.name = base_name(path.c_str());
  FileFacts facts;
  if (!whole.read_facts(path, facts, problem)) return false;
  problem = check_file_size(file.name, facts.size);
  if (!problem.empty()) return false;
  file.date = facts.date;
  file.time = facts.time;
  file.mode = facts.mode;
  file.source = path;
  file.source_size = facts.size;
  return true;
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

bool gather(const CommandLine& line, WholeFiles& whole, BundleSpec& spec, std::string& problem,
            std::ostream& err) {
  const auto& options = line.options;
  if (!read_texts(line, whole, spec, err)) return false;
  auto word = options.find("--accept-word");
  if (word != options.end()) {
    std::string converted;
    if (!to_cp437("--accept-word", word->second, converted, problem)) return false;
    take_accept_word(converted, spec);
  }
  auto stub = options.find("--stub");
  std::string stub_path = stub != options.end() ? stub->second : default_stub(whole);
  if (!whole.read_whole(stub_path, spec.image, problem)) {
    problem = "the stub program: " + problem;
    return false;
  }
  if (!carries_stub_mark(spec.image)) {
    problem = "the stub program: " + stub_path + " " + stub_mark_missing();
    return false;
  }
  // Too many files are refused before any is looked at.
  problem = check_file_count(line.arguments.size());
  if (!problem.empty()) return false;
  for (const std::string& path : line.arguments) {
    spec.files.emplace_back();
    if (!read_bundle_file(whole, path, spec.files.back(), problem)) return false;
  }
  problem = check_bundle(spec);
  return problem.empty();
}

// Why the bundle may not be written to `output`, or "": it must not replace
// one of the inputs, nor anything but a regular file or a link.
std::string check_output(const CommandLine& line, WholeFiles& whole) {
  const std::string& output = line.options.at("--output");
  if (output == "-") return "-o -: a bundle is an executable file; it is not written to standard output";
  FileFacts target;
  switch (whole.path_kind(output, target)) {
    case PATH_NONE:
    case PATH_LINK: return "";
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
  size = 0;
  return io.whole.publish_pieces(output, true, [&](PieceWriter& writer) {
    struct Sink : BundleSink {
      Sink(PieceWriter& pieces, uint64_t& count) : writer(pieces), written(count) {}
      int append(const char* bytes, size_t count) override {
        written += count;
        return writer.append(bytes, count);
      }
      PieceWriter& writer;
      uint64_t& written;
    } sink(writer, size);
    return stream_bundle(spec, &io.files, sink, problem);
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
      return usage_error(err, "pack needs " + shown);
    }
  }
  if (line.arguments.empty()) return usage_error(err, "pack needs at least one FILE to carry");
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
