/*
 * Checks the text helpers that decide, decode and map the text shown for a run of bytes.
 * IsTextByte classifies bytes, and FindTextRun finds the run of text around a cursor. It detects
 * 8-bit text or UTF-16 by itself or uses a fixed encoding. SelectionTextSpan turns a selection
 * into a span. DecodeShownText decodes bytes to display text along with the byte offset of each
 * character. ReadShownText reads and decodes a span of a document, and MapTextSelection maps a
 * character range of shown text back to bytes. Runs and selections are held to kMaxStringBytes.
 */
#include "models/stringtext.h"

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "util/textbytes.h"

namespace {

// Keeps the low byte of each value, so the tables can write bytes as plain numbers.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(uint8_t(v));
    return bytes;
}

TEST(TextBytes, TabsLineEndsAndPrintableAscii)
{
    // Tab, LF and CR make three, plus the 95 printable ASCII bytes from 32 to 126.
    int count = 0;
    for (int b = 0; b < 256; ++b)
        count += IsTextByte(uint8_t(b));
    EXPECT_EQ(count, 3 + 95);
    for (int b : {9, 10, 13, 32, int('A'), 126})
        EXPECT_TRUE(IsTextByte(uint8_t(b))) << b;
    for (int b : {0, 8, 11, 12, 31, 127, 0x80, 0xFF})
        EXPECT_FALSE(IsTextByte(uint8_t(b))) << b;
}

// A document over `bytes` in the byte order given (1 big-endian); the text shown for the span.
struct TextDoc : MemoryDoc {
    explicit TextDoc(std::vector<uint8_t> bytes, int order = 0) : MemoryDoc(std::move(bytes))
    {
        // Order 1 makes the document big-endian, which decides how UTF-16 and UTF-32 units are
        // read.
        doc->SetByteOrder(order);
    }
    wxString Text(const TextSpan& span)
    {
        return ReadShownText(*doc, span, TextEncoding::Auto).text;
    }
    void ExpectShows(const TextSpan& span, const TextSpan& expected, const char* text)
    {
        EXPECT_EQ(span.start, expected.start);
        EXPECT_EQ(span.length, expected.length);
        EXPECT_EQ(span.wide, expected.wide);
        EXPECT_EQ(Text(span), text);
    }
};

TEST(StringText, RunAroundTheCursor)
{
    const std::vector<uint8_t> word = Bytes({0, 1, 'H', 'e', 'l', 'l', 'o', 2, 3});
    const std::vector<uint8_t> wide16 = Bytes({1, 2, 'W', 0, 'o', 0, 'r', 0, 'd', 0, 3, 4});
    const std::vector<uint8_t> wide16be = Bytes({1, 2, 0, 'H', 0, 'i', 3, 4});
    // A cursor anywhere in the word finds the same run. On a binary byte the span is empty and
    // starts at the cursor. Letters alternating with zeros make a UTF-16 run, found whether the
    // cursor sits on a letter or on a zero. Big-endian UTF-16 is found only when the document is
    // big-endian. Read little-endian, it shows just "H" at 3.
    const struct {
        const char* what;
        const std::vector<uint8_t>& bytes;
        int order;
        uint64_t cursor;
        TextSpan span;
        const char* text;
    } cases[] = {
        {"first byte of the word", word, 0, 2, {2, 5, false}, "Hello"},
        {"middle byte", word, 0, 4, {2, 5, false}, "Hello"},
        {"last byte", word, 0, 6, {2, 5, false}, "Hello"},
        {"on a binary byte", word, 0, 7, {7, 0, false}, ""},
        {"0x00 inside UTF-16LE", wide16, 0, 5, {2, 8, true}, "Word"},
        {"a lone letter inside UTF-16LE", wide16, 0, 4, {2, 8, true}, "Word"},
        {"UTF-16BE in big-endian", wide16be, 1, 2, {2, 4, true}, "Hi"},
        {"UTF-16BE read little-endian", wide16be, 0, 3, {3, 1, false}, "H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextDoc d(c.bytes, c.order);
        d.ExpectShows(FindTextRun(*d.doc, c.cursor), c.span, c.text);
    }
}

TEST(StringText, AFixedEncodingFindsItsRunAroundTheCursor)
{
    // "Grüße" between binary bytes in each encoding, and the text before a character that is
    // none.
    const std::vector<uint8_t> utf8 =
        Bytes({0, 1, 'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', 0xFF, 'x'});
    const std::vector<uint8_t> utf16 =
        Bytes({1, 0, 'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0});
    const std::vector<uint8_t> utf16be = Bytes({0, 'G', 0, 0xFC, 0x20, 0x28, 0, 'x'});
    const std::vector<uint8_t> utf32 = Bytes({0, 0, 0, 0, 'G', 0, 0, 0, 0xFC, 0, 0, 0,
                                              0, 0xD8, 0, 0, 'x', 0, 0, 0});
    const std::vector<uint8_t> ascii = Bytes({0x80, 'a', 'b', 0xC3, 'c'});
    const struct {
        const char* what;
        const std::vector<uint8_t>& bytes;
        TextEncoding encoding;
        int order;
        uint64_t cursor;
        TextSpan span;
        const wchar_t* text;
    } cases[] = {
        {"UTF-8 on the first letter", utf8, TextEncoding::Utf8, 0, 2, {2, 7, false},
         L"Gr\u00FC\u00DFe"},
        {"UTF-8 on a second byte", utf8, TextEncoding::Utf8, 0, 7, {2, 7, false},
         L"Gr\u00FC\u00DFe"},
        {"UTF-8 on a bad byte", utf8, TextEncoding::Utf8, 0, 9, {9, 0, false}, L""},
        {"UTF-8 on a control character", utf8, TextEncoding::Utf8, 0, 1, {1, 0, false}, L""},
        {"UTF-8 past the end", utf8, TextEncoding::Utf8, 0, 11, {11, 0, false}, L""},
        {"UTF-16LE on a high byte, with a pair", utf16, TextEncoding::Utf16, 0, 7,
         {2, 14, false}, L"Gr\u00FC\u00DFe\U0001F600"},
        {"UTF-16LE on a low surrogate", utf16, TextEncoding::Utf16, 0, 14, {2, 14, false},
         L"Gr\u00FC\u00DFe\U0001F600"},
        {"UTF-16BE, up to a line separator", utf16be, TextEncoding::Utf16, 1, 3,
         {0, 4, false}, L"G\u00FC"},
        {"UTF-32LE, up to a surrogate", utf32, TextEncoding::Utf32, 0, 9, {4, 8, false},
         L"G\u00FC"},
        {"ASCII", ascii, TextEncoding::Ascii, 0, 2, {1, 2, false}, L"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextDoc d(c.bytes, c.order);
        const TextSpan span = FindTextRun(*d.doc, c.cursor, c.encoding);
        EXPECT_EQ(span.start, c.span.start);
        EXPECT_EQ(span.length, c.span.length);
        EXPECT_EQ(span.wide, c.span.wide);
        EXPECT_EQ(ReadShownText(*d.doc, span, c.encoding).text, wxString(c.text));
    }
}

TEST(StringText, RunsStopAtTheLongestRead)
{
    TextDoc d(std::vector<uint8_t>(0x20000, 'a'));
    // The run reaches its limit going forward from the cursor, so it never extends back before
    // 0x8000.
    const TextSpan narrow = FindTextRun(*d.doc, 0x8000);
    EXPECT_EQ(narrow.start, 0x8000u); // full before it could reach back
    EXPECT_EQ(narrow.length, kMaxStringBytes);

    std::vector<uint8_t> units(0x20000);
    for (size_t i = 0; i < units.size(); i += 2)
        units[i] = 'a';
    TextDoc w(units);
    // The cursor sits on a zero byte of the UTF-16 text. The run comes out one byte longer than
    // the limit.
    const TextSpan wide = FindTextRun(*w.doc, 0x8001);
    EXPECT_TRUE(wide.wide);
    EXPECT_EQ(wide.length, kMaxStringBytes + 1);

    // Whole characters of a fixed encoding may reach one byte more.
    std::vector<uint8_t> twoByte(0x30000);
    for (size_t i = 0; i < twoByte.size(); i += 2) {
        twoByte[i] = 0xC3;
        twoByte[i + 1] = 0xA9;
    }
    TextDoc e(twoByte);
    // The cursor falls on the second byte of a two-byte character, so the run starts at that
    // character's first byte. It then takes whole characters, ending one byte past the limit.
    const TextSpan forward = FindTextRun(*e.doc, 0x10001, TextEncoding::Utf8);
    EXPECT_EQ(forward.start, 0x10000u);
    EXPECT_EQ(forward.length, kMaxStringBytes + 1);
    std::vector<uint8_t> fourByte(0x30000);
    for (size_t i = 0; i < fourByte.size(); i += 4)
        fourByte[i] = 'a';
    TextDoc u(fourByte);
    // Near the end of the data there is little room forward, so the run reaches back from the
    // cursor. It still covers whole four-byte characters.
    const TextSpan backward = FindTextRun(*u.doc, 0x30000 - 7, TextEncoding::Utf32);
    EXPECT_EQ(backward.start, 0x20000u);
    EXPECT_EQ(backward.length, kMaxStringBytes + 1);
}

TEST(StringText, SelectionIsSixteenBitByItsHighBytes)
{
    // A selection counts as UTF-16 when the high bytes of its document-aligned units are zero. In
    // little-endian those sit at odd offsets, and in big-endian at even ones. Units are still read
    // from the selection's start. So an odd start over 00 41 00 42 in little-endian gives units
    // 0x4100 and 0x4200, not A and B. One byte is never wide, and an odd length drops the last
    // byte.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int order;
        uint64_t start, length;
        TextSpan span;
        const char* text;
    } cases[] = {
        {"41 00 42 00 at an even offset", Bytes({'x', 'x', 'A', 0, 'B', 0}), 0, 2, 4,
         {2, 4, true}, "AB"},
        {"41 00 42 00 at an odd offset", Bytes({'x', 'A', 0, 'B', 0, 'x'}), 0, 1, 4,
         {1, 4, false}, "A B "},
        {"zeros at odd offsets from an odd start", Bytes({'x', 0, 'A', 0, 'B', 0}), 0, 1, 5,
         {1, 4, true}, "\xe4\x84\x80\xe4\x88\x80"},
        {"UTF-16BE from an odd start", Bytes({'x', 'A', 0, 'B', 0, 'x'}), 1, 1, 4, {1, 4, true},
         "\xe4\x84\x80\xe4\x88\x80"},
        {"one byte", Bytes({'A', 0}), 0, 0, 1, {0, 1, false}, "A"},
        {"UTF-16BE in big-endian", Bytes({0, 'H', 0, 'i'}), 1, 0, 4, {0, 4, true}, "Hi"},
        {"UTF-16BE in little-endian", Bytes({0, 'H', 0, 'i'}), 0, 0, 4, {0, 4, false},
         " H i"},
        {"an odd length drops the last byte", Bytes({'A', 0, 'B'}), 0, 0, 3, {0, 2, true}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextDoc d(c.bytes, c.order);
        d.ExpectShows(SelectionTextSpan(*d.doc, c.start, c.length), c.span, c.text);
    }
}

TEST(StringText, ALongSelectionShowsItsFirstBytes)
{
    TextDoc d(std::vector<uint8_t>(0x10005, 'z'));
    // A long selection keeps only its first kMaxStringBytes bytes, and the decoded text has one
    // character per byte.
    const TextSpan span = SelectionTextSpan(*d.doc, 1, 0x10004);
    EXPECT_EQ(span.length, kMaxStringBytes);
    EXPECT_EQ(d.Text(span).length(), kMaxStringBytes);
}

TEST(StringText, FixedEncodings)
{
    // U+FFFD marks each character that could not be decoded.
    const wchar_t bad = 0xFFFD;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        TextEncoding encoding;
        bool bigEndian;
        std::wstring text;
        std::vector<uint32_t> offsets;
    } cases[] = {
        {"code page 0", Bytes({'a', 0xE9, 0, 0x81}), TextEncoding::Auto, false,
         {L'a', 0xE9, L' ', bad}, {0, 1, 2, 3, 4}},
        {"ASCII", Bytes({'a', 0x80, 0xFF}), TextEncoding::Ascii, false, {L'a', bad, bad},
         {0, 1, 2, 3}},
        {"UTF-8", Bytes({0xC3, 0xA9, 'b', 0xF0, 0x9F, 0x98, 0x80}), TextEncoding::Utf8, false,
         {0xE9, L'b', 0x1F600}, {0, 2, 3, 7}},
        {"UTF-8 cut short and bad", Bytes({0xE2, 0x82, 'A', 0xC0, 0xED, 0xA0, 0x80}),
         TextEncoding::Utf8, false, {bad, L'A', bad, bad, bad, bad}, {0, 2, 3, 4, 5, 6, 7}},
        {"UTF-16LE with a surrogate pair", Bytes({'A', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}),
         TextEncoding::Utf16, false, {L'A', 0x1F600, L' '}, {0, 2, 6, 8}},
        {"UTF-16BE, a lone surrogate and an odd byte", Bytes({0, 'A', 0xDC, 0, 'x'}),
         TextEncoding::Utf16, true, {L'A', bad, bad}, {0, 2, 4, 5}},
        {"UTF-32LE", Bytes({0, 0xF6, 1, 0, 0, 0, 0x11, 0, 'A'}), TextEncoding::Utf32, false,
         {0x1F600, bad, bad}, {0, 4, 8, 9}},
        {"UTF-32BE", Bytes({0, 0, 0, 'A', 0, 0, 0xD8, 0}), TextEncoding::Utf32, true,
         {L'A', bad}, {0, 4, 8}},
        // One stand-in a control character: the view's lines are the text's own.
        {"control characters", Bytes({'a', 1, '\t', '\n', '\r', 0x1B, 0x7F, 0}),
         TextEncoding::Ascii, false, {L'a', 0x263A, L'\t', L'\n', L'\r', 0x2190, 0x2302, L' '},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"UTF-16 NEL and line separator", Bytes({0x85, 0, 0x28, 0x20}), TextEncoding::Utf16,
         false, {bad, bad}, {0, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShownText shown =
            DecodeShownText(c.bytes.data(), uint32_t(c.bytes.size()), c.encoding, false,
                            c.bigEndian);
        EXPECT_EQ(shown.text.ToStdWstring(), c.text);
        EXPECT_EQ(shown.offsets, c.offsets);
    }
}

TEST(StringText, TextSelectionToBytes)
{
    // The fourth argument picks UTF-16 over 8-bit text when the encoding is Auto.
    const ShownText narrow = DecodeShownText(reinterpret_cast<const uint8_t*>("abcdefgh"), 8,
                                             TextEncoding::Auto, false, false);
    const std::vector<uint8_t> wide = Bytes({'A', 0, 'B', 0, 0x3D, 0xD8, 0x00, 0xDE, 'C', 0});
    const ShownText utf16 =
        DecodeShownText(wide.data(), uint32_t(wide.size()), TextEncoding::Auto, true, false);
    // Character indexes first to end map to bytes through the offsets. An end past the text stops
    // at the last byte, so 6 to 99 over 8 bytes gives 6 and 2. The surrogate pair counts as one
    // character of 4 bytes. So 1 to 3 covers B and the pair, 6 bytes from offset 2.
    const struct {
        const char* what;
        const ShownText& shown;
        long first, end;
        uint32_t offset, length;
    } cases[] = {
        {"8-bit 2..5", narrow, 2, 5, 2, 3},
        {"8-bit caret", narrow, 4, 4, 4, 0},
        {"8-bit past the end", narrow, 6, 99, 6, 2},
        {"UTF-16 one character", utf16, 1, 2, 2, 2},
        {"UTF-16 over a surrogate pair", utf16, 1, 3, 2, 6},
        {"UTF-16 the pair alone", utf16, 2, 3, 4, 4},
        {"UTF-16 caret after the pair", utf16, 3, 3, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting both outputs to 99 first shows that the call writes each of them, even for an
        // empty caret range.
        uint32_t offset = 99, length = 99;
        MapTextSelection(c.shown, c.first, c.end, offset, length);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(length, c.length);
    }
}

} // namespace
