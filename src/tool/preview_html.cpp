/*
 * Builds one HTML page from recorded text screens. The page has a style sheet with one class per
 * colour pair in use, then for each screen a heading and a pre block whose rows are split into
 * spans of cells that share a colour pair. Code page 437 bytes become Unicode glyphs, and every
 * text put into the page is HTML-escaped.
 */
#include "tool/preview_html.h"

#include <cstdio>
#include <set>

#include "text/cp437.h"

namespace bundlet {

// Indexed by the PC colour number, 0 to 15.
const char* const PC_COLOURS[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

namespace {

// The colours a cell shows: the blink bit means nothing on a terminal.
uint8_t shown_colours(uint8_t attribute) { return attribute & 0x7F; }

// The class of a colour pair: "c" and two lower-case hex digits, so 0x1F gives "c1f".
std::string class_name(uint8_t colours) {
  char name[8];
  std::snprintf(name, sizeof name, "c%02x", colours);
  return name;
}

void append_escaped(std::string& html, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
    }
  }
}

// One cell's glyph: a blank for NUL, as the terminal shows it.
void append_glyph(std::string& html, uint8_t byte) {
  // NUL is shown as a blank. The glyph is escaped like any other text, which matters for bytes
  // such as '<'.
  std::string glyph;
  append_utf8(glyph, byte == 0 ? U' ' : cp437_to_unicode(byte));
  append_escaped(html, glyph);
}

// The rows of `page`, each a run of spans of one colour pair.
void append_page(std::string& html, const TextPage& page) {
  html += "<pre class=\"screen\">";
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    int column = 0;
    while (column < SCREEN_COLUMNS) {
      // The blink bit is masked before comparing, so attributes 0xCE and 0x4E fall into one span
      // and one class.
      uint8_t colours = shown_colours(page.attribute(row, column));
      html += "<span class=\"" + class_name(colours) + "\">";
      for (; column < SCREEN_COLUMNS && shown_colours(page.attribute(row, column)) == colours;
           ++column) {
        append_glyph(html, page.character(row, column));
      }
      html += "</span>";
    }
    html += "\n";
  }
  html += "</pre>\n";
}

std::string style(const std::vector<HtmlScreen>& screens) {
  std::set<uint8_t> used;
  for (const HtmlScreen& screen : screens) {
    for (int cell = 0; cell < SCREEN_ROWS * SCREEN_COLUMNS; ++cell) {
      // Each cell's attribute is the byte after its character, at the odd places of `cells`.
      used.insert(shown_colours(screen.page->cells[cell * 2 + 1]));
    }
  }
  std::string css =
      "body { background: #f4f4f4; color: #222; font-family: sans-serif; margin: 2em; }\n"
      "h1 { font-size: 1.3em; }\n"
      "h2 { font-size: 1em; font-weight: normal; margin: 2em 0 0.5em; }\n"
      "pre.screen { display: inline-block; margin: 0; padding: 0; background: #000;\n"
      "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas, Menlo, monospace;\n"
      "  font-size: 16px; line-height: 1.15; letter-spacing: 0; }\n"
      // Each run of cells fills its whole row, so that no gap shows between
      // rows and the frames' vertical lines join.
      "pre.screen span { display: inline-block; height: 1.15em; vertical-align: top; }\n";
  for (uint8_t colours : used) {
    // The foreground takes the low four bits and the background only bits 4 to 6, so 0x4E gives
    // #ffff55 on #aa0000.
    css += "." + class_name(colours) + " { color: " + PC_COLOURS[colours & 0x0F] +
           "; background: " + PC_COLOURS[(colours >> 4) & 0x07] + "; }\n";
  }
  return css;
}

}  // namespace

std::string preview_html(const std::string& name, const std::vector<HtmlScreen>& screens) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_escaped(html, name + ": the screens of a run");
  html += "</title>\n<style>\n" + style(screens) + "</style>\n</head>\n<body>\n<h1>";
  append_escaped(html, name);
  html += ": the screens of a run</h1>\n";
  for (const HtmlScreen& screen : screens) {
    html += "<h2>";
    append_escaped(html, screen.heading);
    html += "</h2>\n";
    append_page(html, *screen.page);
  }
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace bundlet
