/*
 * Checks that a preview page refers to nothing outside itself and escapes the bundle name. Read
 * back through the test HTML reader, every cell must keep the glyph and colours of the page it
 * came from.
 */
#include "tool/preview_html.h"

#include <gtest/gtest.h>


#include "text/cp437.h"
#include "testing/html_reader.h"

namespace bundlet {
namespace {

TEST(PreviewHtml, EveryCellKeepsItsGlyphAndColours) {
  TextPage notice;
  // 0x1F shows white on blue; the second page, left untouched, must read back as blanks, black on
  // black.
  notice.fill(' ', 0x1F);
  notice.put_text(0, 0, "\xC9\xCD\xBB <&> \x01", 0x1F);
  notice.put_text(24, 70, "Warning", 0xCE);  // blink bit set: shown as 0x4E
  TextPage blank;
  // The name holds < and >, so the title must show them escaped.
  std::string html = preview_html("KIT<1>", {{"screen 1: notice", &notice}, {"screen 2", &blank}});

  // Self-contained: nothing to run, nothing to fetch.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("<title>KIT&lt;1&gt;: the screens of a run</title>"), std::string::npos);

  std::vector<HtmlPage> pages = read_preview_html(html);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].heading, "screen 1: notice");
  EXPECT_EQ(pages[1].heading, "screen 2");
  EXPECT_EQ(pages[0].cell(0, 0).glyph, U'\u2554');
  EXPECT_EQ(pages[0].cell(0, 4).glyph, U'<');
  EXPECT_EQ(pages[0].cell(0, 8).glyph, U'\u263A');
  EXPECT_EQ(pages[0].cell(0, 0).colours, "#ffffff on #0000aa");
  EXPECT_EQ(pages[0].cell(24, 70).colours, "#ffff55 on #aa0000");
  EXPECT_EQ(pages[1].cell(3, 3).glyph, U' ');
  EXPECT_EQ(pages[1].cell(3, 3).colours, "#000000 on #000000");
  EXPECT_EQ(html_mismatch(pages[0], notice), "");
  EXPECT_EQ(html_mismatch(pages[1], blank), "");
}

}  // namespace
}  // namespace bundlet
