#include "util/visibletext.h"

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
        {0x00, 0x2400, 0x2400}, {0x01, 0x2401, 0x2401}, {0x09, 0x2409, 0x09},
        {0x0A, 0x240A, 0x0A},   {0x0D, 0x240D, 0x0D},   {0x1B, 0x241B, 0x241B},
        {0x1F, 0x241F, 0x241F}, {0x7F, 0x2421, 0x2421}, {0x80, 0xFFFD, 0xFFFD},
        {0x85, 0xFFFD, 0xFFFD}, {0x9F, 0xFFFD, 0xFFFD}, {0x2028, 0xFFFD, 0xFFFD},
        {0x2029, 0xFFFD, 0xFFFD}, {0xD800, 0xFFFD, 0xFFFD}, {0xDFFF, 0xFFFD, 0xFFFD},
        {0x110000, 0xFFFD, 0xFFFD},
        // Kept: printable ASCII, Latin-1 from NBSP on, the rest of the planes.
        {0x20, 0x20, 0x20},     {0x7E, 0x7E, 0x7E},     {0xA0, 0xA0, 0xA0},
        {0xE9, 0xE9, 0xE9},     {0x2400, 0x2400, 0x2400}, {0xFFFD, 0xFFFD, 0xFFFD},
        {0xFFFF, 0xFFFF, 0xFFFF}, {0x1F600, 0x1F600, 0x1F600},
    };
    for (const auto& c : cases) {
        const wxString in = FromPoints({'a', c.in, 'b'});
        EXPECT_EQ(VisibleText(in), FromPoints({'a', c.oneLine, 'b'})) << std::hex << c.in;
        EXPECT_EQ(VisibleText(in, LineBreaks::Keep), FromPoints({'a', c.multiLine, 'b'}))
            << std::hex << c.in;
    }
}

TEST(VisibleText, ATextWithNulsSurvivesTheConversionAControlMakes)
{
    const wxString name("AB\0\0\n.T\x01", 8);
    const wxString shown = VisibleText(name);
    ASSERT_EQ(shown.length(), name.length());
    const wxScopedCharBuffer utf8 = shown.utf8_str();
    EXPECT_EQ(std::string(utf8.data(), utf8.length()), "AB\u2400\u2400\u240A.T\u2401");
    EXPECT_EQ(VisibleText(wxString()), wxString());
}

} // namespace
