/*
 * Parses the preview page back into cells and compares them with a TextPage. read_preview_html
 * first maps each style class to its colours. It then walks each h2 heading with the screen that
 * follows it and turns every span's unescaped text into one cell per UTF-8 character.
 * html_mismatch maps each page byte through CP437 and each attribute through the sixteen VGA
 * colours into the same form, and reports the first cell that differs.
 */
#include "testing/html_reader.h"

#include <map>
#include <regex>

#include "text/cp437.h"

namespace bundlet {
namespace {

std::string unescaped(const std::string& text) {
  static const std::pair<const char*, char> ENTITIES[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string plain;
  // Scanned once, left to right, and replaced text is not looked at again, so "&amp;lt;" becomes
  // "&lt;"; other entities stay as written.
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : ENTITIES) {
      if (text.compare(i, std::string(entity).size(), entity) == 0) {
        plain += c;
        i += std::string(entity).size();
        replaced = true;
        break;
      }
    }
    if (!replaced) plain += text[i++];
  }
  return plain;
}

// The rules ".NAME { color: #..; background: #..; }" of the style sheet.
std::map<std::string, std::string> style_rules(const std::string& html) {
  std::map<std::string, std::string> rules;
  // The rule must match this spacing exactly; a class whose rule is written otherwise leaves its
  // spans "unstyled".
  std::regex rule(R"re(\.(\w+) \{ color: (#[0-9a-f]{6}); background: (#[0-9a-f]{6}); \})re");
  for (std::sregex_iterator it(html.begin(), html.end(), rule), end; it != end; ++it) {
    rules[(*it)[1]] = std::string((*it)[2]) + " on " + std::string((*it)[3]);
  }
  return rules;
}

// The text between `open` and `close` from `at` on, `at` moved behind it;
// false when there is none.
bool next_between(const std::string& html, size_t& at, const std::string& open,
                  const std::string& close, std::string& inside) {
  // An empty `open` matches at `at` itself, which read_preview_html uses to take the text up to a
  // close.
  size_t begin = html.find(open, at);
  if (begin == std::string::npos) return false;
  begin += open.size();
  size_t finish = html.find(close, begin);
  // On failure `at` is left where it was.
  if (finish == std::string::npos) return false;
  inside = html.substr(begin, finish - begin);
  at = finish + close.size();
  return true;
}

}  // namespace

std::vector<HtmlPage> read_preview_html(const std::string& html) {
  std::map<std::string, std::string> rules = style_rules(html);
  std::vector<HtmlPage> pages;
  std::string heading, body;
  // Walked by hand: a regular expression over a whole page recurses too deep.
  for (size_t at = 0; next_between(html, at, "<h2>", "</h2>\n", heading);) {
    // A heading with no screen after it ends the walk and is dropped.
    if (!next_between(html, at, "<pre class=\"screen\">", "</pre>", body)) break;
    HtmlPage page;
    page.heading = unescaped(heading);
    std::string name;
    // Only text inside spans becomes cells; anything between spans is skipped.
    for (size_t in = 0; next_between(body, in, "<span class=\"", "\">", name);) {
      std::string text;
      if (!next_between(body, in, "", "</span>", text)) break;
      text = unescaped(text);
      std::string colours = rules.count(name) ? rules[name] : "unstyled";
      for (size_t position = 0; position < text.size();) {
        HtmlCell cell;
        int length = 1;
        // A character that does not decode becomes U+FFFD; length starts at 1, so the walk has a
        // step even if decode_utf8 leaves it unchanged.
        if (!decode_utf8(text, position, cell.glyph, length)) cell.glyph = 0xFFFD;
        cell.colours = colours;
        page.cells.push_back(cell);
        position += static_cast<size_t>(length);
      }
    }
    pages.push_back(page);
  }
  return pages;
}

std::string html_mismatch(const HtmlPage& html_page, const TextPage& page) {
  static const char* const VGA[16] = {
      "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
      "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
  };
  // Checked first, since cell() uses at() and would throw on a short page.
  if (html_page.cells.size() != SCREEN_ROWS * SCREEN_COLUMNS) {
    return html_page.heading + ": " + std::to_string(html_page.cells.size()) + " cells";
  }
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      uint8_t byte = page.character(row, column);
      uint8_t attribute = page.attribute(row, column);
      // A zero byte shows as a space.
      char32_t glyph = byte == 0 ? U' ' : cp437_to_unicode(byte);
      // The low four bits give the foreground, bits 4 to 6 the background, and bit 7 is dropped:
      // 0x1F gives "#ffffff on #0000aa".
      std::string colours =
          std::string(VGA[attribute & 0x0F]) + " on " + VGA[(attribute >> 4) & 0x07];
      const HtmlCell& cell = html_page.cell(row, column);
      if (cell.glyph != glyph || cell.colours != colours) {
        return html_page.heading + ": row " + std::to_string(row) + ", column " +
               std::to_string(column) + ": " + cell.colours + " where " + colours + " belongs";
      }
    }
  }
  return "";
}

}  // namespace bundlet
