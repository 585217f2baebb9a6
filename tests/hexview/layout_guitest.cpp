// The size handler's layout as a computation: over made-up font figures, and over DejaVu Sans
// Mono (installed by the set-up) so that the figures do not depend on the machine's fonts.
#include <gtest/gtest.h>
#include <wx/font.h>

#include "hexview/layout.h"
#include "hexview/linegeometry.h"
#include "models/formataddress.h"
#include "settings/viewsettings.h"
#include "support/geometry_fixtures.h"

namespace {

// The window size equals the client size and a document is present; every other field keeps
// LayoutInput's defaults.
LayoutInput Input(wxSize client, uint64_t size, uint64_t topLine, const FontGeometry& font)
{
    LayoutInput input;
    input.client = client;
    input.window = client;
    input.hasDocument = true;
    input.docSize = size;
    input.topLine = topLine;
    input.font = font;
    return input;
}

// The line width that `lineBytes` bytes a line take.
int LineWidthOf(int lineBytes, const FontGeometry& font)
{
    ViewSettings settings;
    settings.iLineBytes = lineBytes;
    PaneArray panes;
    // LayoutPanes is run with an empty pane array on default settings that differ only in line
    // length, so the width depends on that length alone.
    return LayoutPanes(panes, settings, font, 10).lineWidth;
}

TEST(LayoutTest, RulerRowsPerDigitOfTheLargestColumn)
{
    struct Case {
        int lineBytes, base, rows;
    };
    // Rows equal the digit count of the last column, lineBytes - 1, in the address base. For
    // example, 257 bytes give 256, which is 0x100: three rows. Sixteen bytes in base 2 give 1111:
    // four rows.
    for (Case c : {Case{16, 16, 1}, Case{17, 16, 2}, Case{16, 10, 2}, Case{1, 16, 1},
                   Case{256, 16, 2}, Case{257, 16, 3}, Case{16, 2, 4}}) {
        ViewSettings settings;
        settings.iLineBytes = c.lineBytes;
        settings.iAddressBase = c.base;
        EXPECT_EQ(RulerRows(settings), c.rows) << c.lineBytes << " base " << c.base;
        PaneArray panes;
        PaneGeometry geometry = LayoutPanes(panes, settings, SmallTestFont(), 10);
        // SmallTestFont's line is 12 pixels, so each ruler row is 12 high.
        EXPECT_EQ(geometry.rulerHeight, 12 * c.rows);
    }
}

TEST(LayoutTest, PanesStandSideBySide)
{
    ViewSettings settings;
    settings.bGridLines = true;
    settings.iExtraLineSpace = 3;
    PaneArray panes;
    PaneGeometry geometry = LayoutPanes(panes, settings, SmallTestFont(), 10);
    // 12 pixels of font, the 3 extra pixels of spacing, and 1 for the grid line.
    EXPECT_EQ(geometry.lineHeight, 12 + 3 + 1);
    EXPECT_EQ(geometry.stickyWidth, panes[0].m_totalWidth);
    // Each laid-out pane starts one pixel right of the previous pane's right edge, and the line
    // ends one pixel past pane 3.
    for (int i = 1; i < kLaidOutPanes; ++i)
        EXPECT_EQ(panes[size_t(i)].m_x, panes[size_t(i - 1)].GetRight() + 1);
    EXPECT_EQ(geometry.lineWidth, panes[3].GetRight() + 1);
    for (int i = kLaidOutPanes; i < kPaneCount; ++i)
        EXPECT_FALSE(panes[size_t(i)].IsLaidOut());
    EXPECT_EQ(panes[2].m_cellMargin, 1);
    EXPECT_EQ(panes[3].m_charWidth, 9);
}

// The fitted line is the longest that the client width holds.
TEST(LayoutTest, LineBytesFitTheClientWidth)
{
    FontGeometry font = SmallTestFont();
    int previous = 0;
    // The width grows three pixels at a time from the width of a 4-byte line to that of a 40-byte
    // line. At each width the fitted length must fit and one byte more must not, and the length
    // never shrinks as the width grows.
    for (int width = LineWidthOf(4, font); width <= LineWidthOf(40, font); width += 3) {
        ViewSettings settings;
        settings.bAdjustLineBytes = true;
        PaneArray panes;
        LayoutResult result = ComputeLayout(Input(wxSize(width, 400), 5000, 0, font), settings, panes);
        int lineBytes = settings.iLineBytes;
        EXPECT_LE(result.geometry.lineWidth, width) << width;
        EXPECT_GT(LineWidthOf(lineBytes + 1, font), width) << width;
        EXPECT_GE(lineBytes, previous);
        previous = lineBytes;
    }
    EXPECT_GE(previous, 39);

    ViewSettings settings;
    settings.bAdjustLineBytes = true;
    PaneArray panes;
    // A client only 3 pixels wide still gets a line of 1 byte.
    ComputeLayout(Input(wxSize(3, 400), 5000, 0, font), settings, panes);
    EXPECT_EQ(settings.iLineBytes, 1);
}

TEST(LayoutTest, VisibleLinesAndTheTopLine)
{
    FontGeometry font = SmallTestFont();
    ViewSettings settings; // ruler shown: one row of 12 pixels
    PaneArray panes;
    // Shorter than one line: still one line.
    EXPECT_EQ(ComputeLayout(Input(wxSize(800, 5), 5000, 0, font), settings, panes).visibleLines, 1);

    // After the 12-pixel ruler, 120 pixels hold 10 lines of 12.
    LayoutResult result = ComputeLayout(Input(wxSize(800, 12 + 120), 5000, 10, font), settings, panes);
    EXPECT_EQ(result.visibleLines, 10);
    EXPECT_EQ(result.topLine, 10u);
    // Near the end the last line comes to the bottom.
    result = ComputeLayout(Input(wxSize(800, 12 + 120), 5000, 310, font), settings, panes);
    EXPECT_EQ(result.lineCount, 313u);
    EXPECT_EQ(result.topLine, 303u);
    // Taller than the document: from line 0.
    result = ComputeLayout(Input(wxSize(800, 12 + 1200), 500, 20, font), settings, panes);
    EXPECT_EQ(result.topLine, 0u);
}

TEST(LayoutTest, ANewLineLengthKeepsTheTopByteAndClampsTheShift)
{
    FontGeometry font = SmallTestFont();
    ViewSettings settings;
    settings.bAdjustLineBytes = true;
    PaneArray panes;
    LayoutInput input = Input(wxSize(LineWidthOf(8, font), 400), 5000, 40, font);
    input.lineStartShift = 13;
    // Line 40 of 16 bytes with shift 13 starts at 39 x 16 + 13.
    LayoutResult result = ComputeLayout(input, settings, panes);
    ASSERT_EQ(settings.iLineBytes, 8);
    EXPECT_EQ(result.lineStartShift, 7);
    LineGeometry lines(5000, 8, 7);
    uint64_t start = 0;
    int count = 0;
    int gap = 0;
    ASSERT_TRUE(lines.GetLineSpan(result.topLine, start, count, gap));
    // 39 × 16 + 13 = 637. On 8-byte lines shifted by 7, the new top line must still contain that
    // byte.
    uint64_t topByte = 39 * 16 + 13;
    EXPECT_LE(start, topByte);
    EXPECT_LT(topByte, start + uint64_t(count));
}

TEST(LayoutTest, HorizontalPositionStaysInTheLine)
{
    FontGeometry font = SmallTestFont();
    ViewSettings settings;
    PaneArray panes;
    int lineWidth = LineWidthOf(16, font);
    LayoutInput input = Input(wxSize(lineWidth - 100, 400), 5000, 0, font);
    input.horizontalPos = 500;
    // The line is 100 pixels wider than the client, so a position of 500 is clamped to 100. Once
    // the client is wider than the line, the position returns to 0.
    EXPECT_EQ(ComputeLayout(input, settings, panes).horizontalPos, 100);
    input.client.x = lineWidth + 50;
    EXPECT_EQ(ComputeLayout(input, settings, panes).horizontalPos, 0);
    input.horizontalPos = 0;
    EXPECT_EQ(ComputeLayout(input, settings, panes).visibleWidth, lineWidth);
}

TEST(LayoutTest, AddressDigitsFollowTheLargestAddress)
{
    ViewSettings settings;
    PaneArray panes;
    LayoutInput input = Input(wxSize(800, 400), 0x12345, 0, SmallTestFont());
    input.docStart = 0x100000;
    input.adjustAddressDigits = true;
    LayoutResult result = ComputeLayout(input, settings, panes);
    // 0x100000 + 0x12345 ends at byte 0x112344, whose 16-byte line starts at 0x112340. That takes
    // six hex digits.
    EXPECT_EQ(result.maxAddress, 0x112340u);
    EXPECT_EQ(settings.iAddressDigits, 6);
    EXPECT_EQ(panes[0].m_charsPerCell, 6);
    // Relative addresses only go up to 0x12340, which fits in five digits.
    settings.bAbsoluteAddresses = false;
    ComputeLayout(input, settings, panes);
    EXPECT_EQ(settings.iAddressDigits, 5);
}

TEST(FormatAddressTest, EachBase)
{
    struct Case {
        int base, digits;
        bool pretty;
        uint64_t offset;
        const wchar_t* text;
    };
    // Pretty hex groups the digits in fours and pretty decimal uses thousands commas. Four digits
    // of 0x12345 keep only the low digits, 2345.
    const Case cases[] = {
        {16, 8, false, 0x12AB, L"000012AB"},
        {16, 8, true, 0x12345678, L"1234 5678"},
        {10, 6, false, 1234, L"001234"},
        {10, 7, true, 1234567, L"1,234,567"},
        {8, 6, false, 8, L"000010"},
        {8, 6, true, 8, L"??"},
        {2, 8, false, 5, L"00000101"},
        {2, 16, true, 5, L"00000000 00000101"},
        {16, 4, false, 0x12345, L"2345"},
    };
    for (const Case& c : cases) {
        ViewSettings settings;
        settings.iAddressBase = c.base;
        settings.iAddressDigits = c.digits;
        settings.bPrettyAddress = c.pretty;
        wxString text = FormatAddress(settings, 0, c.offset);
        EXPECT_EQ(text, wxString(c.text)) << c.base << (c.pretty ? " pretty" : "");
        // With no buffer, the call returns the text's length.
        EXPECT_EQ(FormatAddress(settings, 0, c.offset, nullptr, 0), int(text.length()));
    }
}

TEST(FormatAddressTest, AbsoluteAndSmallBuffers)
{
    ViewSettings settings;
    settings.iAddressDigits = 8;
    // With absolute addresses the base 0x1000 is added to 0x10; without them it is not.
    EXPECT_EQ(FormatAddress(settings, 0x1000, 0x10), "00001010");
    settings.bAbsoluteAddresses = false;
    EXPECT_EQ(FormatAddress(settings, 0x1000, 0x10), "00000010");

    wchar_t buffer[8] = {L'x'};
    // Eight digits plus a terminator need 9 characters, so an 8-character buffer gets 0 and is
    // left untouched.
    EXPECT_EQ(FormatAddress(settings, 0, 0x10, buffer, 8), 0);
    EXPECT_EQ(buffer[0], L'x');
    wchar_t fits[9];
    EXPECT_EQ(FormatAddress(settings, 0, 0x10, fits, 9), 8);
    EXPECT_EQ(wxString(fits), "00000010");
}

} // namespace
