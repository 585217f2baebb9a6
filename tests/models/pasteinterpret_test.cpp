/*
 * Checks how InterpretPaste turns clipboard data into the bytes to paste, and how IsHexText
 * decides whether clipboard text holds only hex digits and blanks. Clipboard data comes as 8-bit
 * text, UTF-16 units, UTF-8 text or other data. InterpretPaste uses the paste mode and a target
 * made of the pane, the code page and the byte order. Narrow and Wide build the clipboard bytes
 * for tables of cases, and each case's name labels its failure.
 */
#include "models/pasteinterpret.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using F = ClipDataFormat;
using P = PastePane;

// Copies each char as one byte, so the same helper stands for 8-bit text, UTF-8 text and other
// data.
std::vector<uint8_t> Narrow(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// UTF-16 units as little-endian bytes.
std::vector<uint8_t> Wide(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (char16_t u : text) {
        bytes.push_back(uint8_t(u));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

// One row of a table: the clipboard bytes and their format, the paste mode, the pane pasted into,
// and the bytes expected back.
struct PasteCase {
    const char* name;
    std::vector<uint8_t> data;
    F format;
    int mode;
    P pane;
    std::vector<uint8_t> expected;
};

TEST(PasteInterpretTest, ModesTable)
{
    // In auto mode the pane and the text choose the reading: hex-only text in the hex column is
    // parsed as hex, while other text there pastes as UTF-16. In locale mode with code page 0,
    // U+20AC becomes 0x80 and U+4E00, which has no 8-bit form, becomes '?'. A lone surrogate D800
    // passes through as it is. The hex text "0a Ff 1" gives two bytes because its final lone digit
    // is dropped.
    const PasteCase cases[] = {
        {"auto: hex text in the hex column", Wide(u"41 42"), F::UnicodeText, PasteAuto,
         P::HexByteColumn, {0x41, 0x42}},
        {"auto: the same in the code-page pane", Wide(u"41 42"), F::UnicodeText, PasteAuto,
         P::CodePageText, Narrow("41 42")},
        {"auto: no hex text in the hex column is UTF-16", Wide(u"hi"), F::UnicodeText, PasteAuto,
         P::HexByteColumn, {'h', 0, 'i', 0}},
        {"auto: UTF-16 pane", Narrow("A"), F::Text, PasteAuto, P::Utf16Text, {'A', 0}},
        {"auto: 8-bit text elsewhere", Narrow("A\x80"), F::Text, PasteAuto, P::Other, {'A', 0x80}},
        {"auto: other data is raw", {0, 1, 2}, F::Other, PasteAuto, P::Other, {0, 1, 2}},
        {"auto: the code-page pane reads other data as text", {1, 2}, F::Other, PasteAuto,
         P::CodePageText, {}},
        {"raw keeps zeros", Wide(u"A"), F::UnicodeText, PasteRaw, P::Other, {'A', 0}},
        {"locale: wide text in code page 0", Wide(u"\u20AC\u4E00"), F::UnicodeText, PasteLocale,
         P::Other, {0x80, '?'}},
        {"locale: cut at the terminator", Narrow(std::string("AB\0C", 4)), F::Text, PasteLocale,
         P::Other, Narrow("AB")},
        {"locale: last character kept", Narrow("ABC"), F::Text, PasteLocale, P::Other, Narrow("ABC")},
        {"locale: other data gives nothing", {1, 2}, F::Other, PasteLocale, P::Other, {}},
        {"UTF-8", Wide(u"\u00E9\U0001F600"), F::UnicodeText, PasteUtf8, P::Other,
         {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}},
        {"UTF-8 of 8-bit text", Narrow("\x80"), F::Text, PasteUtf8, P::Other, {0xE2, 0x82, 0xAC}},
        {"UTF-16 of 8-bit text", Narrow("\x80"), F::Text, PasteUtf16, P::Other, {0xAC, 0x20}},
        {"UTF-16 units as they are", Wide(u"\xD800Z"), F::UnicodeText, PasteUtf16, P::Other,
         {0x00, 0xD8, 'Z', 0}},
        {"UTF-32", Wide(u"A\U0001F600"), F::UnicodeText, PasteUtf32, P::Other,
         {'A', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}},
        {"escaped 8-bit", Narrow("a\\n\\x41\\0"), F::Text, PasteEscaped, P::Other, {'a', 10, 'A', 0}},
        {"escaped wide", Wide(u"\\t\\\\"), F::UnicodeText, PasteEscaped, P::Other, {9, '\\'}},
        {"escaped character above 255", Wide(u"\u0100"), F::UnicodeText, PasteEscaped, P::Other, {}},
        {"hex", Wide(u"0a Ff 1"), F::UnicodeText, PasteHex, P::Other, {0x0A, 0xFF}},
        {"hex of 8-bit text", Narrow("C0DE"), F::Text, PasteHex, P::Other, {0xC0, 0xDE}},
        {"empty text", {}, F::UnicodeText, PasteAuto, P::CodePageText, {}},
        {"raw: the desktop's text is its UTF-8 bytes", Narrow("\x07\x08\xC3\xA9"), F::Utf8Text,
         PasteRaw, P::Other, {7, 8, 0xC3, 0xA9}},
        {"auto: UTF-8 text that is no hex is UTF-16", Narrow("h\xC3\xA9"), F::Utf8Text, PasteAuto,
         P::HexByteColumn, {'h', 0, 0xE9, 0}},
        {"auto: UTF-8 hex text in the hex column", Narrow("41 42"), F::Utf8Text, PasteAuto,
         P::HexByteColumn, {0x41, 0x42}},
        {"locale of UTF-8 text", Narrow("\xE2\x82\xAC"), F::Utf8Text, PasteLocale, P::Other,
         {0x80}},
        {"UTF-8 text cut at its zero", Narrow(std::string("A\0B", 3)), F::Utf8Text, PasteUtf8,
         P::Other, {'A'}},
        {"invalid UTF-8 is the replacement character", Narrow("\xFF"), F::Utf8Text, PasteUtf16,
         P::Other, {0xFD, 0xFF}},
        {"UTF-32 of UTF-8 text", Narrow("\xF0\x9F\x98\x80"), F::Utf8Text, PasteUtf32, P::Other,
         {0x00, 0xF6, 0x01, 0x00}},
        {"escaped UTF-8 text", Narrow("\\x41\xC3\xA9"), F::Utf8Text, PasteEscaped, P::Other,
         {0x41, 0xE9}},
        {"hex of UTF-8 text", Narrow("c0 de"), F::Utf8Text, PasteHex, P::Other, {0xC0, 0xDE}},
    };
    for (const PasteCase& c : cases) {
        // The braces give code page 0 and leave the byte order at its default, which the expected
        // bytes show to be little-endian.
        ByteBuffer bytes =
            InterpretPaste(c.data.data(), c.data.size(), c.format, c.mode, {c.pane, 0});
        EXPECT_EQ(bytes.GetBytes(), c.expected) << c.name;
    }
}

// A big-endian view takes its UTF-16 units big-endian, whatever kind of text they come from.
TEST(PasteInterpretTest, Utf16UnitsInTheTargetsByteOrder)
{
    // Each expected UTF-16 unit has its high byte first. The 8-bit byte 0x80 comes out as 20 AC,
    // the bytes of U+20AC in code page 1252, and UTF-8 E4 B8 80 becomes unit 4E00. Raw mode leaves
    // the bytes untouched.
    const PasteCase cases[] = {
        {"8-bit text", Narrow("A\x80"), F::Text, PasteUtf16, P::Other, {0, 'A', 0x20, 0xAC}},
        {"UTF-16 units", Wide(u"A\u4E00"), F::UnicodeText, PasteUtf16, P::Other,
         {0, 'A', 0x4E, 0}},
        {"UTF-8 text", Narrow("A\xE4\xB8\x80"), F::Utf8Text, PasteUtf16, P::Other,
         {0, 'A', 0x4E, 0}},
        {"auto in the UTF-16 pane", Narrow("\xC3\xA9"), F::Utf8Text, PasteAuto, P::Utf16Text,
         {0, 0xE9}},
        {"raw stays as it is", Narrow("AB"), F::Utf8Text, PasteRaw, P::Utf16Text, {'A', 'B'}},
    };
    for (const PasteCase& c : cases) {
        // Code page 1252 and big-endian byte order, the third field.
        PasteTarget target{c.pane, 1252, true};
        ByteBuffer bytes = InterpretPaste(c.data.data(), c.data.size(), c.format, c.mode, target);
        EXPECT_EQ(bytes.GetBytes(), c.expected) << c.name;
    }
}

TEST(PasteInterpretTest, EscapeFailureSaysWhy)
{
    // U+0100 cannot be written as one escaped byte, so the escape mode must fail.
    std::vector<uint8_t> data = Wide(u"\u0100");
    wxString error;
    ByteBuffer bytes = InterpretPaste(data.data(), data.size(), F::UnicodeText, PasteEscaped,
                                      {P::Other, 0}, &error);
    // On that failure the result is empty, and the error text passed in is filled.
    EXPECT_TRUE(bytes.IsEmpty());
    EXPECT_FALSE(error.empty());
}

TEST(PasteInterpretTest, CodePageOfEightBitText)
{
    // With code page 1251 passed in the target, U+0410 maps to the single byte 0xC0.
    std::vector<uint8_t> data = Wide(u"\u0410");
    ByteBuffer bytes = InterpretPaste(data.data(), data.size(), F::UnicodeText, PasteLocale,
                                      {P::Other, 1251});
    EXPECT_EQ(bytes.GetBytes(), std::vector<uint8_t>{0xC0});
}

TEST(PasteInterpretTest, IsHexTextTable)
{
    // IsHexText accepts hex digits, space, CR, LF and tab, and it accepts empty input. The first
    // zero byte or zero unit ends the check, so the "zz" after it is never seen. Anything above
    // 127 fails. For wide text both bytes of a unit count, so {'4', 0x01} is unit 0x0134 and
    // fails.
    struct {
        const char* name;
        std::vector<uint8_t> data;
        F format;
        bool expected;
    } cases[] = {
        {"digits and blanks", Narrow("0a FF\r\n\t9"), F::Text, true},
        {"empty", {}, F::Text, true},
        {"a letter past F", Narrow("0G"), F::Text, false},
        {"punctuation", Narrow("0x41"), F::Text, false},
        {"zero ends the walk", Narrow(std::string("41\0zz", 5)), F::Text, true},
        {"byte above 127", Narrow("41\xA0"), F::Text, false},
        {"wide digits", Wide(u"41 42"), F::UnicodeText, true},
        {"wide unit above 127", Wide(u"41\u0661"), F::UnicodeText, false},
        {"wide zero unit ends the walk", Wide(std::u16string(u"41\0q", 4)), F::UnicodeText, true},
        {"wide unit with a digit low byte", {'4', 0x01}, F::UnicodeText, false},
        {"UTF-8 digits", Narrow("41 42"), F::Utf8Text, true},
        {"UTF-8 beyond ASCII", Narrow("41\xC3\xA9"), F::Utf8Text, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHexText(c.data.data(), c.data.size(), c.format), c.expected) << c.name;
}

} // namespace
