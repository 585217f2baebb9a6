// The hex view painted over a known 256-byte file in DejaVu Sans Mono: its back buffer is
// rendered and sampled at chosen pixels.
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/paintrules.h"
#include "settings/viewsettings.h"
#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"

namespace {

class HexWndPaintTest : public HexWndFixture {
protected:
    void SetUp() override
    {
        HexWndFixture::SetUp();
        ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(MakeFile("small.bin", TestPattern(256))),
                                     false));
        ViewSettings settings = View()->State().GetSettings();
        settings.iLineBytes = 16;
        settings.bAdjustLineBytes = false;
        settings.bEvenOddColors = true;
        settings.clrEOBack0 = MakeRgb(250, 250, 250);
        settings.clrEOBack1 = MakeRgb(220, 220, 220);
        settings.clrEOText0 = settings.clrEOText1 = MakeRgb(0, 0, 0);
        settings.clrModBack = MakeRgb(200, 30, 30);
        settings.clrSelBack = MakeRgb(30, 30, 200);
        settings.clrAdrBack = MakeRgb(60, 60, 60);
        settings.clrAdr = MakeRgb(0, 255, 0);
        View()->ApplySettings(settings);
        View()->ApplyFont(wxFont(wxFontInfo(10).FaceName("DejaVu Sans Mono")));
        PumpEvents();
    }

    wxImage Render()
    {
        wxBitmap bitmap;
        View()->RenderToBitmap(bitmap);
        return bitmap.ConvertToImage();
    }

    // A background pixel of a byte's cell in a pane: its top-left corner, left of the ink.
    wxPoint CellCorner(uint64_t offset, int pane)
    {
        wxRect rect;
        EXPECT_TRUE(View()->State().GetRangeRect(offset, 1, pane, rect));
        return wxPoint(rect.x, rect.y + 1);
    }

    static bool Near(const wxImage& image, wxPoint p, uint32_t bgr, int tolerance = 8)
    {
        int r = image.GetRed(p.x, p.y), g = image.GetGreen(p.x, p.y), b = image.GetBlue(p.x, p.y);
        return std::abs(r - int(bgr & 0xFF)) <= tolerance &&
               std::abs(g - int((bgr >> 8) & 0xFF)) <= tolerance &&
               std::abs(b - int((bgr >> 16) & 0xFF)) <= tolerance;
    }

    // Whether some pixel of the rectangle has (about) the colour: glyph strokes do.
    static bool AnyNear(const wxImage& image, const wxRect& rect, uint32_t bgr)
    {
        for (int y = rect.y; y < rect.GetBottom(); ++y)
            for (int x = rect.x; x < rect.GetRight(); ++x)
                if (Near(image, wxPoint(x, y), bgr, 40))
                    return true;
        return false;
    }

    const ViewSettings& Settings() { return View()->State().GetSettings(); }
};

TEST_F(HexWndPaintTest, AddressColumnHasItsBackgroundAndText)
{
    wxImage image = Render();
    int y = View()->State().LineToY(3);
    ASSERT_GE(y, 0);
    // The pane's margin left of the digits, and the digits themselves.
    EXPECT_TRUE(Near(image, wxPoint(2, y + 2), Settings().clrAdrBack));
    const DisplayPane& address = View()->GetPane(0);
    wxRect text(address.m_contentLeft, y, address.m_contentWidth, View()->State().GetLineHeight());
    EXPECT_TRUE(AnyNear(image, text, Settings().clrAdr));
}

// Byte cells alternate by offset parity, in the byte column and in the text panes.
TEST_F(HexWndPaintTest, ByteCellsTakeTheirEvenAndOddColours)
{
    wxImage image = Render();
    EXPECT_TRUE(Near(image, CellCorner(0x22, 1), Settings().clrEOBack0));
    EXPECT_TRUE(Near(image, CellCorner(0x23, 1), Settings().clrEOBack1));
    EXPECT_TRUE(Near(image, CellCorner(0x23, 2), Settings().clrEOBack1));
    wxRect cell;
    ASSERT_TRUE(View()->State().GetRangeRect(0x22, 1, 1, cell));
    EXPECT_TRUE(AnyNear(image, cell, Settings().clrEOText0)); // its digits
}

// A selected byte shows the selection's fill, a modified byte its own background, and a
// modified byte inside the selection the selection's.
TEST_F(HexWndPaintTest, SelectionAndModifiedBytesAreMarked)
{
    ASSERT_TRUE(Doc()->PutByte(0x41, 0x00));
    ASSERT_TRUE(Doc()->PutByte(0x45, 0x00));
    View()->SetSelection(0x44, 0x70, 1, 0);
    wxImage image = Render();
    EXPECT_TRUE(Near(image, CellCorner(0x41, 1), Settings().clrModBack));
    EXPECT_TRUE(Near(image, CellCorner(0x41, 2), Settings().clrModBack));
    EXPECT_TRUE(Near(image, CellCorner(0x45, 1), Settings().clrSelBack));
    EXPECT_TRUE(Near(image, CellCorner(0x56, 1), Settings().clrSelBack));
    EXPECT_TRUE(Near(image, CellCorner(0x56, 2), Settings().clrSelBack));
    EXPECT_TRUE(Near(image, CellCorner(0x70, 1), Settings().clrEOBack0)); // the end is outside
}

// With a line-start shift of 1 over 18 bytes, the last byte stands alone on line 2 and is
// painted there.
TEST_F(HexWndPaintTest, AShiftedLastByteIsShown)
{
    ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(MakeFile("18.bin", TestPattern(18))), false));
    View()->SetLineStartShift(1);
    EXPECT_EQ(View()->State().GetLineCount(), 3u);
    int column = -1;
    EXPECT_EQ(View()->State().OffsetToLine(17, &column), 2u);
    EXPECT_EQ(column, 0);
    wxImage image = Render();
    EXPECT_TRUE(Near(image, CellCorner(17, 1), Settings().clrEOBack1));
    EXPECT_TRUE(Near(image, CellCorner(0, 1), Settings().clrEOBack0)); // line 0, right-aligned
    // The line before line 0 lies off the view instead of wrapping to a huge line.
    EXPECT_EQ(View()->State().LineToY(~uint64_t(0)), -1);
}

TEST_F(HexWndPaintTest, TheHoverFrameInvertsTheHoveredCell)
{
    uint64_t line = View()->State().OffsetToLine(0x22);
    View()->SetHover(0x22, 1, line, 1);
    wxImage image = Render();
    wxRect rect;
    ASSERT_TRUE(View()->State().GetRangeRect(0x22, 1, 1, rect));
    EXPECT_TRUE(Near(image, wxPoint(rect.x, rect.y + 1), ~Settings().clrEOBack0 & 0xFFFFFF));
    View()->ClearHover();
    image = Render();
    EXPECT_TRUE(Near(image, wxPoint(rect.x, rect.y + 1), Settings().clrEOBack0));
}

// A new layout puts other bytes under the pointer: the hover follows it, so the byte framed is
// the one under the pointer and the address column frames the pointer's row, after a line
// shift and after a new line length alike.
TEST_F(HexWndPaintTest, TheHoverFollowsANewLayout)
{
    struct {
        const char* name;
        int lineBytes, shift;
    } cases[] = {{"line shift 3", 16, 3}, {"15 bytes a line", 15, 0}};
    // The pane under the pointer inverts the hovered cell's background.
    auto hovered = [this](const wxImage& image, uint64_t offset) {
        uint32_t back = offset % 2 ? Settings().clrEOBack1 : Settings().clrEOBack0;
        return Near(image, CellCorner(offset, 1), ~back & 0xFFFFFF);
    };
    const wxRect byteCell = View()->State().GetCellRect(3, 5, 1, 1, 0);
    const wxPoint point(byteCell.x + byteCell.width / 2, byteCell.y + byteCell.height / 2);
    for (const auto& c : cases) {
        ViewSettings settings = Settings();
        settings.iLineBytes = 16;
        View()->ApplySettings(settings);
        View()->SetLineStartShift(0);
        wxUIActionSimulator().MouseMove(View()->ClientToScreen(point));
        ASSERT_TRUE(WaitUntil([&] { return hovered(Render(), 3 * 16 + 5); })) << c.name;

        settings.iLineBytes = c.lineBytes;
        View()->ApplySettings(settings);
        View()->SetLineStartShift(c.shift);
        PumpEvents();
        uint64_t offset = 0, line = 0;
        int digit = 0, half = 0;
        ASSERT_EQ(View()->State().HitTest(point, offset, line, digit, half), 1) << c.name;
        ASSERT_NE(offset, 3u * 16 + 5) << c.name;
        wxImage image = Render();
        EXPECT_TRUE(hovered(image, offset)) << c.name;
        // The address column's frame runs down the left margin of the pointer's row only.
        const DisplayPane& address = View()->GetPane(0);
        const int x = View()->State().GetPaneScreenX(0) + Settings().iPanePad / 2;
        const uint32_t frame = ~address.m_background & 0xFFFFFF;
        for (uint64_t row = line - 1; row <= line + 1; ++row) {
            const int y = View()->State().LineToY(row) + View()->State().GetLineHeight() / 2;
            EXPECT_EQ(Near(image, wxPoint(x, y), frame), row == line) << c.name << " row " << row;
        }
    }
}

// The hover and highlight frames over a UTF-16 pane surround the cells drawn over the marked
// bytes, also on a shifted first line whose room before its bytes is odd.
TEST_F(HexWndPaintTest, FramesSurroundTheUtf16CellsDrawnOverTheirBytes)
{
    constexpr int kUtf16Pane = 3;
    struct {
        int lineBytes, shift;
        uint64_t from, to;
        uint64_t line;
        int firstPlace, lastPlace;
    } cases[] = {
        {15, 4, 1, 2, 0, 5, 5}, {15, 4, 1, 4, 0, 5, 6}, {16, 3, 1, 2, 0, 6, 6},
        {16, 1, 2, 4, 1, 0, 1}, {15, 0, 16, 17, 1, 0, 0}, {16, 0, 19, 22, 1, 1, 2},
    };
    ViewSettings settings = Settings();
    settings.clrUnicodeBack = MakeRgb(0, 120, 0);
    settings.clrHighlight = MakeRgb(255, 128, 0);
    const uint32_t hoverFrame = InvertColour(settings.clrUnicodeBack);
    for (const auto& c : cases) {
        settings.iLineBytes = c.lineBytes;
        View()->ApplySettings(settings);
        View()->SetLineStartShift(c.shift);
        ASSERT_TRUE(ResizeFrameClient(wxSize(View()->State().GetLineWidth() + 40, 300)));
        ASSERT_EQ(View()->GetPane(kUtf16Pane).m_bytesPerCell, 2);
        auto cells = [&](int first, int count) {
            return View()->State().GetCellRect(c.line, first, count, kUtf16Pane, 0);
        };
        const wxRect framed = cells(c.firstPlace, c.lastPlace - c.firstPlace + 1);
        const int y = framed.y + framed.height / 2;
        // The frame's left and right edges, and the left edges of the cells on either side.
        const wxPoint left(framed.x, y), right(framed.GetRight(), y);
        const wxPoint before(cells(c.firstPlace - 1, 1).x, y);
        const wxPoint after(cells(c.lastPlace + 1, 1).x, y);
        for (bool hover : {true, false}) {
            if (hover)
                View()->SetHover(c.from, c.to - c.from, c.line, 1);
            else
                View()->SetHighlight(c.from, c.to - c.from, this);
            const uint32_t frame = hover ? hoverFrame : settings.clrHighlight;
            const wxImage image = Render();
            EXPECT_TRUE(Near(image, left, frame) && Near(image, right, frame))
                << c.lineBytes << " shift " << c.shift << " hover " << hover;
            EXPECT_FALSE(c.firstPlace > 0 && Near(image, before, frame))
                << c.lineBytes << " shift " << c.shift << " hover " << hover;
            EXPECT_FALSE(Near(image, after, frame))
                << c.lineBytes << " shift " << c.shift << " hover " << hover;
            View()->ClearHover();
            View()->SetHighlight(0, 0, this);
        }
    }
}

// Without antialiasing every pixel of the text panes is the text's colour or the background's;
// greyscale antialiasing blends the two at the glyphs' edges.
TEST_F(HexWndPaintTest, FontQualityDecidesWhetherTextIsAntialiased)
{
    const uint32_t white = MakeRgb(255, 255, 255);
    for (int quality : {4, 3}) {
        ViewSettings settings = Settings();
        settings.clrEOBack0 = settings.clrEOBack1 = settings.clrWndBack = white;
        settings.clrTextBack = settings.clrAnsiBack = settings.clrUnicodeBack = white;
        settings.iFontQuality = quality;
        View()->ApplySettings(settings);
        View()->ApplyFont(View()->GetFontState().GetFont());
        wxImage image = Render();
        int blended = 0;
        for (int pane : {1, 2}) {
            const DisplayPane& shown = View()->GetPane(pane);
            wxRect lines(shown.m_contentLeft, View()->State().LineToY(1), shown.m_contentWidth,
                         4 * View()->State().GetLineHeight());
            blended += BlendedPixels(image, lines, ToColour(white), ToColour(settings.clrEOText0));
        }
        EXPECT_EQ(blended > 0, quality == 4) << "quality " << quality << ": " << blended;
    }
}

} // namespace
