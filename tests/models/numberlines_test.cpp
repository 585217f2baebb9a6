/*
 * Checks the number lines written for the bytes at an offset: one line per type, label and value
 * split by a colon, values following the document's byte order, and labels left bare when too few
 * bytes remain.
 */
#include "models/numberlines.h"

#include <map>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"

namespace {

// The lines by label ("s 8", "float", ...), each with its value text.
std::map<wxString, wxString> Lines(const std::vector<uint8_t>& bytes, int order, uint64_t at)
{
    MemoryDoc d(bytes);
    d.doc->SetByteOrder(order);
    std::map<wxString, wxString> lines;
    const wxString text = FormatNumberLines(*d.doc, at);
    // '\0' as escape turns escaping off; the label is what precedes the first colon, and the value
    // keeps its leading space.
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        const int colon = line.Find(':');
        lines[line.Left(size_t(colon))] = line.Mid(size_t(colon) + 1);
    }
    return lines;
}

TEST(NumberLines, AllOnesLittleEndian)
{
    // The 64-bit values see a zero upper half, so both read 4294967295.
    auto lines = Lines({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 0, 0);
    const std::map<wxString, wxString> expected = {
        {"s 8", " -1"},        {"u 8", " 255"},           {"s16", " -1"},
        {"u16", " 65535"},     {"s32", " -1"},            {"u32", " 4294967295"},
        {"s64", " 4294967295"}, {"u64", " 4294967295"},
        {"double", " 2.122e-314"},
    };
    for (const auto& [label, value] : expected)
        EXPECT_EQ(lines[label], value) << label;
    EXPECT_EQ(lines.size(), 11u);
}

TEST(NumberLines, WidthsPastTheEndShowTheirLabelAlone)
{
    MemoryDoc d({1, 2, 3});
    EXPECT_EQ(FormatNumberLines(*d.doc, 0), "s 8: 1\nu 8: 1\ns16: 513\nu16: 513\ns32: \nu32: \n"
                                            "s64: \nu64: \nfloat: \ndouble: \nIBM float: ");
}

TEST(NumberLines, IbmFloatFollowsTheByteOrder)
{
    EXPECT_EQ(Lines({0x41, 0x10, 0, 0}, 1, 0)["IBM float"], " 1");
    EXPECT_EQ(Lines({0, 0, 0x10, 0x41}, 0, 0)["IBM float"], " 1");
    // IBM hex float: 0xC2 gives a minus sign and exponent 2, and 0x76A000 / 2^24 × 16^2 = 118.625.
    EXPECT_EQ(Lines({0xC2, 0x76, 0xA0, 0}, 1, 0)["IBM float"], " -118.625");
    EXPECT_EQ(Lines({0, 0, 0x80, 0x3F}, 0, 0)["float"], " 1");
}

} // namespace
