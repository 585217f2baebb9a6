/*
 * Keeps the hex view's anchor, cursor, active pane and digit, and works out each cursor move from
 * the host's line geometry. The moves run through MoveCursor into Select or ExtendSelection, which
 * call SetSelection and then ask the host to scroll. SetSelection clamps and normalises the
 * values, redraws the lines of the old and the new selection, and reports CF_SELECTION. StepCell
 * only works out an offset and a digit and changes nothing itself.
 */
#include "hexview/selectionmodel.h"

#include <algorithm>

#include "hexview/changeflags.h"
#include "util/numformat.h"
#include "util/scrollmath.h"

using ScrollMath::kScrollToCursor;

void SelectionModel::Reset()
{
    m_nAnchor = 0;
    m_nCursor = 0;
    // Pane 1, because IsSelectablePane refuses pane 0.
    m_nActivePane = 1;
    m_nDigit = 0;
}

Selection SelectionModel::GetSelection() const
{
    return Selection(m_nAnchor, m_nCursor, m_nActivePane, m_nDigit);
}

void SelectionModel::GetSelectionRange(uint64_t& start, uint64_t& end) const
{
    start = std::min(m_nAnchor, m_nCursor);
    end = std::max(m_nAnchor, m_nCursor);
}

Selection SelectionModel::GetSelectionOrAll() const
{
    if (m_nAnchor != m_nCursor)
        return GetSelection();
    // With no range, the whole document [0, size) is returned, keeping the active pane and digit.
    return Selection(0, m_host.GetLineGeometry().GetDocSize(), m_nActivePane, m_nDigit);
}

int SelectionModel::GetDigitsPerCell(int pane) const
{
    // A negative index means the active pane.
    return m_host.GetPane(pane < 0 ? m_nActivePane : pane).m_charsPerCell;
}

bool SelectionModel::IsSelectablePane(int pane) const
{
    // Index 0 and out-of-range indices are turned away before the host is asked.
    if (pane <= 0 || pane >= kPaneCount)
        return false;
    const DisplayPane& p = m_host.GetPane(pane);
    return p.IsLaidOut() && !p.IsAddress();
}

void SelectionModel::SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit)
{
    LineGeometry lines = m_host.GetLineGeometry();
    // A selection taken over from a longer document (another view's, a saved state) ends here.
    anchor = std::min(anchor, lines.GetDocSize());
    cursor = std::min(cursor, lines.GetDocSize());
    int newPane = IsSelectablePane(pane) ? pane : m_nActivePane;
    // The digit only counts for a bare cursor. For example, a pane with 2 characters per cell
    // clamps digit 5 to 1, and a pane with 0 clamps every digit to 0.
    int newDigit = (anchor != cursor || digit < 0) ? 0 : digit;
    newDigit = std::min(newDigit, std::max(0, GetDigitsPerCell(newPane) - 1));
    // Returning early spares the redraw and the change report when a call repeats the current
    // state.
    if (anchor == m_nAnchor && cursor == m_nCursor && newPane == m_nActivePane &&
        newDigit == m_nDigit)
        return;

    // Any highlight is cleared before the selection changes.
    m_host.SetHighlight(0, 0, nullptr);
    // The old selection's lines are refreshed before the members change and the new ones after, so
    // both the outline that goes and the one that comes are redrawn.
    m_host.RefreshLines(lines.OffsetToLine(m_nAnchor), lines.OffsetToLine(m_nCursor), false);
    m_nAnchor = anchor;
    m_nCursor = cursor;
    m_nActivePane = newPane;
    m_nDigit = newDigit;
    m_host.RefreshLines(lines.OffsetToLine(m_nAnchor), lines.OffsetToLine(m_nCursor), true);
    m_host.NotifyChange(CF_SELECTION);
}

void SelectionModel::Select(uint64_t anchor, uint64_t cursor, int pane, int digit, int scrollFlags)
{
    SetSelection(anchor, cursor, pane, digit);
    // Scrolls to the clamped anchor and cursor, but with the pane as passed, which may be 0.
    m_host.ScrollToRange(m_nAnchor, m_nCursor, scrollFlags, pane);
}

void SelectionModel::ExtendSelection(uint64_t cursor, int pane)
{
    SetSelection(m_nAnchor, cursor, pane, 0);
    // Only the cursor is scrolled into view, so a long extended range follows the moving end.
    m_host.ScrollToRange(m_nCursor, m_nCursor, kScrollToCursor, -1);
}

bool SelectionModel::MoveCursor(uint64_t offset, bool extend, int pane, int digit, int scrollFlags)
{
    // An offset equal to the size passes: the cursor may stand after the last byte.
    if (offset > m_host.GetLineGeometry().GetDocSize())
        return false;
    if (pane == 0)
        pane = m_nActivePane;
    if (extend)
        ExtendSelection(offset, pane);
    else
        Select(offset, offset, pane, digit, scrollFlags);
    return true;
}

void SelectionModel::MoveCursorBy(int64_t lines, int64_t bytes, bool extend)
{
    LineGeometry geometry = m_host.GetLineGeometry();
    uint64_t size = geometry.GetDocSize();
    int column = 0;
    uint64_t line = geometry.OffsetToLine(m_nCursor, &column);
    uint64_t lineCount = geometry.GetLineCount();
    if (lines >= 0)
        line = AddClamped(line, uint64_t(lines), lineCount);
    else
        line = SubtractClamped(line, uint64_t(0) - uint64_t(lines));
    uint64_t offset = geometry.LineColToOffset(line, column);
    if (bytes >= 0)
        offset = AddClamped(offset, uint64_t(bytes), size);
    else
        offset = SubtractClamped(offset, uint64_t(0) - uint64_t(bytes));
    MoveCursor(offset, extend, m_nActivePane, 0, kScrollToCursor);
}

uint64_t SelectionModel::AddressToOffset(uint64_t address) const
{
    uint64_t start = m_host.GetDocStart();
    uint64_t size = m_host.GetLineGeometry().GetDocSize();
    // Addresses before the document's start give 0, and those past its end give the size. For
    // example, start 0x1000 and address 0x1010 give offset 0x10.
    return address < start ? 0 : std::min(address - start, size);
}

bool SelectionModel::GoTo(uint64_t value, bool extend, int origin)
{
    uint64_t size = m_host.GetLineGeometry().GetDocSize();
    uint64_t offset = 0;
    switch (origin) {
    case FromAddress:
        offset = AddressToOffset(value);
        break;
    case FromStart:
        offset = std::min(value, size);
        break;
    case ForwardFromCursor:
        // Wraps on purpose: moving by the two's complement of n goes n bytes back.
        offset = std::min(m_nCursor + value, size);
        break;
    case BackFromCursor:
        offset = SubtractClamped(m_nCursor, value);
        break;
    case BackFromEnd:
        offset = SubtractClamped(size, value);
        break;
    default:
        return false;
    }
    MoveCursor(offset, extend, m_nActivePane, 0, kScrollToCursor);
    return true;
}

uint64_t SelectionModel::StepCell(int direction, uint64_t offset, int* digitCounter) const
{
    LineGeometry lines = m_host.GetLineGeometry();
    const DisplayPane& pane = m_host.GetPane(m_nActivePane);
    // At least one byte per cell, so a pane that reports 0 still steps.
    const PaneCells cells = lines.GetPaneCells(std::max(1, pane.m_bytesPerCell));
    const int lastDigit = std::max(0, pane.m_charsPerCell - 1);
    const uint64_t size = lines.GetDocSize();
    // A stale offset past the end is stepped from the end.
    offset = std::min(offset, size);
    if (direction > 0 && offset < size) {
        // The counter runs from 0 to lastDigit within a cell, and only after the last digit does
        // the cursor go to the next cell with the counter back at 0. Without a counter, each call
        // moves a whole cell. With 2 digits a cell, counter 0 becomes 1 in the same cell, and
        // counter 1 goes to the next cell.
        if (!digitCounter || *digitCounter >= lastDigit) {
            if (digitCounter)
                *digitCounter = 0;
            return std::min(cells.NextCell(offset), size);
        }
        ++*digitCounter;
    } else if (direction < 0) {
        if (!digitCounter || *digitCounter == 0) {
            // Stepping back from offset 0 stays at 0 and leaves the counter untouched.
            if (offset == 0)
                return 0;
            if (digitCounter)
                *digitCounter = lastDigit;
            return cells.PreviousCell(offset);
        }
        --*digitCounter;
    }
    // Within its cell the cursor goes to the cell's start.
    return cells.CellStart(offset);
}
