// Where the cells of a pane with cells of several bytes lie, as the hex view draws them. Lines
// are `lineBytes` long with every boundary moved by `lineStartShift` (line 0 then holds only the
// first `lineStartShift` bytes). Each line's cells begin at the line's first byte; bytes at the
// end of a line that fill no whole cell belong to no cell.
#pragma once

#include <algorithm>
#include <cstdint>

class PaneCells {
public:
    // No line length (0) gives one endless line from offset 0.
    PaneCells(int lineBytes, int lineStartShift, int bytesPerCell);

    int GetBytesPerCell() const { return int(m_nCell); }
    // The first offset of the line that holds `offset`, and the first one after it (the
    // document's end aside).
    uint64_t LineStart(uint64_t offset) const;
    uint64_t LineEnd(uint64_t offset) const;
    // The first offset of the cell that holds `offset`; for a byte in no cell the offset where
    // the incomplete cell at the line's end begins.
    uint64_t CellStart(uint64_t offset) const;
    // Whether the cell that holds `offset` lies whole on its line.
    bool IsInCell(uint64_t offset) const;
    // [start, end) widened to the cells it touches, the end no further than `limit`; an empty
    // range moves to the start of its cell.
    void Widen(uint64_t& start, uint64_t& end, uint64_t limit) const;
    // Calls `visit` with the first offset of every cell that lies whole in [start, end), in
    // order.
    template <class Visit>
    void ForEachCell(uint64_t start, uint64_t end, Visit&& visit) const
    {
        uint64_t cell = CellStart(start);
        while (cell < end) {
            const uint64_t lineEnd = LineEnd(cell);
            const uint64_t stop = std::min(end, lineEnd);
            for (; stop >= m_nCell && cell <= stop - m_nCell; cell += m_nCell)
                if (cell >= start)
                    visit(cell);
            cell = lineEnd;
        }
    }

private:
    uint64_t m_nLine;
    uint64_t m_nShift;
    uint64_t m_nCell;
};
