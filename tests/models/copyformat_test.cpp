/*
 * Checks how CopyFormat turns a range of a document into clipboard text for each of its formats:
 * raw bytes, integer words, floats, C code, escaped strings and the view's own text. RenderDoc and
 * the refusal tests drive Render in two passes. The first pass is given a null buffer and reports
 * the size needed. The second fills a buffer of that size. Other tests feed the resulting bytes to
 * RenderingToText, which decodes them for display, and check EmptyRenderingReason, DigitsPerWord,
 * the length cap and OffersBytes.
 */
#include "models/copyformat.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "platform/codepage.h"
#include "support/doc_fixtures.h"

namespace {

// Each int is narrowed to char, so zero bytes and values above 0x7F stay in the string and take
// part in comparisons over its full length.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// The rendering of `format` over [start, start + length) of a document, by both passes.
std::string RenderDoc(const std::vector<uint8_t>& bytes, CopyFormat format)
{
    // Wraps the bytes in a MemoryDoc, and the format reads from it through its document pointer.
    // The first Render call, with a null buffer, stores the needed byte count in size. The second
    // call gets a buffer of exactly that size and must report writing all of it.
    MemoryDoc m(bytes);
    format.document = m.doc;
    uint64_t size = 0;
    EXPECT_TRUE(format.Render(nullptr, size));
    // Prefilled with 0x7F, so any byte the second pass leaves unwritten would show as a mismatch
    // against the expected text.
    std::string text(size_t(size), '\x7F');
    uint64_t written = size;
    EXPECT_TRUE(format.Render(reinterpret_cast<uint8_t*>(&text[0]), written));
    EXPECT_EQ(written, size);
    return text;
}

// A zero base, word size, words-per-line or byte order leaves the choice to the format's own
// default. For example, floats with word size 0 render as 4-byte singles, and C code with word
// size 0 as unsigned char.
CopyFormat Format(int format, uint64_t start, uint64_t length, int base = 0, int wordSize = 0,
                  int wordsPerLine = 0, int byteOrder = 0, bool utf16 = false)
{
    CopyFormat f(format);
    f.start = start;
    f.length = length;
    f.base = base;
    f.wordSize = wordSize;
    f.wordsPerLine = wordsPerLine;
    f.byteOrder = byteOrder;
    f.utf16 = utf16;
    return f;
}

struct RenderCase {
    const char* name;
    std::vector<uint8_t> bytes;
    CopyFormat format;
    std::string expected;
};

// Every rendering ends with a terminator: one zero byte for 8-bit text and two for UTF-16. Integer
// text ends each line with CRLF, and bytes that do not fill a whole word are dropped. For example,
// 5 bytes in 4-byte words give one word, 04030201, and one byte in 2-byte words gives only the
// terminator.
TEST(CopyFormatTest, RenderingsTable)
{
    const std::vector<uint8_t> small = {0x41, 0x42, 0x00};
    // Three little-endian 16-bit values, 1, 2 and 3. The decimal case pads each to 5 digits, the
    // width of 65535.
    const std::vector<uint8_t> words = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
    const RenderCase cases[] = {
        {"raw 8-bit", {0x48, 0x00, 0xFF}, Format(0, 0, 3), Bytes({0x48, 0, 0xFF, 0})},
        {"raw 8-bit inner range", {1, 2, 3, 4}, Format(0, 1, 2), Bytes({2, 3, 0})},
        {"raw UTF-16 takes the whole cells of the range", {0x41, 0, 0x42, 0, 0x43},
         Format(0, 1, 3, 0, 0, 0, 0, true), Bytes({0x42, 0, 0, 0})},
        {"hex bytes", small, Format(1, 0, 3, 16, 1), "41 42 00\r\n" + Bytes({0})},
        {"decimal words two per line", words, Format(1, 0, 6, 10, 2, 2),
         "00001 00002\r\n00003\r\n" + Bytes({0})},
        {"big-endian words", words, Format(1, 0, 6, 16, 2, 0, 1), "0100 0200 0300\r\n" + Bytes({0})},
        {"length rounded to whole words", {1, 2, 3, 4, 5}, Format(1, 0, 5, 16, 4, 0, 0),
         "04030201\r\n" + Bytes({0})},
        {"a full line ends once", words, Format(1, 0, 4, 16, 2, 2), "0001 0002\r\n" + Bytes({0})},
        {"octal three-byte word", {0xFF, 0xFF, 0xFF}, Format(1, 0, 3, 8, 3), "77777777\r\n" + Bytes({0})},
        {"binary byte", {0x05}, Format(1, 0, 1, 2, 1), "00000101\r\n" + Bytes({0})},
        {"duodecimal byte", {0xFF}, Format(1, 0, 1, 12, 1), "193\r\n" + Bytes({0})},
        {"shorter than a word", {1}, Format(1, 0, 1, 16, 2), Bytes({0})},
        {"escaped", {0x48, 0x0A, 0x22, 0xFF}, Format(4, 0, 4), "H\\n\\\"\\xFF" + Bytes({0})},
        {"escaped controls and quotes", {7, 8, 9, 11, 12, 13, 0x27, 0x5C, 0, 0x7F},
         Format(4, 0, 10), "\\a\\b\\t\\v\\f\\r\\'\\\\\\x00\\x7F" + Bytes({0})},
        {"escaped UTF-16 is empty", small, Format(4, 0, 3, 0, 0, 0, 0, true), Bytes({0, 0})},
        {"C code bytes two per line", small, Format(3, 0, 3, 0, 0, 2),
         "unsigned char data[3] = {\r\n    0x41, 0x42,\r\n    0x00\r\n};\r\n" + Bytes({0})},
        {"C code big-endian words", words, Format(3, 0, 6, 0, 2, 0, 1),
         "uint16_t data[3] = {\r\n    0x0100, 0x0200, 0x0300\r\n};\r\n" + Bytes({0})},
        {"C code whole 32-bit words", {1, 2, 3, 4, 5}, Format(3, 0, 5, 0, 4),
         "uint32_t data[1] = {\r\n    0x04030201\r\n};\r\n" + Bytes({0})},
        {"C code 64-bit word", {1, 2, 3, 4, 5, 6, 7, 8}, Format(3, 0, 8, 0, 8),
         "uint64_t data[1] = {\r\n    0x0807060504030201\r\n};\r\n" + Bytes({0})},
        {"C code shorter than a word", {1}, Format(3, 0, 1, 0, 2), Bytes({0})},
        {"C code ignores UTF-16", small, Format(3, 0, 1, 0, 1, 0, 0, true),
         "unsigned char data[1] = {\r\n    0x41\r\n};\r\n" + Bytes({0})},
        {"floats are singles by default", {0, 0, 0xC0, 0x3F, 0, 0, 0x10, 0xC0, 9},
         Format(2, 0, 9), "1.5 -2.25\r\n" + Bytes({0})},
        {"big-endian single per line", {0x3F, 0xC0, 0, 0, 0x7F, 0xC0, 0, 0, 0xFF, 0x80, 0, 0},
         Format(2, 0, 12, 0, 4, 1, 1), "1.5\r\nnan\r\n-inf\r\n" + Bytes({0})},
        {"double", {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, Format(2, 0, 8, 0, 8),
         "0.1\r\n" + Bytes({0})},
        {"floats shorter than a word", small, Format(2, 0, 3), Bytes({0})},
    };
    for (const RenderCase& c : cases)
        EXPECT_EQ(RenderDoc(c.bytes, c.format), c.expected) << c.name;
}

// Raw UTF-16 text holds what the UTF-16 pane shows: the cells that begin at each line's start,
// without a line's last byte that fills no cell, units read in the view's byte order.
TEST(CopyFormatTest, RawUtf16TextIsThePanesCells)
{
    // With lineStartShift 1, the first line starts at offset 1, so 'z' lies before any line start
    // and belongs to no cell. The cells then read A, B and C.
    const std::vector<uint8_t> shifted = {'z', 'A', 0, 'B', 0, 'C', 0};
    const std::vector<uint8_t> sevens = {'A', 0, 'B', 0, 'C', 0, '?', 'D', 0, 'E', 0, 'F', 0, '?'};
    const std::vector<uint8_t> bigEndian = {0, 'A', 0, 'B', 0, 'C'};
    // Big-endian, 7-byte lines shifted by 1: lines start at offsets 1 and 8. The first line holds
    // the cells (0,'A'), (0,'B') and (0,'C') and ends with '?', which fills no cell. The second
    // line holds D, E and F.
    const std::vector<uint8_t> all = {'z', 0, 'A', 0, 'B', 0, 'C', '?', 0, 'D', 0, 'E', 0, 'F'};
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int lineBytes, shift, byteOrder;
        uint64_t start, length;
        wxString expected;
    } cases[] = {
        {"line shift 1", shifted, 16, 1, 0, 0, 7, "ABC"},
        {"7 bytes a line", sevens, 7, 0, 0, 0, 14, "ABCDEF"},
        {"7 bytes a line from the second line", sevens, 7, 0, 0, 7, 7, "DEF"},
        {"big-endian", bigEndian, 16, 0, 1, 0, 6, "ABC"},
        {"big-endian, 7 a line, shift 1", all, 7, 1, 1, 0, 14, "ABCDEF"},
        {"a range without a whole cell", sevens, 7, 0, 0, 5, 2, ""},
    };
    for (const auto& c : cases) {
        // Raw format 0 with utf16 set. lineBytes and lineStartShift are then set so the rendering
        // follows the pane's cell layout.
        CopyFormat f = Format(0, c.start, c.length, 0, 0, 0, c.byteOrder, true);
        f.lineBytes = c.lineBytes;
        f.lineStartShift = c.shift;
        std::string rendering = RenderDoc(c.bytes, f);
        // Decoding the rendering back to text must give the characters the pane shows.
        EXPECT_EQ(RenderingToText(f, rendering), c.expected) << c.name;
        // Little-endian units whatever the view's byte order, then the terminator.
        std::string units = EncodeUtf16(c.expected, false);
        EXPECT_EQ(rendering, units + Bytes({0, 0})) << c.name;
    }
}

// Format 5 takes its text from shownText, so no document is attached. The rendering marks itself
// as UTF-16 and ends with a two-byte zero terminator.
TEST(CopyFormatTest, AsShownOnScreenPlacesTheViewsTextAsUtf16)
{
    CopyFormat f = Format(5, 0, 2);
    f.shownText = L"0000  41 42  AB\u00B7\r\n";
    std::string rendering;
    ASSERT_TRUE(f.RenderBytes(nullptr, 0, rendering));
    EXPECT_TRUE(f.utf16);
    EXPECT_EQ(RenderingToText(f, rendering), f.shownText);
    EXPECT_EQ(rendering.substr(rendering.size() - 2), Bytes({0, 0}));
}

// ApplyLimits is called first because the reason depends on the range after limits are applied.
// Three floats bytes fall short of a 4-byte word, and one byte makes no UTF-16 unit. The
// escaped-string reason holds without that call.
TEST(CopyFormatTest, EmptyRenderingsSayWhy)
{
    CopyFormat floats = Format(2, 0, 3);
    ASSERT_TRUE(floats.ApplyLimits());
    EXPECT_EQ(EmptyRenderingReason(floats), "The selection holds no whole word of 4 bytes.");
    CopyFormat units = Format(0, 0, 1, 0, 0, 0, 0, true);
    ASSERT_TRUE(units.ApplyLimits());
    EXPECT_EQ(EmptyRenderingReason(units), "The selection holds no whole UTF-16 unit.");
    EXPECT_EQ(EmptyRenderingReason(Format(4, 0, 3, 0, 0, 0, 0, true)),
              "An escaped string is made as 8-bit text only.");
}

// The expected count is the number of digits in the largest unsigned value of that many bytes. For
// example, 2^32 - 1 has 10 decimal digits. A 3-byte word is 24 bits, which is 8 octal digits, and
// 6 bytes are 16.
TEST(CopyFormatTest, DigitsPerWordAreTheLargestValuesDigits)
{
    const int bases[] = {2, 8, 10, 12, 16};
    const int sizes[] = {1, 2, 4, 8};
    const int expected[5][4] = {
        {8, 16, 32, 64}, {3, 6, 11, 22}, {3, 5, 10, 20}, {3, 5, 9, 18}, {2, 4, 8, 16}};
    for (int b = 0; b < 5; ++b)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(DigitsPerWord(sizes[s], bases[b]), expected[b][s])
                << "base " << bases[b] << " size " << sizes[s];
    EXPECT_EQ(DigitsPerWord(3, 8), 8);
    EXPECT_EQ(DigitsPerWord(6, 8), 16);
}

// The range runs from offset 5 for three caps' worth of bytes. Render shortens f.length itself to
// kMaxRenderLength and reports that many bytes plus one terminator. The checks expect the first
// and last rendered bytes to be offsets 5 and cap + 4, truncated to 8 bits.
TEST(CopyFormatTest, RangeLongerThanTheCapRendersTheFirstMebibyte)
{
    const uint64_t total = 3 * CopyFormat::kMaxRenderLength;
    MemoryDoc m(CountingBytes(size_t(total)));
    CopyFormat f = Format(0, 5, total - 5);
    f.document = m.doc;
    uint64_t size = 0;
    ASSERT_TRUE(f.Render(nullptr, size));
    EXPECT_EQ(size, CopyFormat::kMaxRenderLength + 1);
    EXPECT_EQ(f.length, CopyFormat::kMaxRenderLength);
    std::vector<uint8_t> text(static_cast<size_t>(size));
    ASSERT_TRUE(f.Render(text.data(), size));
    EXPECT_EQ(text[0], 5);
    EXPECT_EQ(text[size_t(CopyFormat::kMaxRenderLength) - 1], uint8_t(CopyFormat::kMaxRenderLength + 4));
    EXPECT_EQ(text.back(), 0);
}

// Each case is invalid in one way: a base, word size or range out of bounds, a word size the
// format does not take, or AsShownOnScreen without shownText. Render must return false for each.
TEST(CopyFormatTest, RefusedRenderings)
{
    MemoryDoc m({1, 2, 3, 4});
    struct {
        const char* name;
        CopyFormat format;
    } cases[] = {
        {"base above 16", Format(1, 0, 4, 36, 1)},
        {"base 0", Format(1, 0, 4, 0, 1)},
        {"word size 0", Format(1, 0, 4, 16, 0)},
        {"word size 9", Format(1, 0, 4, 16, 9)},
        {"past the end", Format(0, 2, 4)},
        {"C code of 3-byte words", Format(3, 0, 3, 0, 3)},
        {"floats of 2 bytes", Format(2, 0, 4, 0, 2)},
        {"as shown without the view's text", Format(5, 0, 4)},
    };
    for (auto& c : cases) {
        c.format.document = m.doc;
        uint64_t size = 0;
        EXPECT_FALSE(c.format.Render(nullptr, size)) << c.name;
    }
    CopyFormat fits = Format(0, 0, 4);
    fits.document = m.doc;
    uint64_t small = 4; // one short of the terminator
    uint8_t buffer[4];
    // Four raw bytes need five with the terminator, so a four-byte buffer is refused.
    EXPECT_FALSE(fits.Render(buffer, small));
}

// The text is for reading: it shows every zero, and a byte the code page lacks as the
// replacement character. A raw copy offers its bytes as they are beside it.
TEST(CopyFormatTest, RenderingToTextUsesTheCodePageAndShowsEveryZeroAndRawBytesGoBesideIt)
{
    // Seventeen bytes whose last zero is the terminator. The nine zeros before it each show as the
    // zero character.
    const std::string elfHeader =
        Bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    struct {
        const char* name;
        int codePage;
        bool utf16;
        wchar_t zeroChar;
        std::string rendering;
        wxString expected;
    } cases[] = {
        {"code page 0", 0, false, L' ', Bytes({0x80, 0x41, 0, 0x42, 0}), L"\u20ACA B"},
        {"code page 1251", 1251, false, L' ', Bytes({0xC0, 0}), L"\u0410"},
        {"zeros as dots", 0, false, 0xB7, elfHeader,
         wxString(L"\x7F" L"ELF\x02\x01\x01") + wxString(9, wxUniChar(0xB7))},
        {"only zeros", 0, false, L' ', Bytes({0, 0, 0, 0}), "   "},
        {"UTF-8", 65001, false, L' ', Bytes({0xC3, 0xA9, 0, 0xC3, 0, 0x41, 0}),
         L"\u00E9 \uFFFD A"},
        {"a byte code page 1252 lacks", 1252, false, L' ', Bytes({0x81, 0x41, 0}), L"\uFFFDA"},
        {"UTF-16 pair", 0, true, L' ', Bytes({0x3D, 0xD8, 0x00, 0xDE, 0x41, 0, 0, 0}),
         L"\U0001F600A"},
        {"UTF-16 lone surrogate", 0, true, L' ', Bytes({0x00, 0xD8, 0x41, 0, 0, 0}), L"\uFFFDA"},
        {"UTF-16 zero units", 0, true, 0xB7, Bytes({0x41, 0, 0, 0, 0, 0, 0x42, 0, 0, 0}),
         L"A\u00B7\u00B7B"},
    };
    for (const auto& c : cases) {
        // Only RawString is built here, so the code page, UTF-16 flag and zero character are
        // varied on a single format.
        CopyFormat format(CopyFormat::RawString);
        format.codePage = c.codePage;
        format.utf16 = c.utf16;
        format.zeroChar = c.zeroChar;
        EXPECT_EQ(RenderingToText(format, c.rendering), c.expected) << c.name;
        // RawString is the one format that offers its bytes beside the text. The loop below checks
        // that none of the others does.
        EXPECT_TRUE(format.OffersBytes()) << c.name;
    }
    for (int32_t other : {CopyFormat::Integers, CopyFormat::Floats, CopyFormat::CCode,
                          CopyFormat::EscapedString, CopyFormat::AsShownOnScreen})
        EXPECT_FALSE(CopyFormat(other).OffersBytes()) << other;
}

} // namespace
