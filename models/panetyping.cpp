#include "models/panetyping.h"

#include <algorithm>
#include <string>

#include "platform/codepage.h"

namespace {

constexpr char kDigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The value of a digit character in bases up to 36; -1 for anything else.
int DigitValue(wchar_t ch)
{
    if (ch >= '0' && ch <= '9')
        return int(ch - '0');
    if (ch >= 'A' && ch <= 'Z')
        return int(ch - 'A') + 10;
    if (ch >= 'a' && ch <= 'z')
        return int(ch - 'a') + 10;
    return -1;
}

// The byte a digit typed into a number cell makes of `old`; false when the character is no
// digit of the column's base or the result does not fit a byte.
bool TypeDigit(const TypingPane& pane, wchar_t ch, uint8_t old, int digit, uint8_t& result)
{
    // The column's own base and digit count, the ones it is drawn and its cursor steps with.
    const int base = pane.base;
    const int value = DigitValue(ch);
    if (value < 0 || value >= base)
        return false;
    // The byte as text in the column's base, one digit replaced, read back.
    const int digits = pane.charsPerCell;
    char text[9];
    unsigned rest = old;
    for (int i = digits - 1; i >= 0; --i, rest /= unsigned(base))
        text[i] = kDigitChars[rest % unsigned(base)];
    text[std::clamp(digit, 0, digits - 1)] = kDigitChars[value];
    unsigned number = 0;
    for (int i = 0; i < digits; ++i)
        number = number * unsigned(base) + unsigned(DigitValue(wchar_t(text[i])));
    if (number > 255)
        return false;
    result = uint8_t(number);
    return true;
}

} // namespace

bool IsTypedCharacter(wchar_t ch)
{
    return ch == 8 || (ch >= 0x20 && ch != 0x7F);
}

TypedChange TypeIntoPane(const TypingPane& pane, const PaneCells& cells,
                         const TypingCursor& cursor, wchar_t ch)
{
    TypedChange change;
    const bool overwrite = !cursor.insertMode || cursor.digit > 0;
    const uint64_t size = cursor.docSize;
    uint64_t start = cursor.cursor;
    uint64_t end = start;
    if (!overwrite) {
        start = std::min(cursor.anchor, cursor.cursor);
        end = std::max(cursor.anchor, cursor.cursor);
    }
    // A unit goes into the UTF-16 cells the cursor or the selection is in, as the pane draws
    // them; a byte that a line's odd length leaves without a cell takes none. The end of the
    // document is no byte: inserting there appends, wherever the end stands on its line.
    if (pane.kind == TypingPane::Utf16Text) {
        if (start < size && !cells.IsInCell(start))
            return change;
        cells.Widen(start, end, size);
    }
    uint64_t oldLength = end - start;
    // Overwriting needs a byte there: the end of the document has none to read or replace.
    if (overwrite && start >= size)
        return change;

    const wxString text(static_cast<wxUniChar>(ch));
    std::string bytes;
    switch (pane.kind) {
    case TypingPane::CodePageText: {
        bool mapped = false;
        bytes = EncodeText(pane.codePage, text, &mapped);
        if (!mapped || bytes.empty())
            return change;
        break;
    }
    case TypingPane::Utf16Text:
        bytes = EncodeUtf16(text, pane.bigEndian);
        break;
    case TypingPane::Number: {
        if (pane.isFloat)
            return change;
        if (pane.bytesPerCell > 1) {
            change.outcome = TypedChange::Unsupported;
            return change;
        }
        uint8_t byte = 0;
        if (ch != ' ' &&
            !TypeDigit(pane, ch, overwrite ? cursor.cursorByte : 0, cursor.digit, byte))
            return change;
        bytes.assign(1, char(byte));
        break;
    }
    default:
        return change;
    }
    if (overwrite) {
        oldLength = pane.kind == TypingPane::Number ? uint64_t(pane.bytesPerCell)
                                                    : uint64_t(bytes.size());
        if (oldLength > size - start)
            return change;
    }
    change.outcome = TypedChange::Write;
    change.start = start;
    change.oldLength = oldLength;
    change.bytes.assign(bytes.begin(), bytes.end());
    // On to the cell after the bytes written (at a line's end the next line's first cell);
    // a digit typed into a number cell moves to the cell's next digit first. The changed
    // document's end bounds it.
    change.next = std::min(cells.NextCell(start + bytes.size() - 1),
                           size - oldLength + uint64_t(bytes.size()));
    if (pane.kind == TypingPane::Number && ch != ' ' && cursor.digit < pane.charsPerCell - 1) {
        change.next = start;
        change.digit = cursor.digit + 1;
    }
    return change;
}
