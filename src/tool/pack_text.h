// The texts of a bundle as pack reads them: UTF-8 in, code page 437 out.
#pragma once

#include <string>
#include <vector>

namespace bundlet {

// A text converted for a bundle.
struct PackText {
  std::string bytes;                  // code page 437, lone CR line ends made CR LF
  std::vector<std::string> problems;  // "LINE:COLUMN: what", one per character refused
  std::string replaced;               // typographic characters stored in plain forms, or ""
};

// Converts UTF-8 `utf8` (a byte order mark first is skipped). Curly quotes,
// dashes, the ellipsis, (c), (R) and (TM) become their plain forms; every other
// character that code page 437 lacks, and every byte that is not UTF-8, is
// a problem. Lines and columns count from 1, in characters.
PackText convert_pack_text(const std::string& utf8);

// Lone CRs of `text` followed by LF: a CR swallows the byte after it on
// screen.
std::string with_whole_line_ends(const std::string& text);

}  // namespace bundlet
