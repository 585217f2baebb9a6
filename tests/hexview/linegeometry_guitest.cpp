// The pure line and pixel geometry: no window is opened.
#include <gtest/gtest.h>

#include "hexview/layout.h"
#include "hexview/linegeometry.h"
#include "settings/viewsettings.h"
#include "support/geometry_fixtures.h"

namespace {

// Checks one document shape whole: every offset maps to a line and a column and back, the
// line spans tile the document, and nothing lies past the line count.
void CheckLines(uint64_t size, int lineBytes, int shift)
{
    SCOPED_TRACE(testing::Message() << "N " << size << " L " << lineBytes << " s " << shift);
    LineGeometry lines(size, lineBytes, shift);
    uint64_t lineCount = lines.GetLineCount();

    uint64_t expectedStart = 0;
    for (uint64_t line = 0; line < lineCount; ++line) {
        uint64_t start = 0;
        int count = 0;
        int gap = 0;
        ASSERT_TRUE(lines.GetLineSpan(line, start, count, gap)) << line;
        EXPECT_EQ(start, expectedStart) << line;
        EXPECT_LE(gap + count, lineBytes) << line;
        EXPECT_EQ(gap, line == 0 && shift > 0 ? lineBytes - shift : 0) << line;
        // Only the last line may be short (line 0 with a shift is short by its gap).
        if (line + 1 < lineCount) {
            EXPECT_EQ(gap + count, lineBytes) << line;
        }
        expectedStart = start + uint64_t(count);
    }
    EXPECT_EQ(expectedStart, size);
    uint64_t start = 0;
    int count = 0;
    int gap = 0;
    EXPECT_FALSE(lines.GetLineSpan(lineCount, start, count, gap));
    EXPECT_EQ(lines.LineColToOffset(lineCount, 0), size);

    for (uint64_t offset = 0; offset <= size; ++offset) {
        int column = -1;
        uint64_t line = lines.OffsetToLine(offset, &column);
        ASSERT_LT(line, lineCount) << offset;
        ASSERT_GE(column, 0) << offset;
        ASSERT_LT(column, lineBytes) << offset;
        EXPECT_EQ(lines.LineColToOffset(line, column), offset) << offset;
        lines.GetLineSpan(line, start, count, gap);
        EXPECT_EQ(uint64_t(column - gap), offset - start) << offset;
        // A byte lies within its line; the end may stand just behind the last line's bytes.
        if (offset < size) {
            EXPECT_LT(offset, start + uint64_t(count)) << offset;
        }
        // Two-byte cells: the cell that holds the offset, at its place, starts its cell.
        int cell = -1;
        EXPECT_EQ(lines.OffsetToLineCell(offset, 2, &cell), line);
        EXPECT_EQ(lines.LineCellToOffset(line, cell, 2),
                  PaneCells(lineBytes, shift, 2).CellStart(offset))
            << offset;
    }
    EXPECT_EQ(lines.OffsetToLine(size + 5), lines.OffsetToLine(size));
}

TEST(LineGeometryTest, EveryOffsetMapsToALineAndBack)
{
    for (int lineBytes : {1, 2, 3, 4, 7, 16})
        for (int shift = 0; shift < lineBytes; ++shift)
            for (uint64_t size = 0; size <= uint64_t(3 * lineBytes + 2); ++size)
                CheckLines(size, lineBytes, shift);
}

// With 16 bytes a line, shift 1 and 18 bytes, byte 17 and the end stand on a third line.
TEST(LineGeometryTest, TheLineCountHoldsTheLastByteUnderAShift)
{
    LineGeometry lines(18, 16, 1);
    EXPECT_EQ(lines.GetLineCount(), 3u);
    int column = -1;
    EXPECT_EQ(lines.OffsetToLine(17, &column), 2u);
    EXPECT_EQ(column, 0);
    uint64_t start = 0;
    int count = 0;
    int gap = 0;
    ASSERT_TRUE(lines.GetLineSpan(1, start, count, gap));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(count, 16);

    EXPECT_EQ(lines.OffsetToLine(0, &column), 0u);
    EXPECT_EQ(column, 15);
    EXPECT_EQ(lines.OffsetToLine(1, &column), 1u);
    EXPECT_EQ(column, 0);
}

TEST(LineGeometryTest, EmptyAndWholeLineDocuments)
{
    EXPECT_EQ(LineGeometry(0, 16, 0).GetLineCount(), 1u);
    LineGeometry twoLines(32, 16, 0);
    EXPECT_EQ(twoLines.GetLineCount(), 3u);
    int column = -1;
    EXPECT_EQ(twoLines.OffsetToLine(32, &column), 2u);
    EXPECT_EQ(column, 0);

    LineGeometry none;
    EXPECT_EQ(none.GetLineCount(), 1u);
    EXPECT_EQ(none.OffsetToLine(100, &column), 0u);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(none.LineColToOffset(3, 5), 0u);
}

TEST(LineGeometryTest, TheShiftIsKeptBelowTheLineLength)
{
    EXPECT_EQ(ClampLineStartShift(15, 8), 7);
    EXPECT_EQ(ClampLineStartShift(3, 8), 3);
    EXPECT_EQ(ClampLineStartShift(-2, 8), 0);
    EXPECT_EQ(ClampLineStartShift(5, 1), 0);
    // A shift left over from a longer line.
    LineGeometry lines(100, 8, 15);
    EXPECT_EQ(lines.GetLineStartShift(), 7);
    EXPECT_EQ(lines.GetLineCount(), LineGeometry(100, 8, 7).GetLineCount());
}

// A view over small made-up font figures, laid out as the view lays out its panes.
class ViewGeometryTest : public testing::Test {
protected:
    void Build(uint64_t size, int lineBytes, int shift)
    {
        settings.iLineBytes = lineBytes;
        settings.bShowRuler = true;
        FontGeometry font = SmallTestFont();
        PaneGeometry pg = LayoutPanes(panes, settings, font, 8);
        view.lines = LineGeometry(size, lineBytes, shift);
        view.panes = panes.data();
        view.topLine = 0;
        view.visibleLines = int(view.lines.GetLineCount()) + 1;
        view.lineHeight = pg.lineHeight;
        view.charHeight = font.charHeight;
        view.rulerHeight = pg.rulerHeight;
        view.showRuler = true;
        view.stickyWidth = pg.stickyWidth;
        view.stickyAddr = true;
        view.client = wxSize(pg.lineWidth + 50, pg.rulerHeight + pg.lineHeight * (view.visibleLines + 1));
        view.visibleWidth = std::min(view.client.x, pg.lineWidth);
    }

    ViewSettings settings;
    PaneArray panes;
    ViewGeometry view;
};

// Every byte's cell, hit in its middle, gives back that byte (or, in the two-byte cells of the
// UTF-16 pane, the cell's first byte), in every pane; also on a shifted first line whose room
// before its bytes is odd.
TEST_F(ViewGeometryTest, EveryCellHitMapsToItsOffset)
{
    for (int lineBytes : {1, 3, 4, 8, 15, 16})
        for (int shift = 0; shift < lineBytes; ++shift)
            for (uint64_t size : {uint64_t(0), uint64_t(1), uint64_t(2 * lineBytes + 1)}) {
                Build(size, lineBytes, shift);
                SCOPED_TRACE(testing::Message() << "N " << size << " L " << lineBytes << " s " << shift);
                for (uint64_t offset = 0; offset <= size; ++offset)
                    for (int pane = 1; pane < kLaidOutPanes; ++pane) {
                        uint64_t line = view.lines.OffsetToLine(offset);
                        const PaneCells cells =
                            view.lines.GetPaneCells(panes[size_t(pane)].m_bytesPerCell);
                        if (!cells.IsInCell(offset))
                            continue; // the odd last byte of a line has no UTF-16 cell
                        wxRect rect;
                        ASSERT_TRUE(view.GetRangeRect(offset, 1, pane, rect)) << offset;
                        uint64_t hitOffset = 0;
                        uint64_t hitLine = 0;
                        int digit = -5;
                        int half = -5;
                        wxPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
                        ASSERT_EQ(view.HitTest(middle, hitOffset, hitLine, digit, half), pane);
                        EXPECT_EQ(hitLine, line) << offset;
                        EXPECT_EQ(hitOffset, cells.CellStart(offset)) << offset << " pane " << pane;
                        EXPECT_GE(digit, 0);
                    }
            }
}

TEST_F(ViewGeometryTest, HitsOutsideTheLines)
{
    Build(100, 16, 0);
    uint64_t offset = 77;
    uint64_t line = 77;
    int digit = 0;
    int half = 0;
    EXPECT_EQ(view.HitTest(wxPoint(-1, 40), offset, line, digit, half), ViewGeometry::HitOutside);
    EXPECT_EQ(view.HitTest(wxPoint(view.client.x, 40), offset, line, digit, half),
              ViewGeometry::HitOutside);
    EXPECT_EQ(view.HitTest(wxPoint(300, 1), offset, line, digit, half), ViewGeometry::HitRuler);
    int y = view.LineToY(3) + 1;
    EXPECT_EQ(view.HitTest(wxPoint(2, y), offset, line, digit, half), ViewGeometry::HitAddress);
    EXPECT_EQ(line, 3u);
    // Right of every pane.
    EXPECT_EQ(view.HitTest(wxPoint(view.client.x - 1, y), offset, line, digit, half),
              ViewGeometry::HitOutside);
}

TEST_F(ViewGeometryTest, LinesToPixelsAndBack)
{
    Build(1000, 16, 0);
    view.topLine = 5;
    view.visibleLines = 10;
    for (uint64_t line = 4; line <= 16; ++line) {
        int y = view.LineToY(line);
        EXPECT_EQ(view.YToLine(y), line) << line;
        EXPECT_EQ(view.YToLine(y + view.lineHeight - 1), line) << line;
    }
    EXPECT_EQ(view.LineToY(4), view.rulerHeight - view.lineHeight);
    EXPECT_EQ(view.LineToY(3), -1);
    EXPECT_EQ(view.LineToY(17), -1);
    EXPECT_EQ(view.YToLine(view.rulerHeight - 1), 4u);

    // At the top the line before line 0 stays line 0, never a wrapped-around huge number.
    view.topLine = 0;
    EXPECT_EQ(view.YToLine(-5 * view.lineHeight), 0u);
    EXPECT_EQ(view.LineToY(0), view.rulerHeight);
    EXPECT_EQ(view.LineToY(~uint64_t(0)), -1);
    view.topLine = ~uint64_t(0) - 1;
    EXPECT_EQ(view.YToLine(1 << 20), ~uint64_t(0));
}

TEST_F(ViewGeometryTest, CellRectangles)
{
    Build(1000, 16, 0);
    view.extraLineSpace = 4;
    view.horizontalPos = 30;
    const DisplayPane& bytes = panes[1];
    wxRect cell = view.GetCellRect(2, 5, 1, 1, 0);
    EXPECT_EQ(cell.x, bytes.GetCellX(5) - bytes.m_cellMargin - 30);
    EXPECT_EQ(cell.y, view.LineToY(2) + 2);
    EXPECT_EQ(cell.width, bytes.m_cellWidth);
    EXPECT_EQ(cell.height, view.charHeight);

    EXPECT_EQ(view.GetPaneScreenX(0), 0);
    EXPECT_EQ(view.GetPaneScreenX(1), bytes.m_x - 30);
    view.stickyAddr = false;
    EXPECT_EQ(view.GetPaneScreenX(0), -30);
    view.stickyAddr = true;

    wxRect unscrolled = view.GetCellRect(2, 5, 1, 1, ViewGeometry::NoScrolling);
    EXPECT_EQ(unscrolled.x, cell.x + 30);
    wxRect ruler = view.GetCellRect(2, 5, 1, 1, ViewGeometry::RulerRow);
    EXPECT_EQ(ruler.y, 0);
    EXPECT_EQ(ruler.height, view.charHeight + 4);

    // A range's rectangle spans its cells; under the sticky strip it does not show.
    wxRect range;
    ASSERT_TRUE(view.GetRangeRect(32 + 4, 4, 1, range));
    wxRect run = view.GetCellRect(2, 4, 4, 1, 0);
    EXPECT_EQ(range, run);
    view.horizontalPos = bytes.GetCellX(1);
    EXPECT_FALSE(view.GetRangeRect(32, 1, 1, range));
    // A line above the top is not in view.
    view.topLine = 3;
    EXPECT_FALSE(view.GetRangeRect(32, 1, 1, range));
}

TEST_F(ViewGeometryTest, ViewEnd)
{
    Build(0, 16, 0);
    EXPECT_EQ(view.GetViewEnd(), 0u);
    Build(1000, 16, 0);
    view.visibleLines = 4;
    view.topLine = 2;
    EXPECT_EQ(view.GetViewEnd(), 6u * 16 - 1);
    view.topLine = 60; // lines 60..63 show the end (line 62 holds byte 999)
    EXPECT_EQ(view.GetViewEnd(), 1000u);
}

} // namespace
