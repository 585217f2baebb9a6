/*
 * Converts between document offsets, lines, columns and pane cells, and between lines and window
 * pixels. LineGeometry does the byte arithmetic for a line length L and a line-start shift s.
 * ViewGeometry combines one with the scroll position, font heights and laid-out panes to answer
 * pixel questions (line tops, cell rectangles, hit tests) through it. Its panes pointer must cover
 * kPaneCount panes whenever it is used.
 */
#include "hexview/linegeometry.h"

#include <algorithm>

#include <wx/debug.h>

#include "util/numformat.h"

LineGeometry::LineGeometry(uint64_t docSize, int lineBytes, int lineStartShift)
    : m_nSize(docSize), m_bDocument(true)
{
    // The settings records bound the line length; a value that slips through is a
    // programming error, not a reason to divide by zero. A shift left over from a longer line
    // is simply kept below the line length.
    wxASSERT_MSG(lineBytes >= 1, "line length below 1");
    m_nLineBytes = std::max(1, lineBytes);
    m_nShift = ClampLineStartShift(lineStartShift, m_nLineBytes);
}

int ClampLineStartShift(int shift, int lineBytes)
{
    // The upper bound never drops below 0, so a line length of 0 or less still gives shift 0; for
    // L = 16 a shift of 20 becomes 15 and -3 becomes 0.
    return std::clamp(shift, 0, std::max(0, lineBytes - 1));
}

uint64_t LineGeometry::OffsetToLine(uint64_t offset, int* column) const
{
    uint64_t line = 0;
    uint64_t col = 0;
    if (m_bDocument) {
        uint64_t lineBytes = uint64_t(m_nLineBytes);
        offset = std::min(offset, m_nSize);
        line = offset / lineBytes;
        col = offset % lineBytes;
        // Adding L - s to the offset, without letting a huge offset wrap.
        if (m_nShift > 0) {
            col += lineBytes - uint64_t(m_nShift);
            if (col >= lineBytes) {
                col -= lineBytes;
                ++line;
            }
        }
    }
    if (column)
        *column = int(col);
    return line;
}

uint64_t LineGeometry::GetLineCount() const
{
    return OffsetToLine(m_nSize) + 1;
}

bool LineGeometry::GetLineSpan(uint64_t line, uint64_t& start, int& count, int& gap) const
{
    if (line >= GetLineCount())
        return false;
    uint64_t lineBytes = uint64_t(m_nLineBytes);
    gap = 0;
    if (!m_bDocument) {
        start = 0;
        count = 0;
    } else if (m_nShift > 0 && line == 0) {
        start = 0;
        count = int(std::min(uint64_t(m_nShift), m_nSize));
        gap = m_nLineBytes - m_nShift;
    } else {
        start = m_nShift > 0 ? (line - 1) * lineBytes + uint64_t(m_nShift) : line * lineBytes;
        count = int(std::min(lineBytes, m_nSize - start));
    }
    return true;
}

uint64_t LineGeometry::LineColToOffset(uint64_t line, int column) const
{
    uint64_t start = 0;
    int count = 0;
    int gap = 0;
    if (!m_bDocument)
        return 0;
    if (!GetLineSpan(line, start, count, gap))
        return m_nSize;
    return start + uint64_t(std::clamp(column - gap, 0, count));
}

PaneCells LineGeometry::GetPaneCells(int bytesPerCell) const
{
    return PaneCells(m_nLineBytes, m_nShift, bytesPerCell);
}

uint64_t LineGeometry::LineCellToOffset(uint64_t line, int cell, int bytesPerCell) const
{
    wxASSERT_MSG(bytesPerCell >= 1, "a pane without bytes has no cells to convert");
    // The line's first column and the one behind its last byte bound the cell.
    const uint64_t start = LineColToOffset(line, 0);
    return std::min(LineColToOffset(line, m_nLineBytes),
                    GetPaneCells(bytesPerCell).OffsetAtPlace(start, cell));
}

uint64_t LineGeometry::OffsetToLineCell(uint64_t offset, int bytesPerCell, int* cell) const
{
    wxASSERT_MSG(bytesPerCell >= 1, "a pane without bytes has no cells to convert");
    if (cell)
        *cell = m_bDocument ? GetPaneCells(bytesPerCell).CellPlace(std::min(offset, m_nSize)) : 0;
    return OffsetToLine(offset);
}

int ViewGeometry::GetPaneScreenX(int pane) const
{
    if (stickyAddr && panes[pane].IsAddress())
        return 0;
    return panes[pane].m_x - horizontalPos;
}

int ViewGeometry::LineToY(uint64_t line) const
{
    // Lines from one above the top line to two below the last visible one get a position, so
    // partly shown lines at either edge can be drawn.
    if (topLine > 0 && line < topLine - 1)
        return -1;
    if (line > topLine && line - topLine > uint64_t(visibleLines) + 1)
        return -1;
    int64_t rows = line >= topLine ? int64_t(line - topLine) : -int64_t(topLine - line);
    return int(rows * lineHeight + ShownRulerHeight() - subLineOffset);
}

uint64_t ViewGeometry::YToLine(int y) const
{
    wxASSERT_MSG(lineHeight >= 1, "line height below 1");
    int64_t height = std::max(1, lineHeight);
    int64_t value = int64_t(y) - ShownRulerHeight() + subLineOffset;
    if (value >= 0)
        return SaturatingAdd64(topLine, uint64_t(value / height));
    // The ceiling division rounds points above the first line down as well: with a ruler of 18, no
    // sub-line offset and height 20, y = 5 gives -13, one line above the top line.
    return SubtractClamped(topLine, uint64_t((-value + height - 1) / height));
}

wxRect ViewGeometry::GetCellRect(uint64_t line, int firstCell, int cellCount, int pane,
                                 int flags) const
{
    wxRect rect;
    if (flags & RulerRow) {
        rect.y = 0;
        rect.height = charHeight + extraLineSpace;
    } else {
        rect.y = LineToY(line) + extraLineSpace / 2;
        rect.height = charHeight;
    }
    rect.x = panes[pane].GetCellSpan(firstCell, cellCount, rect.width,
                                     flags & (GapAfter | GapBefore));
    if (!(flags & NoScrolling))
        rect.x -= horizontalPos;
    return rect;
}

bool ViewGeometry::GetRangeRect(uint64_t offset, uint64_t byteCount, int pane, wxRect& rect) const
{
    const DisplayPane& p = panes[pane];
    wxASSERT_MSG(p.m_bytesPerCell >= 1, "a pane without bytes has no byte rectangles");
    uint64_t bytesPerCell = uint64_t(std::max(1, p.m_bytesPerCell));
    int firstCell = 0;
    uint64_t line = lines.OffsetToLineCell(offset, int(bytesPerCell), &firstCell);
    if (line < topLine || line - topLine > uint64_t(visibleLines))
        return false;
    // The bytes from the start of the offset's cell; a range past the line ends with the
    // line's last cell.
    offset = std::min(offset, lines.GetDocSize());
    uint64_t cellsPerLine = uint64_t(std::max(0, p.m_cellsPerLine));
    uint64_t span = AddClamped(offset - lines.GetPaneCells(int(bytesPerCell)).CellStart(offset),
                               byteCount, cellsPerLine * bytesPerCell);
    // The bytes from the cell's start, rounded up to whole cells, give the end cell, capped at the
    // pane's cells per line; with 2-byte cells, an offset one byte into its cell and 3 bytes, the
    // span is 4 bytes, so 2 cells.
    uint64_t endCell =
        std::min(uint64_t(firstCell) + (span + bytesPerCell - 1) / bytesPerCell, cellsPerLine);
    int cellCount = int(std::max(endCell, uint64_t(firstCell) + 1) - uint64_t(firstCell));
    if (byteCount == 0)
        cellCount = 0;
    rect = GetCellRect(line, firstCell, cellCount, pane, 0);
    return rect.x < visibleWidth && (!stickyAddr || rect.x + rect.width > stickyWidth + 1);
}

int ViewGeometry::HitTest(const wxPoint& point, uint64_t& offset, uint64_t& line, int& digit,
                          int& half) const
{
    if (point.x < 0 || point.y < 0 || point.x >= client.x || point.y >= client.y)
        return HitOutside;
    if (showRuler && point.y < rulerHeight)
        return HitRuler;
    line = YToLine(point.y);
    if (stickyAddr && point.x < stickyWidth)
        return HitAddress;
    int x = point.x + horizontalPos;
    for (int i = 0; i < kPaneCount; ++i) {
        const DisplayPane& pane = panes[i];
        // The first laid-out pane whose right edge is not left of x wins, so with panes laid out
        // left to right a point between two panes goes to the right one.
        if (!pane.IsLaidOut() || pane.GetRight() < x)
            continue;
        int cell = pane.HitTest(x, digit, half);
        // The address pane's one cell stands for the line's start.
        offset = lines.LineCellToOffset(line, cell, std::max(1, pane.m_bytesPerCell));
        return i;
    }
    return HitOutside;
}

void ViewGeometry::HitTestActivePane(const wxPoint& point, uint64_t& line, int& cell, int& digit,
                                     int& half) const
{
    // There is no check against the client area, so a point above, below or beside the window
    // still yields a line and a cell of the active pane.
    line = std::min(YToLine(point.y), lines.GetLineCount() - 1);
    cell = panes[activePane].HitTest(point.x + horizontalPos, digit, half);
}

uint64_t ViewGeometry::GetViewEnd() const
{
    uint64_t lastLine = SaturatingAdd64(topLine, uint64_t(std::max(1, visibleLines) - 1));
    if (lastLine >= lines.GetLineCount() - 1)
        return lines.GetDocSize();
    uint64_t start = 0;
    int count = 0;
    int gap = 0;
    lines.GetLineSpan(lastLine, start, count, gap);
    return count > 0 ? start + uint64_t(count) - 1 : start;
}
