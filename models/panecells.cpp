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

void PaneCells::Widen(uint64_t& start, uint64_t& end, uint64_t limit) const
{
    if (end <= start) {
        end = start = CellStart(start);
        return;
    }
    if (IsInCell(end - 1))
        end = std::max(end, std::min(limit, CellStart(end - 1) + m_nCell));
    start = CellStart(start);
}
