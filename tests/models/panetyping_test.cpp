/*
 * Checks TypeIntoPane, which turns one typed character into a byte change for a UTF-16, code-page
 * or number pane laid out by PaneCells. Each case gives the pane, the line layout, the cursor and
 * the character and expects an outcome; for a Write also the start and length of the bytes
 * replaced, the new bytes, and the cursor's next offset and digit. IsTypedCharacter decides which
 * character codes count as typing at all.
 */
#include "models/panetyping.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

// bytesPerCell 2 also shapes the PaneCells each case builds from the pane, so lines of odd length
// leave a byte without a cell.
TypingPane Utf16(bool bigEndian)
{
    TypingPane pane;
    pane.kind = TypingPane::Utf16Text;
    pane.bytesPerCell = 2;
    pane.bigEndian = bigEndian;
    return pane;
}

TypingPane CodePage(int codePage)
{
    TypingPane pane;
    pane.kind = TypingPane::CodePageText;
    pane.codePage = codePage;
    return pane;
}

// charsPerCell is how many digits a cell holds, such as 2 for a hex byte or 3 for an octal one.
TypingPane Number(int base, int charsPerCell, int bytesPerCell = 1)
{
    TypingPane pane;
    pane.kind = TypingPane::Number;
    pane.base = base;
    pane.charsPerCell = charsPerCell;
    pane.bytesPerCell = bytesPerCell;
    return pane;
}

// Anchor and cursor share one offset, so nothing is selected; size is the document length and
// cursorByte the byte now under the cursor, which number panes edit one digit at a time.
TypingCursor At(uint64_t cursor, uint64_t size, bool insertMode = false, int digit = 0,
                uint8_t cursorByte = 0)
{
    return TypingCursor{cursor, cursor, digit, insertMode, size, cursorByte};
}

struct Case {
    const char* name;
    TypingPane pane;
    int lineBytes;
    int shift;
    TypingCursor cursor;
    wchar_t ch;
    TypedChange::Outcome outcome;
    uint64_t start;
    // oldLength is how many existing bytes the change replaces; 0 marks a pure insert.
    uint64_t oldLength;
    std::vector<uint8_t> bytes;
    uint64_t next;
    int digit;
};

// Lines of 7 bytes leave the last byte of each without a UTF-16 cell; a shift of 3 leaves the
// first line's third byte without one, a shift of 1 its only byte.
const Case kCases[] = {
    {"utf16 little endian", Utf16(false), 8, 0, At(2, 16), L'A', TypedChange::Write, 2, 2,
     {0x41, 0x00}, 4, 0},
    {"utf16 big endian", Utf16(true), 8, 0, At(2, 16), L'A', TypedChange::Write, 2, 2,
     {0x00, 0x41}, 4, 0},
    {"utf16 inside a cell writes over its first byte", Utf16(false), 8, 0, At(3, 16), L'B',
     TypedChange::Write, 2, 2, {0x42, 0x00}, 4, 0},
    {"utf16 last cell of an odd line goes on to the next line", Utf16(false), 7, 0, At(4, 16),
     L'A', TypedChange::Write, 4, 2, {0x41, 0x00}, 7, 0},
    {"utf16 byte an odd line leaves without a cell", Utf16(false), 7, 0, At(6, 16), L'A',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"utf16 shift 3, the first line's cell", Utf16(true), 8, 3, At(1, 16), L'A',
     TypedChange::Write, 0, 2, {0x00, 0x41}, 3, 0},
    {"utf16 shift 3, the first line's byte without a cell", Utf16(false), 8, 3, At(2, 16), L'A',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"utf16 shift 3, the second line's first cell", Utf16(false), 8, 3, At(4, 16), L'A',
     TypedChange::Write, 3, 2, {0x41, 0x00}, 5, 0},
    {"utf16 shift 1, the first line holds no cell", Utf16(false), 8, 1, At(0, 16), L'A',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"utf16 shift 1, the second line's first cell", Utf16(false), 8, 1, At(1, 16), L'A',
     TypedChange::Write, 1, 2, {0x41, 0x00}, 3, 0},
    {"utf16 insert replaces the cells of the selection",
     Utf16(false), 7, 0, TypingCursor{5, 1, 0, true, 16, 0}, L'A', TypedChange::Write, 0, 6,
     {0x41, 0x00}, 2, 0},
    {"utf16 insert at the document end", Utf16(true), 16, 0, At(10, 10, true), L'A',
     TypedChange::Write, 10, 0, {0x00, 0x41}, 12, 0},
    {"utf16 overwrite at the document end", Utf16(false), 16, 0, At(10, 10), L'A',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"utf16 insert where the document ends on a line's byte without a cell", Utf16(false), 15,
     0, At(14, 14, true), L'A', TypedChange::Write, 14, 0, {0x41, 0x00}, 16, 0},
    {"utf16 insert where the document ends on the first line's byte without a cell",
     Utf16(true), 16, 3, At(2, 2, true), L'A', TypedChange::Write, 2, 0, {0x00, 0x41}, 4, 0},
    {"utf16 overwrite where the document ends on a line's byte without a cell", Utf16(false),
     15, 0, At(14, 14), L'A', TypedChange::Refused, 0, 0, {}, 0, 0},
    {"utf16 overwrite of a last byte alone", Utf16(false), 16, 0, At(4, 5), L'A',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"utf16 a surrogate pair", Utf16(false), 8, 0, At(0, 16), wchar_t(0x1F600),
     TypedChange::Write, 0, 4, {0x3D, 0xD8, 0x00, 0xDE}, 4, 0},

    {"code page", CodePage(kAnsiCodePage), 7, 3, At(2, 16), wchar_t(0xE9), TypedChange::Write,
     2, 1, {0xE9}, 3, 0},
    {"code page without the character", CodePage(kAnsiCodePage), 8, 0, At(2, 16),
     wchar_t(0x4E00), TypedChange::Refused, 0, 0, {}, 0, 0},
    {"code page insert replaces the selection", CodePage(kAnsiCodePage), 8, 0,
     TypingCursor{1, 4, 0, true, 16, 0}, L'x', TypedChange::Write, 1, 3, {'x'}, 2, 0},
    {"code page overwrite at the document end", CodePage(kAnsiCodePage), 8, 0, At(16, 16),
     L'x', TypedChange::Refused, 0, 0, {}, 0, 0},

    {"hex first digit", Number(16, 2), 8, 0, At(5, 16, false, 0, 0xAB), L'c',
     TypedChange::Write, 5, 1, {0xCB}, 5, 1},
    {"hex last digit goes on to the next cell", Number(16, 2), 7, 3, At(2, 16, false, 1, 0xAB),
     L'5', TypedChange::Write, 2, 1, {0xA5}, 3, 0},
    {"hex insert of a first digit", Number(16, 2), 8, 0, At(5, 16, true, 0, 0xAB), L'c',
     TypedChange::Write, 5, 0, {0xC0}, 5, 1},
    {"hex insert mode overwrites a second digit", Number(16, 2), 8, 0,
     At(5, 16, true, 1, 0xC0), L'7', TypedChange::Write, 5, 1, {0xC7}, 6, 0},
    {"a space clears the cell", Number(16, 2), 8, 0, At(5, 16, false, 0, 0xAB), L' ',
     TypedChange::Write, 5, 1, {0x00}, 6, 0},
    {"no digit of the base", Number(8, 3), 8, 0, At(5, 16, false, 1, 0), L'9',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"a digit that overflows the byte", Number(8, 3), 8, 0, At(5, 16, false, 0, 0), L'7',
     TypedChange::Refused, 0, 0, {}, 0, 0},
    {"binary digit", Number(2, 8), 8, 0, At(5, 16, false, 7, 0x10), L'1', TypedChange::Write,
     5, 1, {0x11}, 6, 0},
    {"cells of two bytes", Number(16, 4, 2), 8, 0, At(4, 16), L'1', TypedChange::Unsupported,
     0, 0, {}, 0, 0},
    {"number overwrite at the document end", Number(16, 4, 2), 8, 0, At(16, 16), L'1',
     TypedChange::Refused, 0, 0, {}, 0, 0},
};

TEST(PaneTyping, WritesIntoThePanesCells)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const PaneCells cells(c.lineBytes, c.shift, c.pane.bytesPerCell);
        // In the selection case the cursor range 1 to 5 over 7-byte lines widens to whole cells, 0
        // to 6, so one new cell replaces six bytes and the cursor goes to 2.
        const TypedChange change = TypeIntoPane(c.pane, cells, c.cursor, c.ch);
        // Octal: a first digit of 7 in a three-digit cell means at least 0700, that is 448, past a
        // byte, so it is refused like 9, which is no octal digit.
        ASSERT_EQ(change.outcome, c.outcome);
        // Refused and Unsupported changes carry nothing else to compare.
        if (c.outcome != TypedChange::Write)
            continue;
        // Hex: 'c' typed on 0xAB at digit 0 gives 0xCB and stays on the byte at digit 1, while a
        // second digit moves on to the next cell at digit 0.
        EXPECT_EQ(change.start, c.start);
        EXPECT_EQ(change.oldLength, c.oldLength);
        EXPECT_EQ(change.bytes, c.bytes);
        // On 7-byte lines the cell at 4-5 is a line's last and byte 6 has none, so typing at 4
        // sends the cursor to 7.
        EXPECT_EQ(change.next, c.next);
        EXPECT_EQ(change.digit, c.digit);
    }
}

TEST(PaneTyping, FloatColumnsAndOtherPanesTakeNothing)
{
    TypingPane floats = Number(10, 8, 4);
    floats.isFloat = true;
    const PaneCells cells(16, 0, 4);
    // A float column is refused though it is otherwise a number pane, and so is a default
    // TypingPane.
    EXPECT_EQ(TypeIntoPane(floats, cells, At(0, 16), L'1').outcome, TypedChange::Refused);
    EXPECT_EQ(TypeIntoPane(TypingPane(), PaneCells(16, 0, 1), At(0, 16), L'1').outcome,
              TypedChange::Refused);
}

TEST(PaneTyping, TypedCharacters)
{
    // Backspace, 8, counts as typing; NUL, tab, carriage return, escape and delete do not.
    for (wchar_t ch : {wchar_t(8), L' ', L'a', wchar_t(0xE9)})
        EXPECT_TRUE(IsTypedCharacter(ch)) << int(ch);
    for (wchar_t ch : {wchar_t(0), wchar_t(9), wchar_t(13), wchar_t(27), wchar_t(0x7F)})
        EXPECT_FALSE(IsTypedCharacter(ch)) << int(ch);
}

} // namespace
