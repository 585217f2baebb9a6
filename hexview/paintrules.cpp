/*
 * Decides, without a device context, how a hex view cell is coloured and how a selection's outline
 * is shaped in one pane. ChooseCellColours picks text and background from the settings by a fixed
 * priority, and Inverted turns such a choice into its bitwise complement for filling. CellsSpan
 * maps a byte range of one line to the x and width of the cells drawn over it. SelectionPolygons
 * builds on that through the local PaneSpans helper, which subtracts the horizontal scroll. An
 * outline is built in two halves: a top edge chosen by how the selection starts, then a bottom
 * edge chosen by how it ends.
 */
#include "hexview/paintrules.h"

#include <algorithm>

#include "hexview/linegeometry.h"
#include "settings/palette.h"
#include "settings/viewsettings.h"

uint32_t GetValueColor(const oxPalette& palette, uint8_t value)
{
    return palette.GetColour(value);
}

CellColours ChooseCellColours(const ViewSettings& settings, const CellFacts& facts)
{
    // Starts from the pane's background and not opaque, so branches that leave the background
    // alone draw straight onto the pane.
    CellColours colours;
    colours.back = facts.paneBack;
    if (facts.selected) {
        // The selection's fill is already under the cell: only the text colour changes.
        colours.text = GetValueColor(settings.palSelection, facts.value);
    } else if (settings.bHighlightModified && facts.modified) {
        colours.text = GetValueColor(settings.palModified, facts.value);
        // Modified bytes get their own background, so the fill has to be drawn.
        colours.back = settings.clrModBack;
        colours.opaque = true;
    } else if (settings.bEvenOddColors) {
        // The parity of the cell's offset picks the colours: offset 0x11 takes the ...1 colours
        // and 0x10 the ...0 ones; the value byte plays no part in this branch.
        bool odd = facts.offset & 1;
        colours.text = odd ? settings.clrEOText1 : settings.clrEOText0;
        colours.back = odd ? settings.clrEOBack1 : settings.clrEOBack0;
        colours.opaque = true;
    } else {
        colours.text = GetValueColor(settings.palText, facts.value);
    }
    return colours;
}

uint32_t InvertColour(uint32_t bgr)
{
    // Flips the three colour bytes and clears the top byte, so 0x00FF8000 becomes 0x00007FFF.
    return ~bgr & 0x00FFFFFF;
}

CellColours Inverted(const CellColours& colours)
{
    CellColours inverted;
    inverted.text = InvertColour(colours.text);
    inverted.back = InvertColour(colours.back);
    // Opaque whatever the input, because the inverted background has to be filled for the
    // inversion to show.
    inverted.opaque = true;
    return inverted;
}

int CellsSpan(const DisplayPane& pane, const PaneCells& cells, uint64_t from, uint64_t to,
              int& width)
{
    const int cellsPerLine = pane.m_cellsPerLine;
    // Both ends are clamped to cellsPerLine, so a range running past the last cell stops at the
    // pane's edge.
    const int firstCell = std::min(cells.CellPlace(from), cellsPerLine);
    // The end uses the cell of the last byte, to - 1, plus one, so the span includes the whole
    // cell that holds that byte.
    const int endCell = std::min(cells.CellPlace(to - 1) + 1, cellsPerLine);
    // max keeps the count at 0 when the start's cell was clamped past the end's.
    return pane.GetCellSpan(firstCell, std::max(0, endCell - firstCell), width);
}

namespace {

using Polygon = std::vector<wxPoint>;

// The cells of one pane as a selection outline sees them, in window x.
class PaneSpans {
public:
    PaneSpans(const ViewGeometry& geometry, int pane)
        : m_pane(geometry.panes[pane]), m_scroll(geometry.horizontalPos),
          m_cells(geometry.lines.GetPaneCells(m_pane.m_bytesPerCell))
    {
    }

    // The content's left edge shifted by the horizontal scroll, so it is in the same window x as
    // the spans.
    int Left() const { return m_pane.m_contentLeft - m_scroll; }
    int Width() const { return m_pane.m_contentWidth; }
    const PaneCells& Cells() const { return m_cells; }

    // The span of the cells drawn over the bytes [from, to) of one line.
    void Span(uint64_t from, uint64_t to, int& x, int& width) const
    {
        // CellsSpan gives x before scrolling; subtracting the scroll puts it in window x, like
        // Left().
        x = CellsSpan(m_pane, m_cells, from, to, width) - m_scroll;
    }

private:
    const DisplayPane& m_pane;
    int m_scroll;
    PaneCells m_cells;
};

// A rectangle with each corner cut by two pixels, as eight points going clockwise from the top of
// the left edge. w and h count the pixels drawn, so the right and bottom edges lie at x + w - 1
// and y + h - 1.
Polygon Octagon(int x, int y, int w, int h)
{
    return {{x, y + 2},         {x + 2, y},         {x + w - 3, y},     {x + w - 1, y + 2},
            {x + w - 1, y + h - 3}, {x + w - 3, y + h - 1}, {x + 2, y + h - 1}, {x, y + h - 3}};
}

} // namespace

std::vector<Polygon> SelectionPolygons(const ViewGeometry& geometry, int pane, uint64_t anchor,
                                       uint64_t cursor)
{
    std::vector<Polygon> polygons;
    // Anchor and cursor may come in either order; when they are equal, nothing is selected and no
    // polygon is returned.
    uint64_t start = std::min(anchor, cursor);
    uint64_t end = std::max(anchor, cursor);
    if (start == end)
        return polygons;

    const LineGeometry& lines = geometry.lines;
    int lineBytes = lines.GetLineBytes();
    int startColumn = 0;
    int endColumn = 0;
    uint64_t startLine = lines.OffsetToLine(start, &startColumn);
    uint64_t endLine = lines.OffsetToLine(end, &endColumn);
    // Ending at a line's start is ending at the end of the line above.
    if (endColumn == 0 && endLine > startLine) {
        --endLine;
        endColumn = lineBytes;
    }
    uint64_t top = geometry.topLine;
    // One line past the visible count still counts as shown, for a partly visible line at the
    // bottom.
    uint64_t lastShown = top + uint64_t(geometry.visibleLines) + 1;
    if (endLine < top || startLine > lastShown)
        return polygons;

    PaneSpans spans(geometry, pane);
    int L = spans.Left();
    int W = spans.Width();
    int H = geometry.lineHeight;
    int yS = geometry.LineToY(startLine);
    int yE = geometry.LineToY(endLine);
    // Where the cells of start's line end, and where the line holding the last selected byte (end
    // - 1) begins.
    const uint64_t startLineEnd = spans.Cells().LineEnd(start);
    const uint64_t endLineStart = spans.Cells().LineStart(end - 1);
    int x = 0;
    int w = 0;

    Polygon outline;
    if (startLine < top) {
        // Begins above the view: the top is a straight edge just above the window, at y -1, across
        // the pane's content width, so no rounded start is drawn.
        outline = {{L, -1}, {L + W - 1, -1}};
    } else if (startColumn == 0 && endLine > startLine) {
        // Starts at a line's start and runs on: the top is the first line's span with rounded
        // corners, and the left side comes later from the bottom half.
        spans.Span(start, startLineEnd, x, w);
        outline = {{x, yS + 2}, {x + 2, yS}, {x + w - 3, yS}, {x + w - 1, yS + 2}};
    } else if (endLine == startLine || end - start <= uint64_t(lineBytes)) {
        // Within one line, or at most a line's bytes spread over two lines: each line gets its own
        // octagon, and the function returns early.
        spans.Span(start, endLine == startLine ? end : startLineEnd, x, w);
        polygons.push_back(Octagon(x, yS, w, H));
        // The second octagon is left out when its line is below the last shown line.
        if (endLine != startLine && endLine <= lastShown) {
            spans.Span(endLineStart, end, x, w);
            polygons.push_back(Octagon(x, yE, w, H));
        }
        return polygons;
    } else {
        // Starts inside a line and holds more than a line's bytes: the top climbs from the pane's
        // left at the second line's top, up the start cell's left edge and along the first line's
        // span.
        spans.Span(start, startLineEnd, x, w);
        outline = {{L, yS + H + 2}, {L + 2, yS + H}, {x - 2, yS + H}, {x, yS + H - 2},
                   {x, yS + 2},     {x + 2, yS},     {x + w - 3, yS}, {x + w - 1, yS + 2}};
    }

    // Ends below the view: the bottom is a straight edge under the last shown line across the
    // pane, going from right to left so that the points keep going round.
    if (endLine > top + uint64_t(geometry.visibleLines)) {
        int y = geometry.LineToY(lastShown) + H;
        outline.insert(outline.end(), {{L + W - 1, y}, {L, y}});
    } else if (endColumn == lineBytes) {
        outline.insert(outline.end(), {{L + W - 1, yE + H - 3},
                                       {L + W - 3, yE + H - 1},
                                       {L + 2, yE + H - 1},
                                       {L, yE + H - 3}});
    } else {
        // Ends inside a line: the right side drops to the top of the end line, steps in to the
        // right end of that line's span, goes down it and returns left along the bottom.
        spans.Span(endLineStart, end, x, w);
        outline.insert(outline.end(), {{L + W - 1, yE - 2},
                                       {L + W - 3, yE},
                                       {x + w + 2, yE},
                                       {x + w, yE + 2},
                                       {x + w, yE + H - 3},
                                       {x + w - 2, yE + H - 1},
                                       {L + 2, yE + H - 1},
                                       {L, yE + H - 3}});
    }
    polygons.push_back(std::move(outline));
    return polygons;
}
