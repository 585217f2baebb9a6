/*
 * Checks two escape syntaxes. EscapeString and UnescapeString form a round trip whose escaped text
 * has no raw tabs or line breaks and writes characters above 0xFF as \U with four hex digits.
 * DecodeEscapes and DecodeEscapedBytes read C-style escapes from bytes or wide text and report
 * failures through a message string. Each table row runs under SCOPED_TRACE so that a failure
 * names its input.
 */
#include "util/escapes.h"

#include <gtest/gtest.h>

namespace {

// Casts each code point to wchar_t, so values above 0xFFFF need a 32-bit wchar_t to survive.
wxString Chars(std::initializer_list<uint32_t> codePoints)
{
    wxString text;
    for (uint32_t c : codePoints)
        text += static_cast<wchar_t>(c);
    return text;
}

TEST(Escapes, EscapedFormRoundTrips)
{
    struct Case {
        wxString text;
        wxString escaped;
    } cases[] = {
        {Chars({'\t', '\\', 0x7F, 0x141}), "\\t\\\\\\x7F\\U0141"},
        {Chars({8, 10, 13, 0, 1, 0x1F}), "\\b\\n\\r\\x00\\x01\\x1F"},
        {Chars({' ', 'a', '~', 0x80, 0xFF, 0x100}), " a~\\x80\\xFF\\U0100"},
        {Chars({0xFFFF, 0x1F600, 'x'}), "\\UFFFF\\UD83D\\UDE00x"},
        {Chars({'\\', 'x', '4', '1', '\\', 'U'}), "\\\\x41\\\\U"},
        {wxString(), wxString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        // Below 0x20 only b, n, r and t get letter escapes; other controls, 0x7F and 0x80 to 0xFF
        // become \x with two digits, and code points above U+FFFF split into two \U surrogate
        // escapes.
        const wxString escaped = EscapeString(c.text);
        EXPECT_EQ(escaped, c.escaped);
        // Escaped text must fit on one line, so no raw tab, CR or LF may remain.
        EXPECT_EQ(escaped.find_first_of("\t\r\n"), wxString::npos);
        EXPECT_EQ(UnescapeString(escaped), c.text);
    }
}

// Unescaping never fails: a trailing backslash, an unknown letter or a \U without four hex digits
// stays as written. Raw tab, CR and LF are dropped unless a backslash precedes them, an incomplete
// \x vanishes, and a lone surrogate becomes U+FFFD.
TEST(Escapes, UnescapeKeepsWhatIsNoEscape)
{
    struct Case {
        wxString escaped;
        wxString text;
    } cases[] = {
        {"ab\\", "ab\\"},
        {"\\q", "\\q"},
        {"a\tb\r\nc", "abc"},
        {"\\\tx", "\tx"},
        {"\\x4", wxString()},
        {"\\x", wxString()},
        {"\\U12", "\\U12"},
        {"\\U12G4", "\\U12G4"},
        {"\\\\\\\\", "\\\\"},
        {"\\UD800", Chars({0xFFFD})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(UnescapeString(c.escaped), c.text);
    }
}

// Up to three octal digits are read, so \777 gives 511 and \08 stops at the 8, and a backslash
// before a newline joins the lines. An unknown escape keeps its backslash, but a short or bad \x,
// or a backslash at the end, fails with the message shown.
TEST(Escapes, DecodeEscapes)
{
    struct Case {
        const char* input;
        bool ok;
        wxString result;  // the decoded text or the message
    } cases[] = {
        {"A\\x41\\101\\n", true, "AAA\n"},
        {"\\a\\b\\f\\r\\t\\v\\\\\\'\\\"", true, Chars({7, 8, 12, 13, 9, 11, '\\', '\'', '"'})},
        {"a\\\nb", true, "ab"},
        {"\\777\\08\\1", true, Chars({511, 0, '8', 1})},
        {"\\q\\N", true, "\\q\\N"},
        {"\\x4G", false, "invalid \\x escape"},
        {"\\x4", false, "invalid \\x escape"},
        {"\\x", false, "invalid \\x escape"},
        {"ab\\", false, "Trailing \\ in string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        wxString decoded, message;
        const bool ok = DecodeEscapes(reinterpret_cast<const uint8_t*>(c.input), strlen(c.input),
                                      decoded, message);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(ok ? decoded : message, c.result);
    }
}

TEST(Escapes, WideDecodingTakesCharactersWhole)
{
    wxString decoded, message;
    // U+015C has the low byte of a backslash; it must not start an escape.
    EXPECT_TRUE(DecodeEscapes(Chars({0x15C, 'n', 0x1F600}), decoded, message));
    EXPECT_EQ(decoded, Chars({0x15C, 'n', 0x1F600}));
    for (const char* text : {"\\u0041", "\\U00000041", "\\N{X}"}) {
        EXPECT_FALSE(DecodeEscapes(wxString(text), decoded, message));
        EXPECT_EQ(message, "Unicode escapes not legal when Unicode disabled");
    }
}

// Any character or escape whose value exceeds 0xFF fails and is named in hex, so \777 is reported
// as 0x1FF.
TEST(Escapes, BytesRefuseCharactersAboveFF)
{
    ByteBuffer bytes;
    wxString message;
    ASSERT_TRUE(DecodeEscapedBytes(wxString("\\xFF\\377A"), bytes, message));
    EXPECT_EQ(bytes.GetBytes(), (std::vector<uint8_t>{0xFF, 0xFF, 'A'}));

    EXPECT_FALSE(DecodeEscapedBytes(Chars({'a', 0x141}), bytes, message));
    EXPECT_EQ(message, "Character 0x141 in escaped string is above 0xFF.");
    const char octal[] = "\\777";
    EXPECT_FALSE(DecodeEscapedBytes(reinterpret_cast<const uint8_t*>(octal), 4, bytes, message));
    EXPECT_EQ(message, "Character 0x1FF in escaped string is above 0xFF.");
    EXPECT_FALSE(DecodeEscapedBytes(wxString("\\"), bytes, message));
    EXPECT_EQ(message, "Trailing \\ in string");
}

}  // namespace
