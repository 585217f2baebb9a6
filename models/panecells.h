// Where the cells of a pane with cells of several bytes lie, as the hex view draws them. Lines
// are `lineBytes` long with every boundary moved by `lineStartShift` (line 0 then holds only the
// first `lineStartShift` bytes). Each line's cells begin at the line's first byte; bytes at the
// end of a line that fill no whole cell belong to no cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    // The end of the cell that holds `offset`; for a byte in no cell the line's end.
    uint64_t CellEnd(uint64_t offset) const;
    // The first offset of the cell after the one that holds `offset`: the next on its line,
    // or the first of the next line when no whole cell follows on this one.
    uint64_t NextCell(uint64_t offset) const;
    // The first offset of the cell before the one that holds `offset`: when none precedes it
    // on its line, the last whole cell of the line above, or that line's start when it holds
    // none; 0 at the first cell.
    uint64_t PreviousCell(uint64_t offset) const;
    // Where the cell that holds `offset` is drawn, counted in cells from its line's left edge.
    // Line 0 of a shifted layout draws its first cell behind the room its missing bytes
    // leave, in whole cells; every other line from place 0.
    int CellPlace(uint64_t offset) const;
    // The first offset of the cell drawn at `place` on the line that starts at `lineStart`; a
    // place before the line's first cell gives that cell. The caller keeps it to the line.
    uint64_t OffsetAtPlace(uint64_t lineStart, int place) const;
    // [start, end) widened to the cells it touches, the end no further than `limit`. An empty
    // range moves to the start of its cell, except at `limit`: behind the last byte it stays.
    void Widen(uint64_t& start, uint64_t& end, uint64_t limit) const;
    // `count` bytes laid into the cells from `start` on, as the pane draws them: each byte
    // goes to the next offset that lies in a cell, and an offset in no cell on the way takes
    // the byte `between(offset)` gives. The run from `start` to the last byte laid.
    template <class Between>
    std::vector<uint8_t> LayIntoCells(uint64_t start, const uint8_t* bytes, size_t count,
                                      Between&& between) const
    {
        std::vector<uint8_t> run;
        // Lines shorter than a cell hold no cells at all: nothing to lay the bytes into.
        if (m_nLine != 0 && m_nLine < m_nCell) {
            run.assign(bytes, bytes + count);
            return run;
        }
        run.reserve(m_nLine ? count + count / m_nLine + 1 : count);
        uint64_t at = start;
        size_t laid = 0;
        while (laid < count) {
            const uint64_t lineEnd = LineEnd(at);
            const uint64_t cellsEnd = lineEnd - (lineEnd - LineStart(at)) % m_nCell;
            if (at < cellsEnd) {
                const size_t take = size_t(std::min<uint64_t>(count - laid, cellsEnd - at));
                run.insert(run.end(), bytes + laid, bytes + laid + take);
                laid += take;
                at += take;
            } else {
                for (; at < lineEnd; ++at)
                    run.push_back(between(at));
            }
        }
        return run;
    }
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
    // The place of the first cell of the line that starts at `lineStart`.
    uint64_t FirstPlace(uint64_t lineStart) const;

    uint64_t m_nLine;
    uint64_t m_nShift;
    uint64_t m_nCell;
};
