// The hex view's geometry as a plain model: document offsets to lines and columns with the
// line-start shift, and lines and cells to window pixels over the laid-out panes. It holds
// only numbers, so it can be checked without a window.
#pragma once

#include <cstdint>

#include <wx/gdicmn.h>

#include "models/displaypane.h"
#include "models/panecells.h"

// Lines of L bytes over a document of N bytes. With a line-start shift s (0 <= s < L) line 0
// holds only the first s bytes, right-aligned behind L - s empty cells, and every line
// boundary moves by s.
class LineGeometry {
public:
    // No document: every conversion gives line 0, column 0 and offset 0.
    LineGeometry() = default;
    // `lineBytes` comes bounded from the settings; the shift is kept below it.
    LineGeometry(uint64_t docSize, int lineBytes, int lineStartShift);

    uint64_t GetDocSize() const { return m_nSize; }
    int GetLineBytes() const { return m_nLineBytes; }
    int GetLineStartShift() const { return m_nShift; }

    // Lines up to the one that holds offset N, where the cursor may stand behind the last
    // byte: a document whose size is a multiple of L ends in an empty line.
    uint64_t GetLineCount() const;
    // The first offset of a line, the bytes on it and the empty cells before them; false for a
    // line at or past the line count.
    bool GetLineSpan(uint64_t line, uint64_t& start, int& count, int& gap) const;
    // The offset at a column of a line, the column clamped to the line's bytes (the column
    // just behind its last byte allowed); N for a line past the last.
    uint64_t LineColToOffset(uint64_t line, int column) const;
    // The line and the column of an offset, clamped to N.
    uint64_t OffsetToLine(uint64_t offset, int* column = nullptr) const;
    // Which bytes the cells of `bytesPerCell` bytes cover over these lines.
    PaneCells GetPaneCells(int bytesPerCell) const;
    // The same in the cells of `bytesPerCell` bytes as a pane draws them (GetPaneCells): the
    // first offset of the cell at a place of a line, kept to the line's bytes; the line and
    // the place of the cell that holds an offset.
    uint64_t LineCellToOffset(uint64_t line, int cell, int bytesPerCell) const;
    uint64_t OffsetToLineCell(uint64_t offset, int bytesPerCell, int* cell = nullptr) const;

private:
    uint64_t m_nSize = 0;
    int m_nLineBytes = 1;
    int m_nShift = 0;
    bool m_bDocument = false;
};

// The shift kept below the line length whenever the line length changes.
int ClampLineStartShift(int shift, int lineBytes);

// Lines and cells to window pixels and back. The view fills one from its own state.
struct ViewGeometry {
    enum CellRectFlags {
        RulerRow = 1,     // the ruler's row instead of a line
        NoScrolling = 2,  // line coordinates: the horizontal position is not subtracted
        GapAfter = DisplayPane::GapAfter,
        GapBefore = DisplayPane::GapBefore,
    };
    enum HitResult {
        HitOutside = -2,
        HitRuler = -1,
        HitAddress = 0,
    };

    LineGeometry lines;
    const DisplayPane* panes = nullptr; // kPaneCount of them
    int activePane = 1;
    uint64_t topLine = 0;
    int visibleLines = 1;
    int lineHeight = 1;
    int charHeight = 1;
    int extraLineSpace = 0;
    int rulerHeight = 0;
    bool showRuler = false;
    int subLineOffset = 0;
    int horizontalPos = 0;
    int visibleWidth = 0;
    int stickyWidth = 0;
    bool stickyAddr = false;
    wxSize client;

    // The ruler height when the ruler is shown, else 0.
    int ShownRulerHeight() const { return showRuler ? rulerHeight : 0; }
    // Window x of a pane: the sticky address pane stays at 0, the others scroll.
    int GetPaneScreenX(int pane) const;
    // Window y of a line's top; -1 for a line before top line - 1 or after the line below
    // the last visible one.
    int LineToY(uint64_t line) const;
    // The line at window y, rounding down (above the first line too) and clamped to 0 and
    // the largest line number.
    uint64_t YToLine(int y) const;
    wxRect GetCellRect(uint64_t line, int firstCell, int cellCount, int pane, int flags) const;
    // The rectangle of `byteCount` bytes from `offset` in a pane; false when the offset's line
    // is out of view or the rectangle lies wholly right of the visible width or under the
    // sticky address strip.
    bool GetRangeRect(uint64_t offset, uint64_t byteCount, int pane, wxRect& rect) const;
    // The pane at a window point with the offset, line, digit and half-cell there; -2 outside
    // the client area or any pane, -1 on the ruler, 0 on the sticky address strip (then only
    // the line is set).
    int HitTest(const wxPoint& point, uint64_t& offset, uint64_t& line, int& digit,
                int& half) const;
    // The line (clamped to the last), cell, digit and half-cell of the active pane at a point,
    // for dragging.
    void HitTestActivePane(const wxPoint& point, uint64_t& line, int& cell, int& digit,
                           int& half) const;
    // The last byte of the last fully visible line, or N when the end is in view.
    uint64_t GetViewEnd() const;
};
