// The painting decisions without a window: the cell colour rules as a table, and the
// selection outline polygons over a made-up font's pane layout.
#include <vector>

#include <gtest/gtest.h>

#include "hexview/layout.h"
#include "hexview/linegeometry.h"
#include "hexview/paintrules.h"
#include "settings/viewsettings.h"
#include "support/geometry_fixtures.h"

namespace {

// Gives each colour role its own value, so that the case table below can tell which rule chose a
// colour.
ViewSettings ColourSettings()
{
    ViewSettings settings;
    settings.SetTextPalette("0 ( 10 20 30 ) - 255 ( 250 240 230 )");
    settings.clrModBack = MakeRgb(90, 0, 0);
    settings.clrEOText0 = MakeRgb(1, 2, 3);
    settings.clrEOText1 = MakeRgb(4, 5, 6);
    settings.clrEOBack0 = MakeRgb(200, 200, 200);
    settings.clrEOBack1 = MakeRgb(180, 180, 180);
    return settings;
}

// The table pins the order of the rules: a selection wins over a modified byte, a modified byte
// counts only with bHighlightModified set, even/odd colours come next, and otherwise the text
// palette is drawn over the pane's own background, which is the only case left not opaque.
TEST(PaintRulesTest, CellColoursFirstMatchWins)
{
    const uint32_t paneBack = MakeRgb(7, 7, 7);
    ViewSettings s = ColourSettings();
    // One byte value for every case, so that palette colours differ only by which palette is
    // chosen.
    uint8_t v = 0x80;
    struct Case {
        const char* name;
        bool selected, modified, highlightModified, evenOdd;
        uint64_t offset;
        CellColours expected;
    };
    // Offsets 6 and 7 pick the rule by parity, for example offset 7 under even/odd gives
    // clrEOText1 on clrEOBack1.
    const Case cases[] = {
        {"plain", false, false, true, false, 4, {s.palText.GetColour(v), paneBack, false}},
        {"selected", true, false, true, false, 4, {s.palSelection.GetColour(v), paneBack, false}},
        {"selected beats modified", true, true, true, true, 4,
         {s.palSelection.GetColour(v), paneBack, false}},
        {"modified", false, true, true, true, 5, {s.palModified.GetColour(v), s.clrModBack, true}},
        {"modified not shown", false, true, false, false, 5,
         {s.palText.GetColour(v), paneBack, false}},
        {"even", false, false, true, true, 6, {s.clrEOText0, s.clrEOBack0, true}},
        {"odd", false, false, true, true, 7, {s.clrEOText1, s.clrEOBack1, true}},
        {"modified not shown falls to even/odd", false, true, false, true, 7,
         {s.clrEOText1, s.clrEOBack1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by all cases, so both flags are set again before each
        // ChooseCellColours call.
        s.bHighlightModified = c.highlightModified;
        s.bEvenOddColors = c.evenOdd;
        CellFacts facts;
        facts.selected = c.selected;
        facts.modified = c.modified;
        facts.offset = c.offset;
        facts.value = v;
        facts.paneBack = paneBack;
        CellColours got = ChooseCellColours(s, facts);
        EXPECT_EQ(got.text, c.expected.text);
        EXPECT_EQ(got.back, c.expected.back);
        EXPECT_EQ(got.opaque, c.expected.opaque);
    }
    // The palettes really differ, so the table above tells them apart.
    EXPECT_NE(s.palText.GetColour(v), s.palSelection.GetColour(v));
    EXPECT_NE(s.palText.GetColour(v), s.palModified.GetColour(v));
}

TEST(PaintRulesTest, InversionFillsTheInverseColours)
{
    // Each channel is taken from 255, so 16 becomes 239; inverting white text on black gives black
    // on white, opaque even though the input was not.
    EXPECT_EQ(InvertColour(MakeRgb(0, 255, 16)), MakeRgb(255, 0, 239));
    CellColours inverted = Inverted({MakeRgb(255, 255, 255), MakeRgb(0, 0, 0), false});
    EXPECT_EQ(inverted.text, MakeRgb(0, 0, 0));
    EXPECT_EQ(inverted.back, MakeRgb(255, 255, 255));
    EXPECT_TRUE(inverted.opaque);
}

// 16 bytes a line over 256 bytes, 16-pixel lines, no ruler, lines 0 to 9 in view.
class SelectionPolygonTest : public ::testing::Test {
protected:
    // The geometry is filled in by hand so that line n of the view starts at y = n * H.
    void SetUp() override
    {
        LayoutPanes(m_panes, m_settings, SmallTestFont(), 10);
        m_geometry.lines = LineGeometry(256, 16, 0);
        m_geometry.panes = m_panes.data();
        m_geometry.topLine = 0;
        m_geometry.visibleLines = 10;
        m_geometry.lineHeight = H;
        m_geometry.charHeight = 12;
        m_geometry.visibleWidth = 2000;
        m_geometry.client = wxSize(2000, 200);
    }

    // The span of cells first..first+count-1 of the byte column, in window x.
    void Span(int first, int count, int& x, int& w) const
    {
        // GetCellSpan gives the span's left x in pane space and writes its width; the scroll
        // position is taken off to give window x.
        x = m_panes[1].GetCellSpan(first, count, w) - m_geometry.horizontalPos;
    }
    // The left edge and width of the byte column's content, which the outlines use where a part
    // runs across a whole line.
    int L() const { return m_panes[1].m_contentLeft - m_geometry.horizontalPos; }
    int W() const { return m_panes[1].m_contentWidth; }
    std::vector<std::vector<wxPoint>> Polygons(uint64_t anchor, uint64_t cursor) const
    {
        return SelectionPolygons(m_geometry, 1, anchor, cursor);
    }
    // A box with its corners cut by two pixels, listed from the left edge clockwise; the right and
    // bottom edges lie on x + w - 1 and y + H - 1.
    static std::vector<wxPoint> Octagon(int x, int y, int w)
    {
        return {{x, y + 2}, {x + 2, y}, {x + w - 3, y}, {x + w - 1, y + 2},
                {x + w - 1, y + H - 3}, {x + w - 3, y + H - 1}, {x + 2, y + H - 1}, {x, y + H - 3}};
    }

    static constexpr int H = 16;
    ViewSettings m_settings;
    PaneArray m_panes;
    ViewGeometry m_geometry;
};

TEST_F(SelectionPolygonTest, AnEmptySelectionHasNoOutline)
{
    // An anchor equal to the cursor selects no byte.
    EXPECT_TRUE(Polygons(40, 40).empty());
}

TEST_F(SelectionPolygonTest, OneLineIsOneOctagonWhicheverWayItWasSelected)
{
    int x = 0, w = 0;
    Span(2, 4, x, w);
    std::vector<std::vector<wxPoint>> expected = {Octagon(x, 1 * H, w)};
    EXPECT_EQ(Polygons(16 + 2, 16 + 6), expected);
    EXPECT_EQ(Polygons(16 + 6, 16 + 2), expected);
}

// At most a line's bytes over two lines: the two parts do not meet, so each gets its box.
TEST_F(SelectionPolygonTest, AShortSelectionOverTwoLinesIsTwoOctagons)
{
    int x1 = 0, w1 = 0, x2 = 0, w2 = 0;
    Span(12, 4, x1, w1);
    Span(0, 3, x2, w2);
    std::vector<std::vector<wxPoint>> expected = {Octagon(x1, 2 * H, w1), Octagon(x2, 3 * H, w2)};
    EXPECT_EQ(Polygons(2 * 16 + 12, 3 * 16 + 3), expected);
}

TEST_F(SelectionPolygonTest, StartingAndEndingMidLineOverManyLinesIsOnePolygon)
{
    int xs = 0, ws = 0, xe = 0, we = 0;
    Span(5, 11, xs, ws);
    Span(0, 9, xe, we);
    const int yS = 1 * H, yE = 4 * H;
    std::vector<wxPoint> expected = {
        {L(), yS + H + 2}, {L() + 2, yS + H}, {xs - 2, yS + H}, {xs, yS + H - 2},
        {xs, yS + 2}, {xs + 2, yS}, {xs + ws - 3, yS}, {xs + ws - 1, yS + 2},
        {L() + W() - 1, yE - 2}, {L() + W() - 3, yE}, {xe + we + 2, yE}, {xe + we, yE + 2},
        {xe + we, yE + H - 3}, {xe + we - 2, yE + H - 1}, {L() + 2, yE + H - 1}, {L(), yE + H - 3}};
    auto polygons = Polygons(4 * 16 + 9, 1 * 16 + 5);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0], expected);
}

// Ending exactly at a line's start closes the outline at the end of the line above; starting
// at column 0 gives a flat top over the full line.
TEST_F(SelectionPolygonTest, WholeLinesEndAtTheLineAbove)
{
    int x = 0, w = 0;
    Span(0, 16, x, w);
    const int yS = 2 * H, yE = 4 * H;
    std::vector<wxPoint> expected = {
        {x, yS + 2}, {x + 2, yS}, {x + w - 3, yS}, {x + w - 1, yS + 2},
        {L() + W() - 1, yE + H - 3}, {L() + W() - 3, yE + H - 1}, {L() + 2, yE + H - 1},
        {L(), yE + H - 3}};
    auto polygons = Polygons(2 * 16, 5 * 16);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0], expected);
}

// In a UTF-16 pane each line's part of the selection is outlined over the cells drawn over its
// bytes, also on a shifted first line whose room before its bytes is odd.
TEST_F(SelectionPolygonTest, AUtf16PaneOutlinesTheCellsDrawnOverTheSelectedBytes)
{
    constexpr int kUtf16Pane = 3;
    struct LinePart {
        int line, firstPlace, lastPlace;
    };
    struct {
        int lineBytes, shift;
        uint64_t start, end;
        std::vector<LinePart> parts;
    } cases[] = {
        {15, 4, 1, 2, {{0, 5, 5}}},   {15, 4, 1, 6, {{0, 5, 6}, {1, 0, 0}}},
        {16, 3, 0, 2, {{0, 6, 6}}},   {16, 1, 2, 4, {{1, 0, 1}}},
        {15, 0, 16, 19, {{1, 0, 1}}}, {16, 0, 30, 34, {{1, 7, 7}, {2, 0, 0}}},
    };
    for (const auto& c : cases) {
        m_settings.iLineBytes = c.lineBytes;
        // The layout is redone each case because the line length sets the pane's cells.
        LayoutPanes(m_panes, m_settings, SmallTestFont(), 10);
        ASSERT_EQ(m_panes[kUtf16Pane].m_bytesPerCell, 2);
        m_geometry.lines = LineGeometry(256, c.lineBytes, c.shift);
        std::vector<std::vector<wxPoint>> expected;
        for (const LinePart& part : c.parts) {
            int w = 0;
            const int x = m_panes[kUtf16Pane].GetCellSpan(part.firstPlace,
                                                          part.lastPlace - part.firstPlace + 1, w);
            expected.push_back(Octagon(x, part.line * H, w));
        }
        // Each line's part of the selection is expected as its own octagon over the places it
        // covers.
        EXPECT_EQ(SelectionPolygons(m_geometry, kUtf16Pane, c.start, c.end), expected)
            << c.lineBytes << " shift " << c.shift << " from " << c.start;
    }
}

TEST_F(SelectionPolygonTest, ASelectionBeyondTheViewRunsOffBothEdges)
{
    m_geometry.topLine = 3;
    m_geometry.horizontalPos = 5;
    auto polygons = Polygons(1 * 16 + 4, 15 * 16 + 4);
    ASSERT_EQ(polygons.size(), 1u);
    int below = m_geometry.LineToY(3 + 10 + 1) + H;
    std::vector<wxPoint> expected = {
        {L(), -1}, {L() + W() - 1, -1}, {L() + W() - 1, below}, {L(), below}};
    EXPECT_EQ(polygons[0], expected);

    EXPECT_TRUE(Polygons(0, 2 * 16).empty()); // wholly above the view
}

} // namespace
