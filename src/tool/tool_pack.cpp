// bundlet pack: texts converted to code page 437, files read whole, the
// bundle checked against what the format carries and published in one piece.
#include <cstdio>

#include "archive/bundle_writer.h"
#include "licence/licence.h"
#include "platform/publish.h"
#include "text/cp437.h"
#include "tool/tool_internal.h"

namespace bundlet {
namespace {

std::string code_point_name(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// UTF-8 to code page 437; `what` names the source in the message.
// `skipped` bytes before `utf8` count in the offset told.
bool to_cp437(const std::string& what, const std::string& utf8, std::string& text,
              std::string& problem, size_t skipped = 0) {
  size_t bad = 0;
  if (utf8_to_cp437(utf8, text, bad)) return true;
  char32_t code_point = 0;
  int length = 0;
  problem = what + ": byte offset " + std::to_string(bad + skipped) + ": ";
  if (decode_utf8(utf8, bad, code_point, length)) {
    problem += "character " + code_point_name(code_point) + " is not in code page 437";
  } else {
    problem += "not valid UTF-8";
  }
  return false;
}

bool read_text(WholeFiles& whole, const std::string& path, std::string& text,
               std::string& problem) {
  std::string utf8;
  if (!whole.read_whole(path, utf8, problem)) return false;
  // Editors may put a byte order mark first; it is no character of the text.
  size_t skipped = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  utf8.erase(0, skipped);
  return to_cp437(path, utf8, text, problem, skipped);
}

bool read_bundle_file(WholeFiles& whole, const std::string& path, BundleFile& file,
                      std::string& problem) {
  file.name = base_name(path.c_str());
  FileFacts facts;
  if (!whole.read_facts(path, facts, problem)) return false;
  // Refused before reading: such a file need not be held in memory.
  problem = check_file_size(file.name, facts.size);
  if (!problem.empty()) return false;
  file.date = facts.date;
  file.time = facts.time;
  return whole.read_whole(path, file.bytes, problem);
}

bool gather(const CommandLine& line, WholeFiles& whole, BundleSpec& spec, std::string& problem) {
  const auto& options = line.options;
  if (!read_text(whole, options.at("--description"), spec.description, problem)) return false;
  if (!read_text(whole, options.at("--licence"), spec.licence, problem)) return false;
  if (!read_text(whole, options.at("--copyright"), spec.copyright, problem)) return false;
  auto word = options.find("--accept-word");
  if (word != options.end()) {
    std::string converted;
    if (!to_cp437("--accept-word", word->second, converted, problem)) return false;
    spec.accept_word = converted;
  }
  auto stub = options.find("--stub");
  std::string stub_path = stub != options.end() ? stub->second : own_directory() + "/bundlet-sfx";
  if (!whole.read_whole(stub_path, spec.image, problem)) {
    problem = "the stub program: " + problem;
    return false;
  }
  // Too many files are refused before any is read.
  problem = check_file_count(line.arguments.size());
  if (!problem.empty()) return false;
  for (const std::string& path : line.arguments) {
    spec.files.emplace_back();
    if (!read_bundle_file(whole, path, spec.files.back(), problem)) return false;
  }
  problem = check_bundle(spec);
  return problem.empty();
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

int pack_command(const CommandLine& line, WholeFiles& whole, std::ostream& out,
                 std::ostream& err) {
  if (int status = missing_option(line, err)) return status;
  BundleSpec spec;
  std::string problem;
  if (!gather(line, whole, spec, problem)) {
    err << "bundlet: " << problem << "\n";
    return EXIT_REFUSED;
  }
  warn_if_too_long("description", spec.description, description_box(), err);
  warn_if_too_long("copyright", spec.copyright, copyright_box(), err);
  const std::string& output = line.options.at("--output");
  std::string bytes = build_bundle(spec);
  if (!whole.publish(output, bytes, true, problem)) {
    err << "bundlet: " << problem << "\n";
    return EXIT_REFUSED;
  }
  out << output << ": " << spec.files.size() << (spec.files.size() == 1 ? " file, " : " files, ")
      << bytes.size() << " bytes\n";
  return EXIT_DONE;
}

}  // namespace bundlet
