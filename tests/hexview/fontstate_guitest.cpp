// The font state over DejaVu Sans Mono (installed by the set-up), so that the figures do not
// depend on the machine's fonts.
#include <utility>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include "hexview/fontstate.h"
#include "hexview/layout.h"
#include "hexview/linegeometry.h"
#include "settings/viewsettings.h"
#include "toolkit/fontface_gui.h"

namespace {

wxFont DejaVuMono(int emPixels)
{
    wxFont font(wxFontInfo(12).FaceName("DejaVu Sans Mono"));
    return FontFace::WithEmPixels(font, emPixels);
}

class FontStateTest : public testing::Test {
protected:
    void Build(int emPixels, int codePage = 1252)
    {
        settings.iCodePage = codePage;
        state.Build(DejaVuMono(emPixels), settings);
    }

    ViewSettings settings;
    FontState state;
};

TEST_F(FontStateTest, TheFaceIsTheInstalledMonospacedFont)
{
    FontFace face(DejaVuMono(16));
    ASSERT_TRUE(face.IsOk());
    EXPECT_TRUE(face.IsFixedPitch());
    EXPECT_EQ(face.GetEmPixels(), 16);
    EXPECT_GT(face.GetMetrics().height, 16);
    EXPECT_TRUE(face.Covers('A'));
    EXPECT_TRUE(face.Covers(0x263A));
    EXPECT_FALSE(face.Covers(0x0E01)); // no Thai in this face, whatever Pango would fall back to
    EXPECT_FALSE(face.Covers(0xD800));
    EXPECT_EQ(face.Measure(0x0E01).advance, 0);
    EXPECT_EQ(face.Measure('W').advance, face.Measure('i').advance);
}

TEST_F(FontStateTest, TablesOfAMonospacedFont)
{
    Build(16);
    EXPECT_EQ(settings.sFont, state.GetFont().GetNativeFontInfoDesc());
    EXPECT_TRUE(state.IsFixedPitch());
    int digit = state.GetDigitWidth();
    EXPECT_GT(digit, 0);
    for (wchar_t c : wxString("0123456789ABCDEF"))
        EXPECT_EQ(state.GetWidth(c), digit) << char(c);
    EXPECT_EQ(state.GetTextCellWidth(), digit);
    EXPECT_GE(state.GetAllCharWidth(), digit);
    EXPECT_EQ(state.GetWidth(0x0E01), 0);
    EXPECT_EQ(state.GetWidth(0x12345), 0); // not a UTF-16 unit

    FontGeometry geometry = state.GetGeometry();
    EXPECT_EQ(geometry.charHeight, state.GetMetrics().height);
    EXPECT_EQ(geometry.digitWidth, digit);
}

TEST_F(FontStateTest, ByteMap)
{
    Build(16, 437);
    EXPECT_EQ(state.GetCodePage(), 437);
    EXPECT_EQ(state.GetReplacementChar(), 0x00B7);
    EXPECT_EQ(state.MapByte('A'), L'A');
    EXPECT_EQ(state.MapByte(0x01), 0x263A); // the glyph form of a control character
    EXPECT_EQ(state.MapByte(0x7F), 0x2302);
    EXPECT_EQ(state.MapByte(0x00), L' ');   // zero as blank
    EXPECT_EQ(state.MapByte(0xFA), 0x00B7); // code page 437's own middle dot
    EXPECT_EQ(state.MapByte(0x82), 0x00E9);

    settings.bZeroAsBlank = false;
    Build(16, 1252);
    EXPECT_EQ(state.MapByte(0x00), 0x00B7);
    EXPECT_EQ(state.MapByte(0x81), 0x00B7); // unmapped in 1252
    EXPECT_EQ(state.MapByte(0x80), 0x20AC);

    // A code page whose letters the face lacks shows the replacement for them.
    Build(16, 874);
    EXPECT_EQ(state.MapByte(0xA1), 0x00B7);
    EXPECT_EQ(state.MapByte('z'), L'z');
}

TEST_F(FontStateTest, SizeSteps)
{
    struct Case {
        int size;
        bool bigger;
        int next;
    };
    for (Case c : {Case{20, true, 24}, Case{24, true, 28}, Case{19, true, 20}, Case{25, false, 20},
                   Case{24, false, 23}, Case{1, false, 0}})
        EXPECT_EQ(StepFontSize(c.size, c.bigger), c.next) << c.size;

    Build(20);
    EXPECT_EQ(state.GetRequestedSize(), -1);
    int next = state.NextFontSize(true);
    ASSERT_EQ(next, 24);
    settings.sFont.clear();
    state.Build(state.FontOfSize(next), settings);
    state.SetRequestedSize(next);
    EXPECT_EQ(FontFace(state.GetFont()).GetEmPixels(), 24);
    EXPECT_EQ(state.NextFontSize(true), 28);
    EXPECT_FALSE(settings.sFont.empty());

    Build(25);
    EXPECT_EQ(state.NextFontSize(false), 20);
    EXPECT_GT(state.GetMetrics().height, 20);
}

// Black on white with the state's font; `draw` paints into the device context.
template <typename Draw>
wxImage Painted(const FontState& state, int width, Draw draw)
{
    wxBitmap bitmap(width, 40, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetFont(state.GetFont());
        dc.SetTextForeground(*wxWHITE);
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

// Whether the columns from..to hold ink.
bool Inked(const wxImage& image, int from, int to)
{
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) > 128)
                return true;
    return false;
}
// The first and the last row that hold ink.
std::pair<int, int> InkRows(const wxImage& image)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return {top, bottom};
}

TEST_F(FontStateTest, DrawCellsPutsEachCharacterInItsCell)
{
    Build(16);
    const int cell = 3 * state.GetDigitWidth();
    wxImage cells = Painted(state, 4 * cell,
                            [&](wxDC& dc) { state.DrawCells(dc, 0, 2, nullptr, L"H H", -1, cell); });
    // Centred: nothing at the cells' edges, ink in the middle of cells 0 and 2 only.
    EXPECT_FALSE(Inked(cells, 0, cell / 4));
    EXPECT_TRUE(Inked(cells, cell / 4, cell - cell / 4));
    EXPECT_FALSE(Inked(cells, cell, 2 * cell));
    EXPECT_TRUE(Inked(cells, 2 * cell + cell / 4, 3 * cell - cell / 4));
    EXPECT_FALSE(Inked(cells, 3 * cell, 4 * cell));

    // On the same baseline as the toolkit's own text at the same y.
    wxImage text = Painted(state, 4 * cell, [&](wxDC& dc) { dc.DrawText("H", 0, 2); });
    EXPECT_EQ(InkRows(cells), InkRows(text));

    // A clip rectangle keeps the second character out.
    wxRect clip(0, 0, cell, 40);
    wxImage clipped = Painted(state, 4 * cell,
                              [&](wxDC& dc) { state.DrawCells(dc, 0, 2, &clip, L"HH", 2, cell); });
    EXPECT_TRUE(Inked(clipped, 0, cell));
    EXPECT_FALSE(Inked(clipped, cell, 4 * cell));
}

// The size handler keeps the byte at the top of the window when the line length changes.
TEST_F(FontStateTest, LayoutKeepsTheTopByteWithTheRealFont)
{
    Build(16);
    settings.bAdjustLineBytes = true;
    LayoutInput input;
    input.hasDocument = true;
    input.docSize = 100000;
    input.font = state.GetGeometry();
    input.client = input.window = wxSize(1400, 600);
    input.topLine = 500;
    PaneArray panes;
    LayoutResult wide = ComputeLayout(input, settings, panes);
    int wideBytes = settings.iLineBytes;
    EXPECT_LE(wide.geometry.lineWidth, 1400);
    EXPECT_GT(wideBytes, 16);
    LineGeometry wideLines(input.docSize, wideBytes, 0);
    uint64_t topByte = wideLines.LineColToOffset(wide.topLine, 0);

    input.client = input.window = wxSize(700, 300);
    input.topLine = wide.topLine;
    LayoutResult narrow = ComputeLayout(input, settings, panes);
    ASSERT_LT(settings.iLineBytes, wideBytes);
    LineGeometry narrowLines(input.docSize, settings.iLineBytes, 0);
    EXPECT_EQ(narrow.topLine, narrowLines.OffsetToLine(topByte));
    EXPECT_EQ(narrow.visibleLines, (300 - narrow.geometry.rulerHeight) / narrow.geometry.lineHeight);
}

} // namespace
