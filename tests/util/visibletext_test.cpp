/*
 * Tests VisibleText, which replaces each control character, separator, surrogate or out-of-range
 * code point with a printable one. With LineBreaks::Keep, tab, line feed and carriage return stay
 * as they are. Each case sits between 'a' and 'b', so a replacement that drops or adds characters
 * shows up in the comparison.
 */
#include "util/visibletext.h"

#include <set>

#include <gtest/gtest.h>

namespace {

wxString FromPoints(std::initializer_list<uint32_t> points)
{
    wxString text;
    for (uint32_t p : points)
        text += wxUniChar(p);
    return text;
}

TEST(VisibleText, EveryControlCharacterGetsAStandInOfItsOwn)
{
    const struct {
        uint32_t in, oneLine, multiLine;
    } cases[] = {
        {0x00, 0x00B7, 0x00B7}, {0x01, 0x263A, 0x263A}, {0x09, 0x25CB, 0x09},
        {0x0A, 0x25D9, 0x0A},   {0x0D, 0x266A, 0x0D},   {0x1B, 0x2190, 0x2190},
        {0x1F, 0x25BC, 0x25BC}, {0x7F, 0x2302, 0x2302}, {0x80, 0xFFFD, 0xFFFD},
        {0x85, 0xFFFD, 0xFFFD}, {0x9F, 0xFFFD, 0xFFFD}, {0x2028, 0xFFFD, 0xFFFD},
        {0x2029, 0xFFFD, 0xFFFD}, {0xD800, 0xFFFD, 0xFFFD}, {0xDFFF, 0xFFFD, 0xFFFD},
        {0x110000, 0xFFFD, 0xFFFD},
        // Kept: printable ASCII, Latin-1 from NBSP on, the rest of the planes.
        {0x20, 0x20, 0x20},     {0x7E, 0x7E, 0x7E},     {0xA0, 0xA0, 0xA0},
        {0xE9, 0xE9, 0xE9},     {0x2400, 0x2400, 0x2400}, {0x263A, 0x263A, 0x263A},
        {0xFFFD, 0xFFFD, 0xFFFD}, {0xFFFF, 0xFFFF, 0xFFFF}, {0x1F600, 0x1F600, 0x1F600},
    };
    for (const auto& c : cases) {
        const wxString in = FromPoints({'a', c.in, 'b'});
        EXPECT_EQ(VisibleText(in), FromPoints({'a', c.oneLine, 'b'})) << std::hex << c.in;
        EXPECT_EQ(VisibleText(in, LineBreaks::Keep), FromPoints({'a', c.multiLine, 'b'}))
            << std::hex << c.in;
    }
    std::set<wxUniChar::value_type> standIns;
    for (wxUniChar::value_type c = 0; c <= 0x7F; ++c)
        if (c < 0x20 || c == 0x7F)
            standIns.insert(VisibleChar(c, LineBreaks::Replace));
    EXPECT_EQ(standIns.size(), 33u);
}

TEST(VisibleText, ATextWithNulsSurvivesTheConversionAControlMakes)
{
    // The length argument keeps the embedded NULs, which a plain C-string constructor would stop
    // at; the UTF-8 check then shows that each NUL turned into a visible character instead of
    // ending the text.
    const wxString name("AB\0\0\n.T\x01", 8);
    const wxString shown = VisibleText(name);
    ASSERT_EQ(shown.length(), name.length());
    const wxScopedCharBuffer utf8 = shown.utf8_str();
    EXPECT_EQ(std::string(utf8.data(), utf8.length()), "AB\u00B7\u00B7\u25D9.T\u263A");
    EXPECT_EQ(VisibleText(wxString()), wxString());
}

} // namespace
