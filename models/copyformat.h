// How a copied range is rendered as text for the clipboard, and the renderings themselves.
// A rendering is bytes with its terminator: 8-bit text ends in one zero byte, UTF-16 text
// (little-endian units) in two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

class HexDoc;

struct CopyFormat {
    enum Format : int32_t {
        RawString = 0,
        Integers = 1,
        Floats = 2,
        CCode = 3,
        EscapedString = 4,
        AsShownOnScreen = 5,
        SameAsCurrentPane = 6,
    };
    // The most bytes of a range that a rendering covers.
    static constexpr uint64_t kMaxRenderLength = 0x100000;

    // The format given, the zero character a blank, every other field zero.
    explicit CopyFormat(int32_t formatNumber = RawString) : format(formatNumber) {}

    int32_t format;
    int32_t base = 0;        // of Integers: 2 to 16
    // Bytes per number: of Integers 1 to 8; of C code 1, 2, 4 or 8 (0: 1); of Floats 4 or 8
    // (0: 4).
    int32_t wordSize = 0;
    int32_t wordsPerLine = 0; // 0: no limit
    int32_t byteOrder = 0;   // of the words: 0 little-endian, else big-endian
    bool utf16 = false;      // UTF-16 text instead of 8-bit
    // Of raw UTF-16 text: the lines of the view whose UTF-16 pane the units follow, so that
    // the text holds the pane's cells as drawn (0: no lines, units from offset 0).
    int32_t lineBytes = 0;
    int32_t lineStartShift = 0;
    int32_t codePage = 0;    // how 8-bit text becomes characters (0: code page 0)
    // What a zero byte (a zero unit of UTF-16 text) becomes in clipboard text: the character
    // the text pane shows for it, so that other programs never see the text end there.
    wchar_t zeroChar = L' ';
    // Of AsShownOnScreen: the lines as the view draws them, made by the view at the copy;
    // the rendering is this text as UTF-16.
    wxString shownText;
    HexDoc* document = nullptr;
    uint64_t start = 0;
    uint64_t length = 0;

    // Caps the length at kMaxRenderLength and rounds it to what the rendering covers (whole
    // words of Integers, Floats and C code), storing both in the record. Raw UTF-16 text holds
    // the whole cells of the range (PaneCells of the record's lines). False for a record that
    // cannot be rendered (a base or word size out of range, AsShownOnScreen without its text).
    bool ApplyLimits();
    // Whether the rendering reads the range's bytes at all.
    bool ReadsBytes() const;
    // Whether a copy offers the bytes it read beside its text, as they are: a raw copy, whose
    // text cannot carry a zero byte or a byte that the code page has no character for.
    bool OffersBytes() const { return format == RawString; }

    // The text of the document's range in two passes: without a buffer `size` gets the size
    // (terminator included); with a buffer of `size` bytes the text is written and `size`
    // set to the bytes written. False when a read fails or the buffer is too small.
    bool Render(uint8_t* buffer, uint64_t& size);
    // The rendering of `count` bytes that stand for the range from its start on (at least the
    // limited length of them). Applies the limits first.
    bool RenderBytes(const uint8_t* bytes, size_t count, std::string& rendering);
};

// Why a rendering of the record (limited by ApplyLimits) holds no text, as the user is told.
wxString EmptyRenderingReason(const CopyFormat& format);

// Whether words of `wordSize` bytes can be rendered in `format` (given a word size): floats
// of 4 or 8 bytes, C code arrays of 1, 2, 4 or 8, integers of 1 to 8.
bool IsWordSizeOf(int32_t format, int wordSize);

// The digits an unsigned number of `wordSize` bytes needs in `base`: the digit count of the
// largest such value, so exact powers never get one too many.
int DigitsPerWord(int wordSize, int base);

// A rendering as clipboard text, for reading, whole but for its terminator: UTF-16 units
// joined to characters (a lone surrogate becomes the replacement character), 8-bit text
// decoded in the record's code page, and each zero byte or unit the record's zero character.
wxString RenderingToText(const CopyFormat& format, const std::string& rendering);
