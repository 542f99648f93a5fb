// The texts of a bundle as pack reads them: UTF-8 (or UTF-16) in, code page
// 437 out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bundlet {

// How a text's TABs become blanks. The description and the copyright are
// placed row by row, so the columns of their lines are the screen's: a TAB
// fills to the next multiple of 8 columns. The licence flows into rows of
// its own, where the columns of its lines mean nothing: a TAB is one blank.
enum TabRule { TABS_TO_STOPS, TABS_TO_ONE_BLANK };

// Problems told one by one; the rest are counted.
inline constexpr size_t MAX_PROBLEMS_TOLD = 20;

// A text converted for a bundle.
struct PackText {
  std::string bytes;                  // code page 437, lone CR line ends made CR LF
  std::string refusal;                // set: the whole file is refused, for this one reason
  std::vector<std::string> problems;  // "LINE:COLUMN: what", the first MAX_PROBLEMS_TOLD
  size_t problem_count = 0;           // every character refused
  std::vector<std::string> notes;     // what was converted, for the publisher
};

// Converts the bytes of a text file. A UTF-16 file (with or without a byte
// order mark) is read as such; a UTF-8 byte order mark is skipped. A file
// that is a document (PDF, RTF, HTML, a word processor's) or not UTF-8 at
// all is refused as a whole. Curly quotes, dashes, the ellipsis, (c), (R)
// and (TM) become their plain forms; TABs become blanks by `tabs`; every
// other character that code page 437 lacks is a problem. Lines and columns
// count from 1, in characters.
PackText convert_pack_text(const std::string& raw, TabRule tabs = TABS_TO_STOPS);

// Lone CRs of `text` followed by LF: a CR swallows the byte after it on
// screen.
std::string with_whole_line_ends(const std::string& text);

}  // namespace bundlet
