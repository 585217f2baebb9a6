// What a typed character writes into a pane at the cursor: the bytes it replaces and those it
// writes, and where the cursor goes next. Number columns take a digit of their base into the
// cursor's digit of a one-byte cell (a space clears the cell); code-page text takes the
// character's bytes in the code page; UTF-16 text takes its units, in the view's byte order,
// into the cells the cursor or the selection is in. It reads the pane's cells from PaneCells,
// holds no state and changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "models/panecells.h"

// The pane typed into, as far as typing reads it.
struct TypingPane {
    enum Kind { Other, Number, CodePageText, Utf16Text };
    Kind kind = Other;
    // Number columns: the base and digits a cell is drawn with, and whether it shows floats.
    int base = 16;
    int charsPerCell = 2;
    int bytesPerCell = 1;
    bool isFloat = false;
    // Text columns.
    int codePage = 0;
    bool bigEndian = false;
};

// The cursor typed at and the document it is in.
struct TypingCursor {
    uint64_t anchor = 0;
    uint64_t cursor = 0;
    int digit = 0;
    bool insertMode = false;
    uint64_t docSize = 0;
    // The byte at the cursor (0 at the document's end).
    uint8_t cursorByte = 0;
};

// With `outcome` Write, the `oldLength` bytes from `start` are to be replaced by `bytes`, and
// the cursor then goes to `next` at `digit`. Refused writes nothing; Unsupported is a refusal
// of a number column whose cells hold more than one byte, which typing does not handle yet.
struct TypedChange {
    enum Outcome { Refused, Unsupported, Write };
    Outcome outcome = Refused;
    uint64_t start = 0;
    uint64_t oldLength = 0;
    std::vector<uint8_t> bytes;
    uint64_t next = 0;
    int digit = 0;
};

// A key that stands for a character to type (Backspace among them). Control codes (Delete,
// Escape, Return) and keys without a character (Insert, the F-keys, arrows) are commands.
bool IsTypedCharacter(wchar_t ch);

// What typing `ch` (not Backspace) does: it overwrites when insert mode is off or the cursor
// is inside a number cell, else it replaces the selection.
TypedChange TypeIntoPane(const TypingPane& pane, const PaneCells& cells,
                         const TypingCursor& cursor, wchar_t ch);
