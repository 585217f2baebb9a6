// The string view without its window: which bytes it shows (the selection, or the run of text
// around the cursor), how it decodes them, and which bytes a text selection in it stands for.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class HexDoc;

// The most bytes the view reads; a 16-bit run may reach one unit more.
constexpr uint64_t kMaxStringBytes = 0xFFFF;

// A range of the document and whether the automatic reading takes it as 16-bit units.
struct TextSpan {
    uint64_t start = 0;
    uint64_t length = 0;
    bool wide = false;
    bool operator==(const TextSpan& o) const
    {
        return start == o.start && length == o.length && wide == o.wide;
    }
};

enum class TextEncoding {
    // 16-bit units in the document's byte order for a wide span, else code page 0.
    Auto,
    Ascii, // bytes from 0x80 on give U+FFFD
    Utf8,
    Utf16, // in the document's byte order
    Utf32, // in the document's byte order
};

// The run of text around `cursor`. Auto: the 8-bit run of text characters through it, or,
// when that is at most one byte long, the 16-bit run of units up to 127 whose low byte is a
// text character, from the even offset at or below the cursor, in the document's byte order,
// when that is longer. A fixed encoding: the run of characters decoded in it (units at
// multiples of their size) through the one that holds the cursor, each a text character or
// one from U+00A0 on that shows as itself; none when that one is no such character. Each run
// stops at kMaxStringBytes (a run of whole characters may reach one byte more).
TextSpan FindTextRun(HexDoc& doc, uint64_t cursor, TextEncoding encoding = TextEncoding::Auto);

// A selection of `length` bytes (more than kMaxStringBytes are cut), as Auto reads it: 16-bit
// when it is longer than one byte and each byte in it at an odd offset is 0 (at an even offset
// in big-endian order), the high bytes of units at even offsets. Its units are read from its
// start, also an odd one; an odd length leaves out its last byte.
TextSpan SelectionTextSpan(HexDoc& doc, uint64_t start, uint64_t length);

// Shown characters and where their bytes begin: offsets[i] is the byte offset from the
// span's start of character i, and offsets[text length] the end of the last one, so the
// characters [c, e) stand for the bytes [offsets[c], offsets[e]).
struct ShownText {
    wxString text;
    std::vector<uint32_t> offsets{0};
};

// The text of `count` bytes: NUL shows as a blank, a bad or incomplete sequence as U+FFFD,
// any other control character but TAB, LF and CR as its stand-in (VisibleText).
ShownText DecodeShownText(const uint8_t* bytes, uint32_t count, TextEncoding encoding, bool wide,
                          bool bigEndian);
// The same into `out`, which keeps the room of its buffers: a view that shows a text of up to
// kMaxStringBytes characters after each change then allocates nothing new for it.
void DecodeShownText(const uint8_t* bytes, uint32_t count, TextEncoding encoding, bool wide,
                     bool bigEndian, ShownText& out);
// The span read from the document and decoded; empty when the bytes cannot be read.
ShownText ReadShownText(HexDoc& doc, const TextSpan& span, TextEncoding encoding);
void ReadShownText(HexDoc& doc, const TextSpan& span, TextEncoding encoding, ShownText& out);

// The bytes, from the span's start, of the characters [first, end) of the text (clamped to
// it); `length` may be 0.
void MapTextSelection(const ShownText& shown, long first, long end, uint32_t& offset,
                      uint32_t& length);
