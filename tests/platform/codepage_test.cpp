/*
 * Checks the mapping from code page numbers to charsets, the fallback for unknown numbers, and
 * decoding and encoding through them. Single-byte pages are checked byte by byte against their
 * tables, and multibyte pages for how they replace bad input. Characters a page cannot hold become
 * '?' on encoding and clear the all-mapped flag. UTF-16 is checked in both byte orders, with every
 * lone surrogate, whether in input or output, turned into U+FFFD.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

// Builds a byte string from integers so bytes of 0x80 and above can be written as numbers; the
// cast keeps the low eight bits of each value.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

TEST(CodePage, NumbersResolveToCharsets)
{
    // Code page 0 names the same charset as 1252, and an unknown number gives nullptr rather than
    // a default name.
    EXPECT_STREQ(CodePageCharsetName(0), "CP1252");
    EXPECT_STREQ(CodePageCharsetName(1), "CP437");
    EXPECT_STREQ(CodePageCharsetName(28592), "ISO-8859-2");
    EXPECT_STREQ(CodePageCharsetName(20127), "ASCII");
    EXPECT_EQ(CodePageCharsetName(99999), nullptr);

    EXPECT_TRUE(IsValidCodePage(1252));
    EXPECT_TRUE(IsValidCodePage(932));
    EXPECT_TRUE(IsValidCodePage(65001));
    EXPECT_FALSE(IsValidCodePage(99999));
    EXPECT_FALSE(IsValidCodePage(28602));  // there is no ISO-8859-12

    // Resolving turns 0 and any invalid number into 1252 and leaves a valid number as it is.
    EXPECT_EQ(ResolveCodePage(0), 1252);
    EXPECT_EQ(ResolveCodePage(99999), 1252);
    EXPECT_EQ(ResolveCodePage(866), 866);
    // 0 counts as single-byte because it resolves to 1252; 936 and 65001 are multibyte.
    EXPECT_TRUE(IsSingleByteCodePage(0));
    EXPECT_TRUE(IsSingleByteCodePage(1258));
    EXPECT_FALSE(IsSingleByteCodePage(936));
    EXPECT_FALSE(IsSingleByteCodePage(65001));
}

// Every byte of every single-byte code page gives exactly one character, and bytes >= 0x80
// are not lost, whatever the locale.
TEST(CodePage, SingleByteTablesMapEveryByte)
{
    // Every page in this list must have a table; 932, checked after the loop, must have none.
    for (int cp : {437, 850, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                   20127, 28591, 28595, 28605}) {
        SCOPED_TRACE(cp);
        const ByteCharTable* table = SingleByteTable(cp);
        ASSERT_NE(table, nullptr);
        std::string all;
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
        // Decoding all 256 bytes at once must give 256 characters, so no byte is dropped or merged
        // with its neighbour; the low half must equal the byte itself, and every result must match
        // the table entry, so DecodeBytes and SingleByteTable agree.
        const wxString text = DecodeBytes(cp, all);
        ASSERT_EQ(text.length(), 256u);
        for (int b = 0; b < 128; ++b)
            EXPECT_EQ(static_cast<wchar_t>(text[b]), b);
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(static_cast<wchar_t>(text[b]), (*table)[b]);
    }
    EXPECT_EQ(SingleByteTable(932), nullptr);
}

TEST(CodePage, HighBytesDecodeByCodePage)
{
    // Page 0 decodes as 1252 does, and a byte with no character in its page decodes to
    // kReplacementChar rather than being skipped.
    struct Case {
        int codePage;
        int byte;
        wchar_t expected;
    } cases[] = {
        {0, 0x80, 0x20AC},      {1252, 0xE9, 0x00E9},   {1252, 0x81, kReplacementChar},
        {437, 0xB0, 0x2591},    {437, 0xE1, 0x00DF},    {866, 0x80, 0x0410},
        {1251, 0xC0, 0x0410},   {28592, 0xA3, 0x0141},  {28605, 0xA4, 0x20AC},
        {20127, 0x80, kReplacementChar}, {1253, 0xAA, kReplacementChar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.byte);
        const uint8_t byte = static_cast<uint8_t>(c.byte);
        // The pointer-and-length overload decodes exactly the one byte.
        const wxString text = DecodeBytes(c.codePage, &byte, 1);
        ASSERT_EQ(text.length(), 1u);
        EXPECT_EQ(static_cast<wchar_t>(text[0]), c.expected);
    }
}

TEST(CodePage, MultibyteDecodingReplacesBadSequences)
{
    EXPECT_EQ(DecodeBytes(65001, Bytes({'A', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})),
              wxString(L"A\u00E9\U0001F600"));
    // An invalid byte gives one replacement, and decoding resumes at the byte after it.
    EXPECT_EQ(DecodeBytes(65001, Bytes({'A', 0xFF, 'B'})), wxString(L"A\uFFFDB"));
    // An incomplete sequence at the end still gives something for its bytes.
    EXPECT_EQ(DecodeBytes(65001, Bytes({'A', 0xE3, 0x81})), wxString(L"A\uFFFD\uFFFD"));
    // A two-byte sequence in 932 decodes to a single character.
    EXPECT_EQ(DecodeBytes(932, Bytes({0x82, 0xA0, 'x'})), wxString(L"\u3042x"));
    // The old five-byte form of a code point past Unicode is no character either.
    EXPECT_EQ(DecodeBytes(65001, Bytes({'A', 0xFB, 0xA4, 0xA4, 0xA4, 0xA4, 'B'})),
              wxString(L"A\uFFFDB"));
}

TEST(CodePage, EncodingMarksUnmappedCharacters)
{
    bool allMapped = false;
    // Code page 0 encodes as 1252, and the flag is set to true when every character has a byte.
    EXPECT_EQ(EncodeText(0, wxString(L"\u20ACe\u00E9"), &allMapped), Bytes({0x80, 'e', 0xE9}));
    EXPECT_TRUE(allMapped);
    // The flag is written on every call, so it can go from true to false here and back to true
    // below.
    EXPECT_EQ(EncodeText(1252, wxString(L"a\u0141b"), &allMapped), "a?b");
    EXPECT_FALSE(allMapped);
    EXPECT_EQ(EncodeText(65001, wxString(L"\u00E9\U0001F600"), &allMapped),
              Bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_TRUE(allMapped);
    EXPECT_EQ(EncodeText(932, wxString(L"\u3042\u0141"), &allMapped), Bytes({0x82, 0xA0, '?'}));
    EXPECT_FALSE(allMapped);
    // The all-mapped flag may be left out.
    EXPECT_EQ(EncodeText(437, wxString(L"\u00B7")), Bytes({0xFA}));
}

TEST(CodePage, Utf16BothByteOrders)
{
    const wxString text(L"A\u0141\U0001F600");
    // Little-endian puts the low byte of each 16-bit unit first; the character past U+FFFF becomes
    // a surrogate pair of two units.
    const std::string little = Bytes({0x41, 0, 0x41, 0x01, 0x3D, 0xD8, 0x00, 0xDE});
    const std::string big = Bytes({0, 0x41, 0x01, 0x41, 0xD8, 0x3D, 0xDE, 0x00});
    EXPECT_EQ(EncodeUtf16(text, false), little);
    EXPECT_EQ(EncodeUtf16(text, true), big);
    EXPECT_EQ(DecodeUtf16(reinterpret_cast<const uint8_t*>(little.data()), little.size(), false),
              text);
    EXPECT_EQ(DecodeUtf16(reinterpret_cast<const uint8_t*>(big.data()), big.size(), true), text);
}

TEST(CodePage, LoneSurrogatesBecomeReplacement)
{
    struct Case {
        std::u16string units;
        const wchar_t* expected;
    } cases[] = {
        {u"\xD800", L"\uFFFD"},
        {u"\xDC00" u"A", L"\uFFFDA"},
        {u"A\xD83D", L"A\uFFFD"},
        {u"\xD83D\xD83D\xDE00", L"\uFFFD\U0001F600"},
    };
    // Each unpaired surrogate, high or low, becomes one U+FFFD; in the last case the first high
    // unit has no low partner, while the second pairs with the low one that follows it.
    for (const Case& c : cases)
        EXPECT_EQ(FromUtf16(c.units), wxString(c.expected));

    // An odd last byte is no unit.
    const uint8_t bytes[] = {0x00, 0xD8, 0x41};
    // The unit 0xD800 is a lone high surrogate, so the result is a single replacement and the
    // leftover byte adds nothing.
    EXPECT_EQ(DecodeUtf16(bytes, 3, false), wxString(L"\uFFFD"));

    wxString surrogateChar;
    surrogateChar += static_cast<wchar_t>(0xD800);
    // ToUtf16 also replaces a lone surrogate that already sits in a wxString.
    EXPECT_EQ(ToUtf16(surrogateChar), u"\xFFFD");
}

}  // namespace
