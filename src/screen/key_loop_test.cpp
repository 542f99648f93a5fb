/*
 * Exercises key_loop and erase_input_char against a HeadlessTerminal that feeds queued key events
 * and records reads, beeps, flushes, cursor and screen cells. A table-driven test crosses each key
 * with field, paging and plain modes and several key sets, following every key with F3 or ESC so
 * that the count of keys read shows whether the first key ended the wait. FieldTest then edits a
 * blank four-position field for "WORD" at column 17, so its brackets sit at columns 16 and 21, and
 * checks the stored text, the cursor and row 23. The last tests cover typed-ahead keys and erasing
 * under the cursor.
 */
#include "screen/key_loop.h"

#include <gtest/gtest.h>

#include "testing/headless_terminal.h"

namespace bundlet {
namespace {

// A key event as the terminal delivers it: a scan code, the character byte it carries, and a name
// used only in failure traces.
struct Key {
  const char* name;
  uint8_t scan;
  uint8_t character;
};

const Key F3 = {"F3", SCAN_F3, 0};
const Key PG_UP = {"PG UP", SCAN_PG_UP, 0};
const Key PG_DN = {"PG DN", SCAN_PG_DN, 0};
const Key LEFT = {"LEFT", SCAN_LEFT, 0};
const Key RIGHT = {"RIGHT", SCAN_RIGHT, 0};
const Key DEL = {"DEL", SCAN_DEL, 0};
// HOME carries E0h as its character, so like the extended PG keys below it can only be recognised
// by its scan code.
const Key HOME = {"HOME", 0x47, 0xE0};
const Key F1 = {"F1", 0x3B, 0};
const Key ENTER = {"ENTER", 0x1C, CHAR_ENTER};
const Key ESC = {"ESC", 0x01, CHAR_ESCAPE};
const Key BACKSPACE = {"BACKSPACE", 0x0E, CHAR_BACKSPACE};
const Key LETTER = {"w", 0x11, 'w'};
// The extended marks E0h: known by the scan code, whatever it carries.
const Key PG_UP_E0 = {"PG UP (E0)", SCAN_PG_UP, 0xE0};
const Key PG_DN_E0 = {"PG DN (E0)", SCAN_PG_DN, 0xE0};

// Indexes both MODE_NAMES and KEY_MODES, so the three must keep the same order.
enum Mode { FIELD, PAGE, PLAIN };
const char* const MODE_NAMES[] = {"field mode", "page mode", "neither mode"};
const KeyMode KEY_MODES[] = {KEY_MODE_FIELD, KEY_MODE_PAGING, KEY_MODE_PLAIN};

struct KeyCase {
  Key key;
  Mode mode;
  // A sum of KeyGroup bits: 7 admits ENTER, ESC and F3, while 3, 5 and 6 leave out F3, ESC and
  // ENTER respectively.
  int key_set;
  int result;  // 0: the key is ignored and the next key ends the wait
  int beeps;
};

// Each key that a group recognises is tried with set 7 and again with a set lacking that group, to
// show it is then ignored rather than mapped elsewhere; for example PG UP in page mode with set 5
// yields 0, since ESC is not in the set.
const KeyCase KEY_CASES[] = {
    {F3, FIELD, 7, 4, 0},        {F3, PAGE, 7, 4, 0},         {F3, PLAIN, 7, 4, 0},
    {F3, FIELD, 3, 0, 0},        {F3, PAGE, 3, 0, 0},         {F3, PLAIN, 3, 0, 0},
    {PG_UP, FIELD, 7, 2, 0},     {PG_UP, PAGE, 7, 2, 0},      {PG_UP, PLAIN, 7, 0, 0},
    {PG_UP, FIELD, 5, 0, 0},     {PG_UP, PAGE, 5, 0, 0},      {PG_UP_E0, PAGE, 7, 2, 0},
    {PG_DN, FIELD, 7, 0, 0},     {PG_DN, PAGE, 7, 1, 0},      {PG_DN, PLAIN, 7, 0, 0},
    {PG_DN, PAGE, 6, 0, 0},      {PG_DN_E0, PAGE, 7, 1, 0},
    {LEFT, FIELD, 7, 0, 0},      {LEFT, PAGE, 7, 0, 0},       {LEFT, PLAIN, 7, 0, 0},
    {RIGHT, FIELD, 7, 0, 0},     {RIGHT, PAGE, 7, 0, 0},      {RIGHT, PLAIN, 7, 0, 0},
    {DEL, FIELD, 7, 0, 0},       {DEL, PAGE, 7, 0, 0},        {DEL, PLAIN, 7, 0, 0},
    {HOME, FIELD, 7, 0, 0},      {HOME, PAGE, 7, 0, 0},       {HOME, PLAIN, 7, 0, 0},
    {F1, FIELD, 7, 0, 0},        {F1, PAGE, 7, 0, 0},         {F1, PLAIN, 7, 0, 0},
    // In field mode ENTER is answered by the comparison; the field is blank.
    {ENTER, FIELD, 7, 0, 1},     {ENTER, PAGE, 7, 1, 0},      {ENTER, PLAIN, 7, 1, 0},
    {ENTER, PAGE, 6, 0, 0},      {ENTER, PLAIN, 6, 0, 0},
    {ESC, FIELD, 7, 2, 0},       {ESC, PAGE, 7, 2, 0},        {ESC, PLAIN, 7, 2, 0},
    {ESC, FIELD, 5, 0, 0},       {ESC, PAGE, 5, 0, 0},        {ESC, PLAIN, 5, 0, 0},
    {BACKSPACE, FIELD, 7, 0, 0}, {BACKSPACE, PAGE, 7, 0, 0},  {BACKSPACE, PLAIN, 7, 0, 0},
    {LETTER, FIELD, 7, 0, 0},    {LETTER, PAGE, 7, 0, 0},     {LETTER, PLAIN, 7, 0, 0},
};

TEST(KeyLoop, AnswersEveryKeyInEveryMode) {
  for (const KeyCase& c : KEY_CASES) {
    SCOPED_TRACE(::testing::Message() << c.key.name << " in " << MODE_NAMES[c.mode]
                                      << ", key set " << c.key_set);
    HeadlessTerminal terminal;
    Ui ui(terminal);
    // The field starts blank, so ENTER in field mode fails the comparison and beeps once, as the
    // ENTER row of the table expects.
    AcceptanceField field{"WORD", "    ", 17, 0};
    terminal.key(c.key.scan, c.key.character);
    // An ignored key is followed by one the set admits in every mode.
    bool f3_ends = (c.key_set & KEY_F3) != 0;
    if (f3_ends) {
      terminal.f3();
    } else {
      terminal.escape();
    }
    int result = key_loop(ui, c.key_set, KEY_MODES[c.mode], &field);
    // A nonzero expected result means the first key alone ended the wait, so exactly one key was
    // read; otherwise the follow-up ended it on the second read.
    if (c.result != 0) {
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(terminal.keys_read, 1);
    } else {
      EXPECT_EQ(result, f3_ends ? KEY_F3 : KEY_ESCAPE);
      EXPECT_EQ(terminal.keys_read, 2);
    }
    EXPECT_EQ(terminal.beeps, c.beeps);
  }
}

// Fixture whose field is reset before each test, run in field mode with all three groups admitted.
struct FieldTest : ::testing::Test {
  HeadlessTerminal terminal;
  Ui ui{terminal};
  AcceptanceField field;

  void SetUp() override { field = {"WORD", "    ", 17, 0}; }
  // Row 23 from the opening to the closing bracket.
  std::string shown() const {
    // For "WORD" at column 17 this spans columns 16 to 21: both brackets and the four positions
    // between them.
    return terminal.cells_text(FIELD_ROW, field.field_column - 1,
                               field.field_column + static_cast<int>(field.accept_word.size()));
  }
  int run() { return key_loop(ui, 7, KEY_MODE_FIELD, &field); }
};

// The run must flush pending keys before reading, draw both bracket cells in the field attribute,
// and show the cursor on the field's first column.
TEST_F(FieldTest, ShowsTheFieldInBracketsWithTheCursorOnIt) {
  field.input_field = "WO  ";
  terminal.f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(shown(), "[WO  ]");
  EXPECT_EQ(terminal.screen.attribute(FIELD_ROW, 16), 0x71);
  EXPECT_EQ(terminal.screen.attribute(FIELD_ROW, 21), 0x71);
  EXPECT_TRUE(terminal.cursor_visible);
  EXPECT_EQ(terminal.cursor_row, FIELD_ROW);
  EXPECT_EQ(terminal.cursor_column, 17);
  EXPECT_EQ(terminal.calls.front(), "flush");
}

// Case is ignored in the comparison, but the field keeps the letters exactly as they were typed.
TEST_F(FieldTest, TheWordIsAcceptedInAnyCase) {
  for (const char* typed : {"word", "WORD", "wOrD"}) {
    SCOPED_TRACE(typed);
    field.input_field = "    ";
    terminal.type(typed).enter();
    EXPECT_EQ(run(), KEY_ENTER);
    EXPECT_EQ(field.input_field, typed);
  }
  EXPECT_EQ(terminal.beeps, 0);
}

// "wor" leaves the fourth position blank, so ENTER beeps and the wait goes on until F3; the
// partial text stays in the field.
TEST_F(FieldTest, AFieldWithABlankPositionIsRefusedWithABeep) {
  terminal.type("wor").enter().f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(terminal.beeps, 1);
  EXPECT_EQ(field.input_field, "wor ");
}

// Only KEY_ESCAPE is in the set, yet a matching word still ends the wait with KEY_ENTER.
TEST_F(FieldTest, ACorrectWordEndsTheWaitWithoutEnterInTheSet) {
  terminal.type("word").enter();
  EXPECT_EQ(key_loop(ui, KEY_ESCAPE, KEY_MODE_FIELD, &field), KEY_ENTER);
}

// After four letters the cursor rests on the closing bracket at 21 = 17 + 4; the extra letters and
// RIGHT are dropped there and the bracket is not overwritten.
TEST_F(FieldTest, TypingPastTheEndStopsOnTheBracket) {
  terminal.type("wordxy").right().f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "word");
  EXPECT_EQ(field.cursor_column, 21);
  EXPECT_EQ(shown(), "[word]");
}

// From column 21, backspace moves to column 20 and blanks the fourth position.
TEST_F(FieldTest, BackspaceFromTheBracketBlanksTheLastCharacter) {
  terminal.type("word").backspace().f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "wor ");
  EXPECT_EQ(field.cursor_column, 20);
  EXPECT_EQ(shown(), "[wor ]");
}

TEST_F(FieldTest, LeftAndBackspaceDoNothingAtTheFirstColumn) {
  field.input_field = "WORD";
  terminal.left().backspace().f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "WORD");
  EXPECT_EQ(field.cursor_column, 17);
}

// Five RIGHTs from column 17 stop at 20, the last position; unlike typing, RIGHT never reaches the
// bracket at 21.
TEST_F(FieldTest, RightStopsOnTheLastFieldColumn) {
  terminal.right().right().right().right().right().f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.cursor_column, 20);
}

// RIGHT moves to column 18; DEL blanks position 1 without moving the cursor or shifting later
// characters left.
TEST_F(FieldTest, DelBlanksUnderTheCursorAndLeavesTheRest) {
  field.input_field = "WORD";
  terminal.right().del().f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "W RD");
  EXPECT_EQ(field.cursor_column, 18);
  EXPECT_EQ(shown(), "[W RD]");
}

// After "wprd" the cursor is at 21; three LEFTs bring it to 18, and "o" overwrites position 1 and
// advances to 19.
TEST_F(FieldTest, TypingOverwritesAfterLeft) {
  terminal.type("wprd").left().left().left().type("o").f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "word");
  EXPECT_EQ(field.cursor_column, 19);
}

// The tab byte is stored raw and drawn as its code page glyph rather than as a blank.
TEST_F(FieldTest, ControlCharactersAreStoredAndShownByTheirGlyph) {
  terminal.type("\t").f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "\t   ");
  EXPECT_EQ(shown(), "[○   ]");
}

// The E0h character marks an extended key even with scan code 0, so nothing is typed into the
// field.
TEST_F(FieldTest, AnE0hCharacterIsAnExtendedKeyAndCannotBeTyped) {
  terminal.key(0x00, 0xE0).f3();
  EXPECT_EQ(run(), KEY_F3);
  EXPECT_EQ(field.input_field, "    ");
}

// The first run reads three keys, so pages_at_read[3] is the screen at the second run's first
// read, after the whole screen was refilled; the field shows there as "[wo  ]". Two RIGHTs then
// move from 17 to 19, where "rd" completes "word".
TEST_F(FieldTest, TheFieldKeepsWhatWasTypedBetweenRuns) {
  terminal.type("wo").f3();
  EXPECT_EQ(run(), KEY_F3);
  terminal.screen.fill(' ', 0x1F);
  // Each run shows the field as it was left, the cursor back at its start.
  terminal.right().right().type("rd").enter();
  EXPECT_EQ(run(), KEY_ENTER);
  EXPECT_EQ(terminal.pages_at_read[3].row_text(FIELD_ROW).substr(16, 6), "[wo  ]");
  EXPECT_EQ(field.input_field, "word");
}

// With an empty word there are no positions: every editing key does nothing, the brackets stand at
// 16 and 17, the cursor stays on 17, and ENTER matches at once.
TEST_F(FieldTest, AnEmptyWordHasNoField) {
  field = {"", "", 17, 0};
  terminal.type("x").del().left().right().backspace().enter();
  EXPECT_EQ(run(), KEY_ENTER);
  EXPECT_EQ(shown(), "[]");
  EXPECT_EQ(field.cursor_column, 17);
  EXPECT_EQ(terminal.cursor_column, 17);
  EXPECT_EQ(field.input_field, "");
}

// Both ENTERs are queued before the call, so they are flushed rather than read, and only the ESC
// queued after them ends the wait, though ENTER is in the set.
TEST(KeyLoop, KeysTypedAheadNeverEndTheWait) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  KeyEvent enter;
  enter.scan = 0x1C;
  enter.character = CHAR_ENTER;
  terminal.typed_ahead(enter).typed_ahead(enter).escape();
  EXPECT_EQ(key_loop(ui, KEY_ENTER | KEY_ESCAPE, KEY_MODE_PLAIN), KEY_ESCAPE);
  EXPECT_EQ(terminal.keys_flushed, 2);
}

TEST(KeyLoop, EraseInputCharBlanksTheFieldAndTheScreen) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  // The cursor at column 19 is field position 2 (19 - 17), the "R".
  AcceptanceField field{"WORD", "WORD", 17, 19};
  terminal.screen.put_text(FIELD_ROW, 17, "WORD", 0x71);
  erase_input_char(ui, field, 0x71);
  EXPECT_EQ(field.input_field, "WO D");
  EXPECT_EQ(terminal.cells_text(FIELD_ROW, 17, 20), "WO D");
  EXPECT_EQ(field.cursor_column, 19);
  // On the closing bracket there is nothing to blank.
  field.cursor_column = 21;
  terminal.screen.put_text(FIELD_ROW, 21, "]", 0x71);
  erase_input_char(ui, field, 0x71);
  // Position 4 is past the field's end, so neither the bracket cell nor the field changes.
  EXPECT_EQ(terminal.cells_text(FIELD_ROW, 21, 21), "]");
  EXPECT_EQ(field.input_field, "WO D");
}

}  // namespace
}  // namespace bundlet
