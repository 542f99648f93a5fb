/*
 * Tests for the licence pager: how the reading and final pages are laid out, where `paginate`
 * starts each page, how the keys move between pages and accept or decline, and how a failed
 * composition is handled. `PagerRun` holds a body and an acceptance field, and its terminal is
 * loaded with keys before `run()`. `run()` then drives `run_pager` to an accept result of 1 or a
 * decline result of 0. `seen(n)` and `pages_at_read` give the screen as it stood at each key read,
 * so read indices follow the scripted keys. `pager_of` hands the same state to `paginate` for
 * direct checks of page offsets.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "licence/licence.h"
#include "testing/headless_terminal.h"
#include "testing/run_fixture.h"

namespace bundlet {
namespace {

// "L01^L02^...": one numbered line per row, each forced by "^".
std::string numbered_lines(int count, int digits = 2) {
  // The rows are joined with "^" and no "^" is put before the first. For example,
  // numbered_lines(3) gives "L01^L02^L03", and numbered_lines(2, 4) gives "L0001^L0002".
  std::string body;
  for (int i = 1; i <= count; ++i) {
    char line[16];
    // The width comes from `digits` through "%0*d", so 1000 lines at 4 digits stay sortable and
    // unique ("L0542"). The 16-byte buffer fits "L" plus the digits plus the NUL.
    std::snprintf(line, sizeof line, "L%0*d", digits, i);
    if (i > 1) body += "^";
    body += line;
  }
  return body;
}

// Returns the byte offset of the first match of `text` in `body`. A missing text is recorded as a
// test failure but does not stop the test.
int offset_of(const std::string& body, const std::string& text) {
  size_t at = body.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return static_cast<int>(at);
}

// A pager run over `body` with the acceptance word `word`.
struct PagerRun : RunFixture {
  // The acceptance field, filled in the constructor much as `load_texts` would fill it.
  AcceptanceField field;
  // The row buffer `run_pager` composes into, shared with `pager_of`.
  RowBuffer buffer;
  // The body is owned here, so the `c_str()` pointer handed to the pager stays valid for the whole
  // run.
  std::string body;

  PagerRun(std::string text, const std::string& word) : body(std::move(text)) {
    field.accept_word = word;
    // The input field starts as one blank per byte of the word, matching what `make_input_field`
    // builds. "AGREE" gives five blanks.
    field.input_field.assign(word.size(), ' ');
  }
  // The body size is passed explicitly, so the pager works on a length and does not stop at a NUL.
  int run() { return run_pager(ui, field, body.c_str(), static_cast<int>(body.size()), buffer); }
};

Pager pager_of(PagerRun& run) {
  // Builds the same ui, field, buffer and body a run would use, so `paginate` sees the layout that
  // `run_pager` would use.
  return Pager{run.ui, run.field, run.buffer, run.body.c_str(), static_cast<int>(run.body.size())};
}

TEST(PagerLayoutTest, ReadingPagesAndFinalPageAfterThem) {
  // Thirty forced lines fill page 0 (13 rows), page 1 (one empty row plus 11) and a final page
  // holding L25 to L30. Two PG DN presses reach the final page, and the typed word with ENTER
  // accepts.
  PagerRun run(numbered_lines(30), "AGREE");
  run.terminal.pg_dn().pg_dn().type("AGREE").enter();
  EXPECT_EQ(run.run(), 1);
  // Page 0: no back instruction, text on rows 7 to 19.
  EXPECT_EQ(run.seen(0),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                              License Agreement                               │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   Please read the license agreement shown below.  You must view the entire   │\n"
            "│   agreement before you may accept it.                                        │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│                                                                              │\n"
            "│     L01                                                                      │\n"
            "│     L02                                                                      │\n"
            "│     L03                                                                      │\n"
            "│     L04                                                                      │\n"
            "│     L05                                                                      │\n"
            "│     L06                                                                      │\n"
            "│     L07                                                                      │\n"
            "│     L08                                                                      │\n"
            "│     L09                                                                      │\n"
            "│     L10                                                                      │\n"
            "│     L11                                                                      │\n"
            "│     L12                                                                      │\n"
            "│     L13                                                                      │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   If you decline the agreement, press F3.                                    │\n"
            "│   To view the next portion of text, press PG DN.                             │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
  // A later reading page: rows 7 to 18, the back instruction last. The page
  // begins at the "^" that page 0 left, so its first row stays empty.
  EXPECT_EQ(run.seen(1),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                              License Agreement                               │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   Please read the license agreement shown below.  You must view the entire   │\n"
            "│   agreement before you may accept it.                                        │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│     L14                                                                      │\n"
            "│     L15                                                                      │\n"
            "│     L16                                                                      │\n"
            "│     L17                                                                      │\n"
            "│     L18                                                                      │\n"
            "│     L19                                                                      │\n"
            "│     L20                                                                      │\n"
            "│     L21                                                                      │\n"
            "│     L22                                                                      │\n"
            "│     L23                                                                      │\n"
            "│     L24                                                                      │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   If you decline the agreement, press F3.                                    │\n"
            "│   To view the next portion of text, press PG DN.                             │\n"
            "│   To review a previous portion, press PG UP.                                 │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
  // The final page after others: text on rows 6 to 17, the back instruction
  // above the decline line, the field on row 23 from column 17.
  EXPECT_EQ(run.seen(2),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                              License Agreement                               │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   Please read the license agreement shown below.                             │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│     L25                                                                      │\n"
            "│     L26                                                                      │\n"
            "│     L27                                                                      │\n"
            "│     L28                                                                      │\n"
            "│     L29                                                                      │\n"
            "│     L30                                                                      │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   To review a previous portion, press PG UP.                                 │\n"
            "│   If you decline the license agreement, press F3.                            │\n"
            "│   To accept the license agreement, type 'AGREE' and press ENTER.             │\n"
            "│   Acceptance: [     ]                                                        │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
  // The field column is the cell after "[": the frame at column 0, three blanks, then "Acceptance:
  // [" in columns 4 to 16.
  EXPECT_EQ(run.field.field_column, 17);
  const TextPage& final_page = run.terminal.pages_at_read.at(2);
  // The captured final page gives the cell at row 23, column 16 the field role's attribute. The
  // "L" of L25 at row 7, column 6 keeps the normal text attribute.
  EXPECT_EQ(final_page.attribute(23, 16), run.ui.attribute(ROLE_FIELD));
  EXPECT_EQ(final_page.attribute(7, 6), run.ui.attribute(ROLE_NORMAL));
  // After the acceptance the last page stays and the cursor is hidden.
  EXPECT_FALSE(run.terminal.cursor_visible);
  // Row 22, the "type 'AGREE'" sentence, is unchanged after acceptance, so the final page is left
  // on screen.
  EXPECT_EQ(run.terminal.page().row_text(22), final_page.row_text(22));
}

TEST(PagerLayoutTest, FinalPageThatIsPageZero) {
  // A body that fits one page makes page 0 the final page. Neither the PG DN nor the PG UP
  // instruction appears, and the text starts at row 6.
  PagerRun run("Short licence.", "AGREE");
  run.terminal.type("AGREE").enter();
  EXPECT_EQ(run.run(), 1);
  EXPECT_EQ(run.seen(0),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                              License Agreement                               │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   Please read the license agreement shown below.                             │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│                                                                              │\n"
            "│     Short licence.                                                           │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   If you decline the license agreement, press F3.                            │\n"
            "│   To accept the license agreement, type 'AGREE' and press ENTER.             │\n"
            "│   Acceptance: [     ]                                                        │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
}

TEST(PagerLayoutTest, LongAcceptanceWordTakesTwoRowsAndMovesRuleTwoUp) {
  // The 16-letter word pushes the accept sentence onto a second row, so the rule rises from row 20
  // to row 19. The word is typed in lower case and still accepted.
  PagerRun run("Short licence.", "IAGREETOTHETERMS");
  run.terminal.type("iagreetotheterms").enter();
  EXPECT_EQ(run.run(), 1);
  EXPECT_EQ(run.seen(0),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                              License Agreement                               │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   Please read the license agreement shown below.                             │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│                                                                              │\n"
            "│     Short licence.                                                           │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│──────────────────────────────────────────────────────────────────────────────│\n"
            "│   If you decline the license agreement, press F3.                            │\n"
            "│   To accept the license agreement, type 'IAGREETOTHETERMS' and press         │\n"
            "│   ENTER.                                                                     │\n"
            "│   Acceptance: [                ]                                             │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n");
}

TEST(PagerLayoutTest, TextAreaOfEachLayout) {
  struct Case {
    // Whether the final-page layout (intro, decline, accept and field) is composed rather than a
    // reading layout.
    bool final_page;
    // Whether this is page 0, which has no PG UP instruction.
    bool first;
    const char* word;
    // The first and last text rows expected from `compose_pager` for this combination.
    int top;
    int bottom;
  };
  // A reading page 0 has 13 text rows. A later reading page loses row 19 to the PG UP line. The
  // final layout starts a row higher at 6 because its intro is one line. Its later pages lose a
  // row to PG UP, and a word of 16 or more bytes loses one more to the wrapped sentence. An empty
  // word lays out like "AGREE".
  const Case cases[] = {
      {false, true, "AGREE", 7, 19},
      {false, false, "AGREE", 7, 18},
      {true, true, "AGREE", 6, 18},
      {true, false, "AGREE", 6, 17},
      {true, true, "ABCDEFGHIJKLMNO", 6, 18},   // 15 letters: still one row
      {true, true, "ABCDEFGHIJKLMNOP", 6, 17},  // 16: the sentence takes two
      {true, false, "ABCDEFGHIJKLMNOP", 6, 16},
      {true, false, "", 6, 17},
  };
  for (const Case& c : cases) {
    PagerRun run("", c.word);
    TextArea area;
    // A negative result means the composition failed, and then the area is not checked.
    ASSERT_GE(compose_pager(run.ui, run.field.accept_word, run.buffer, c.final_page, c.first, area), 0);
    EXPECT_EQ(area.top, c.top) << c.final_page << c.first << c.word;
    EXPECT_EQ(area.bottom, c.bottom) << c.final_page << c.first << c.word;
    // Rows stay whole and framed after the block has moved down.
    for (int r = 1; r < 24; ++r) {
      ASSERT_NE(run.buffer.rows[r], nullptr);
      // Each framed row begins with the frame byte at column 0. That holds only if the shifted
      // block was copied whole rather than cut.
      EXPECT_EQ(static_cast<uint8_t>(run.buffer.rows[r][0]), 0xB3);
    }
    // The rows are released before the next case builds a fresh run.
    free_rows(run.buffer);
  }
}

TEST(PaginateTest, PageStartsOfShortLongAndLimitedBodies) {
  struct Case {
    const char* name;
    std::string body;
    const char* word;
    int last;
    std::vector<std::string> starts;  // the text each page begins with
  };
  // Thirty lines give the three pages traced in the layout test. Twenty-five lines stop just past
  // what page 1 of a final layout could show.
  const std::string thirty = numbered_lines(30);
  const std::string twenty_five = numbered_lines(25);
  // `last` is the index `paginate` returns for the final page. An empty start string stands for
  // the body's end, which is offset 0 for an empty body.
  const Case cases[] = {
      {"one page", "Short licence.", "AGREE", 0, {"Short"}},
      {"empty body", "", "AGREE", 0, {""}},
      {"several pages", thirty, "AGREE", 2, {"L01", "^L14", "^L25"}},
      // Page 1 in the final layout shows L14 to L24 only; L25 gets a page of
      // its own instead of staying hidden behind the acceptance field.
      {"no hidden text", twenty_five, "AGREE", 2, {"L01", "^L14", "^L25"}},
      // The final layout with a long word has 12 rows; the reading page's 13
      // take the rest, and an empty final page follows.
      {"reading page takes the rest", numbered_lines(13), "ABCDEFGHIJKLMNOP", 1, {"L01", ""}},
      // The paragraph break pushes the word "e" below the last row: it
      // begins the next page rather than being skipped.
      {"one-byte word below the last row", numbered_lines(13) + "\n\ne more", "AGREE", 1,
       {"L01", "e more"}},
  };
  for (const Case& c : cases) {
    PagerRun run(c.body, c.word);
    Pager pager = pager_of(run);
    // Fills `pager.page_starts` and returns the last page index. Only starts up to that index are
    // compared.
    int last = paginate(pager);
    EXPECT_EQ(last, c.last) << c.name;
    for (int k = 0; k < static_cast<int>(c.starts.size()) && k <= last; ++k) {
      int expected = c.starts[k].empty() ? static_cast<int>(c.body.size())
                                         : offset_of(c.body, c.starts[k]);
      EXPECT_EQ(pager.page_starts[k], expected) << c.name << " page " << k;
    }
  }
}

TEST(PaginateTest, FiftyPagesAtMostWithPage49AsTheFinalPage) {
  // With 1000 lines of 4 digits the body far outruns the page limit. The empty word lets one ENTER
  // accept on the final page.
  PagerRun run(numbered_lines(1000, 4), "");
  Pager pager = pager_of(run);
  // The page count caps at MAX_PAGES, so the last index is MAX_PAGES - 1, or 49 by the test's
  // name.
  ASSERT_EQ(paginate(pager), MAX_PAGES - 1);
  // Page 0 shows 13 lines, each later page 11 below its empty first row.
  EXPECT_EQ(pager.page_starts[1], offset_of(run.body, "^L0014"));
  // Page 0 holds L0001 to L0013. Pages 1 to 48 hold 11 lines each, which is 528 lines, and 13 +
  // 528 = 541, so page 49 starts at "^L0542".
  EXPECT_EQ(pager.page_starts[49], offset_of(run.body, "^L0542"));

  // 49 PG DN presses reach page 49, where ENTER accepts the empty word.
  for (int k = 0; k < MAX_PAGES - 1; ++k) run.terminal.pg_dn();
  run.terminal.enter();
  ASSERT_EQ(run.run(), 1);
  std::string last_page = run.seen(MAX_PAGES - 1);
  // The later final layout has rows 6 to 17. After the empty row left by "^", its 11 rows show
  // L0542 to L0552. L0553 and everything after it are never shown.
  EXPECT_NE(last_page.find("L0552"), std::string::npos);
  EXPECT_EQ(last_page.find("L0553"), std::string::npos);
  EXPECT_NE(last_page.find("Acceptance: []"), std::string::npos);
}

// Bodies mixing every kind of break, built from a seed.
std::string mixed_body(unsigned seed, size_t size) {
  // The separators cover blanks, each line-end style, paragraph breaks, forced "^" breaks, runs of
  // them and a lone CR.
  const char* separators[] = {" ",    "  ",     "\r\n", "\n", "\r\n\r\n", "\n\n",
                              "\n\n\n", "^",    "^^",   "\r", " \r\n ",   "^\r\n\r\n"};
  std::string body;
  unsigned state = seed;
  // A linear congruential step, so each seed always yields the same body. Its upper 16 bits are
  // reduced to the range.
  auto next = [&state](unsigned range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  int word = 0;
  size_t shortest = 1;
  while (body.size() < size) {
    unsigned kind = next(20);
    // About one word in 20 is 69 to 188 bytes long, one in 20 is exactly 68, and the rest are
    // `shortest` to `shortest` + 11 bytes.
    size_t length = kind == 0 ? 69 + next(120) : kind == 1 ? 68 : shortest + next(12);
    // Letters cycle from an offset that moves one per word. Word 0 of length 3 is "abc", and word
    // 1 starts with "b".
    for (size_t i = 0; i < length; ++i) body += static_cast<char>('a' + (word + i) % 26);
    ++word;
    const char* separator = separators[next(sizeof separators / sizeof *separators)];
    body += separator;
    // The text flow skips the one byte between two CRs ("a\rb\rc" shows
    // "ac"), so a word after a lone CR has at least two bytes here.
    shortest = separator[0] == '\r' && separator[1] == '\0' ? 2 : 1;
  }
  return body;
}

// Drops the bytes the pager turns into layout (blanks, CR, LF, "^"), so comparing two strings
// checks only the letters and their order.
std::string visible_bytes(const std::string& text) {
  std::string visible;
  for (char c : text) {
    if (c != ' ' && c != '\r' && c != '\n' && c != '^') visible += c;
  }
  return visible;
}

TEST(PaginateTest, PagesTogetherShowEveryByteOfTheBodyInOrder) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    // Bodies grow from 600 to 4800 bytes over the eight seeds. An empty word lets ENTER accept
    // once the final page is reached.
    PagerRun run(mixed_body(seed, 600 * seed), "");
    Pager pager = pager_of(run);
    int last = paginate(pager);
    ASSERT_GE(last, 0);
    // Staying below the cap keeps `paginate` from cutting text, which the byte comparison below
    // would otherwise flag.
    ASSERT_LT(last, MAX_PAGES - 1) << "seed " << seed;
    // PG DN only moves forward, so read k is page k, up to the final page where ENTER accepts.
    for (int k = 0; k < last; ++k) run.terminal.pg_dn();
    run.terminal.enter();
    ASSERT_EQ(run.run(), 1);

    std::string shown;
    for (int k = 0; k <= last; ++k) {
      TextArea area;
      PagerRun layout("", "");
      // A fresh layout composed with the same final-page and first-page flags gives page k's text
      // rows. Only those rows and the text columns are collected.
      ASSERT_GE(compose_pager(layout.ui, layout.field.accept_word, layout.buffer, k == last, k == 0, area), 0);
      const TextPage& page = run.terminal.pages_at_read.at(k);
      for (int r = area.top; r <= area.bottom; ++r) {
        for (int c = PAGE_TEXT_LEFT; c <= PAGE_TEXT_RIGHT; ++c) shown += char(page.character(r, c));
      }
    }
    // Every letter of the body must appear once, in order, across the pages. Text skipped at a
    // page break or shown twice fails here.
    EXPECT_EQ(visible_bytes(shown), visible_bytes(run.body)) << "seed " << seed;
  }
}

// Which page of numbered_lines(30) a screen shows.
int page_shown(const TextPage& page) {
  // Page 0 puts L01 on row 7. Page 1 leaves row 7 empty after the "^" and puts L14 on row 8. The
  // final page starts at row 6, leaves it empty and puts L25 on row 7. Any other screen gives -1.
  std::string row7 = page.row_text(7), row8 = page.row_text(8);
  if (row7.find("L01") != std::string::npos) return 0;
  if (row8.find("L14") != std::string::npos) return 1;
  if (row7.find("L25") != std::string::npos) return 2;
  return -1;
}

TEST(PagerKeysTest, PageKeysMoveForwardAndBack) {
  PagerRun run(numbered_lines(30), "AGREE");
  // PG DN and ENTER forward; PG UP and ESC back; back on page 0 stays.
  run.terminal.pg_dn().enter().pg_up().escape().escape().pg_up().enter().pg_dn();
  run.terminal.pg_dn().type("AGREE").enter();  // PG DN on the final page does nothing
  EXPECT_EQ(run.run(), 1);
  std::vector<int> pages;
  // Only the first ten reads are checked. The letters typed later add further reads of the final
  // page.
  for (size_t n = 0; n < 10; ++n) pages.push_back(page_shown(run.terminal.pages_at_read.at(n)));
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 1, 0, 0, 0, 1, 2, 2}));
  // Going back on page 0 and PG DN on the final page are both ignored silently, with no beep.
  EXPECT_EQ(run.terminal.beeps, 0);
}

TEST(PagerKeysTest, DeclineThenEscapeRedrawsTheSamePage) {
  PagerRun run(numbered_lines(30), "AGREE");
  // PG DN to page 1, F3 for the decline dialog, ESC to leave it, F3 again, then ENTER to decline.
  // Declining makes `run()` return 0.
  run.terminal.pg_dn().f3().escape().f3().enter();
  EXPECT_EQ(run.run(), 0);
  const auto& pages = run.terminal.pages_at_read;
  // Five reads: page 0, page 1, the dialog, page 1 redrawn and the dialog again.
  ASSERT_EQ(pages.size(), 5u);
  // The dialog stands over page 1; ESC shows page 1 again in full.
  EXPECT_NE(pages[2].text().find("Copy Incomplete"), std::string::npos);
  EXPECT_EQ(pages[3].text(), pages[1].text());
  // ENTER in the dialog declines and leaves a cleared screen.
  EXPECT_EQ(run.terminal.last_clear_role, ROLE_PLAIN);
  // A cleared screen reads as SCREEN_ROWS empty rows.
  EXPECT_EQ(run.terminal.page().text(), std::string(SCREEN_ROWS, '\n'));
}

TEST(PagerKeysTest, DeclineOnTheFinalPageToo) {
  PagerRun run("Short licence.", "AGREE");
  // The decline works with part of the word already typed, and it hides the cursor that the field
  // had shown.
  run.terminal.type("AG").f3().enter();
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(run.terminal.cursor_visible);
}

TEST(PagerKeysTest, WrongWordBeepsAndAnyLetterCaseIsAccepted) {
  PagerRun run("Short licence.", "AGREE");
  // ENTER on "AGREX" beeps and leaves the field open.
  run.terminal.type("AGREX").enter();               // wrong: one beep
  // BACKSPACE removes the X, and "e" completes "AGREe". The comparison ignores case, and the field
  // keeps the letters as typed.
  run.terminal.backspace().type("e").enter();       // "AGREe": accepted
  EXPECT_EQ(run.run(), 1);
  EXPECT_EQ(run.terminal.beeps, 1);
  EXPECT_EQ(run.field.input_field, "AGREe");

  PagerRun partly("Short licence.", "AGREE");
  // ENTER on "agre", whose last cell is still blank, is refused with the one beep. The later ENTER
  // on "aGrEe" is accepted.
  partly.terminal.type("agre").enter().type("x").escape().type("aGrEe").enter();
  EXPECT_EQ(partly.run(), 1);
  EXPECT_EQ(partly.terminal.beeps, 1);  // the field with a blank left is refused
}

TEST(PagerKeysTest, FieldKeepsItsContentWhenGoingBackAndForth) {
  PagerRun run(numbered_lines(30), "AGREE");
  // The field is left holding "AGR" when PG UP leaves the final page, and PG DN returns to it.
  run.terminal.pg_dn().pg_dn().type("AGR").pg_up().pg_dn();
  // Three RIGHT presses move past "AGR", so "EE" completes the word.
  run.terminal.right().right().right().type("EE").enter();
  EXPECT_EQ(run.run(), 1);
  // Read 7 is the final page shown again: the field as it was left.
  EXPECT_EQ(page_shown(run.terminal.pages_at_read.at(7)), 2);
  EXPECT_NE(run.seen(7).find("Acceptance: [AGR  ]"), std::string::npos);
  EXPECT_EQ(run.field.input_field, "AGREE");
}

TEST(PagerKeysTest, EmptyWordAcceptsWithEnterAtOnce) {
  PagerRun run("Short licence.", "");
  // With an empty word the field has no cells, so the letters have nowhere to go and ENTER accepts
  // at once.
  run.terminal.type("abc").enter();
  EXPECT_EQ(run.run(), 1);
  EXPECT_NE(run.seen(0).find("type '' and press ENTER."), std::string::npos);
  EXPECT_NE(run.seen(0).find("Acceptance: []"), std::string::npos);
}

// Gives the heap back at the first beep: the beep of the dialog that
// follows a failed composition.
class RecoveringTerminal : public HeadlessTerminal {
 public:
  // Ending the failing allocations here lets the next composition, after ESC in the dialog,
  // succeed.
  void beep() override {
    if (failing) failing->end();
    HeadlessTerminal::beep();
  }
  // Set by the test before the run. While it is null a beep only beeps.
  FailingAllocations* failing = nullptr;
};

TEST(PagerFailureTest, PagesThatCannotBeMeasuredAreDeclinedOrTriedAgain) {
  {
    RecoveringTerminal terminal;
    Ui ui(terminal);
    AcceptanceField field;
    RowBuffer buffer;
    // The first ENTER dismisses the memory message, and the second declines in the dialog that
    // follows.
    terminal.enter().enter();  // the memory message, then ENTER in the dialog
    // No allocation succeeds, so the first composition of page 0 fails.
    FailingAllocations failing(0);
    terminal.failing = &failing;
    EXPECT_EQ(run_pager(ui, field, "Short licence.", 14, buffer), 0);
    failing.end();
    // Both keys were consumed, so the failure went through the message and the dialog and not
    // straight out.
    EXPECT_EQ(terminal.keys_left(), 0u);
  }
  {
    RecoveringTerminal terminal;
    Ui ui(terminal);
    AcceptanceField field;
    RowBuffer buffer;
    // ESC in the dialog makes the pager measure the pages again. With memory back, page 0 is
    // drawn, and ENTER accepts the empty default word.
    terminal.enter().escape().enter();  // ESC in the dialog: measured again
    FailingAllocations failing(0);
    terminal.failing = &failing;
    EXPECT_EQ(run_pager(ui, field, "Short licence.", 14, buffer), 1);
    failing.end();
    // The last screen read shows the body, proving the page was composed after the retry.
    EXPECT_NE(terminal.pages_at_read.back().text().find("Short licence."), std::string::npos);
  }
}

}  // namespace
}  // namespace bundlet
