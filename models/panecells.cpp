/*
 * Does the arithmetic of cells within shifted lines. LineStart and LineEnd find a line's
 * boundaries, CellStart and CellEnd place a cell counted from its line's start, and the stepping,
 * place and widening methods build on those. The constructor clamps its inputs so that a cell is
 * at least one byte and the shift lies inside a line.
 */
#include "models/panecells.h"

#include <limits>

PaneCells::PaneCells(int lineBytes, int lineStartShift, int bytesPerCell)
    : m_nLine(uint64_t(std::max(0, lineBytes))),
      m_nShift(uint64_t(std::clamp(lineStartShift, 0, std::max(0, lineBytes - 1)))),
      m_nCell(uint64_t(std::max(1, bytesPerCell)))
{}

uint64_t PaneCells::LineStart(uint64_t offset) const
{
    if (m_nLine == 0 || offset < m_nShift)
        return 0;
    return offset - (offset - m_nShift) % m_nLine;
}

uint64_t PaneCells::LineEnd(uint64_t offset) const
{
    if (m_nLine == 0)
        return std::numeric_limits<uint64_t>::max();
    if (offset < m_nShift)
        return m_nShift;
    uint64_t start = LineStart(offset);
    // The end stays at the maximum when adding a line length would overflow.
    return start > std::numeric_limits<uint64_t>::max() - m_nLine
               ? std::numeric_limits<uint64_t>::max()
               : start + m_nLine;
}

uint64_t PaneCells::CellStart(uint64_t offset) const
{
    uint64_t start = LineStart(offset);
    return offset - (offset - start) % m_nCell;
}

bool PaneCells::IsInCell(uint64_t offset) const
{
    uint64_t cell = CellStart(offset);
    uint64_t end = LineEnd(offset);
    return end >= m_nCell && cell <= end - m_nCell;
}

uint64_t PaneCells::CellEnd(uint64_t offset) const
{
    const uint64_t cell = CellStart(offset);
    const uint64_t most = std::numeric_limits<uint64_t>::max() - cell;
    return std::min(LineEnd(offset), cell + std::min(m_nCell, most));
}

uint64_t PaneCells::NextCell(uint64_t offset) const
{
    const uint64_t end = CellEnd(offset);
    // When the next offset starts a partial cell, the step goes on to the following line's start.
    return end == LineEnd(offset) || IsInCell(end) ? end : LineEnd(end);
}

uint64_t PaneCells::PreviousCell(uint64_t offset) const
{
    const uint64_t cell = CellStart(offset);
    if (cell == 0)
        return 0;
    const uint64_t before = CellStart(cell - 1);
    if (IsInCell(before))
        return before;
    // `before` begins the cell-less end of the line above: the whole cell before it, or the
    // line's start when the line holds none.
    const uint64_t lineStart = LineStart(before);
    return before > lineStart ? before - m_nCell : lineStart;
}

uint64_t PaneCells::FirstPlace(uint64_t lineStart) const
{
    return m_nShift > 0 && lineStart == 0 ? (m_nLine - m_nShift) / m_nCell : 0;
}

int PaneCells::CellPlace(uint64_t offset) const
{
    const uint64_t lineStart = LineStart(offset);
    const uint64_t place = FirstPlace(lineStart) + (CellStart(offset) - lineStart) / m_nCell;
    return int(std::min<uint64_t>(place, uint64_t(std::numeric_limits<int>::max())));
}

uint64_t PaneCells::OffsetAtPlace(uint64_t lineStart, int place) const
{
    const uint64_t first = FirstPlace(lineStart);
    const uint64_t at = uint64_t(std::max(0, place));
    // A place at or before the line's first cell gives the line's start.
    return at > first ? lineStart + (at - first) * m_nCell : lineStart;
}

void PaneCells::Widen(uint64_t& start, uint64_t& end, uint64_t limit) const
{
    // An empty range moves to its cell's start unless it stands at `limit`.
    if (end <= start) {
        if (start < limit)
            start = CellStart(start);
        end = start;
        return;
    }
    // The end grows to the end of the cell holding the last byte, but never past `limit`.
    end = std::max(end, std::min(limit, CellEnd(end - 1)));
    start = CellStart(start);
}
