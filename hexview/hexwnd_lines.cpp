// The hex view's selection, line geometry, vertical scrolling, redrawing of line bands and
// the size handler.
#include <algorithm>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"

namespace {

constexpr uint64_t kAllOnes = ~uint64_t(0);
// Scroll-bar ranges from here on are scaled into kScrollSteps positions.
constexpr uint64_t kLargeScrollRange = uint64_t(1) << 31;
constexpr uint64_t kScrollSteps = 0x8000;

} // namespace

// ---- Selection ----

Selection HexWnd::GetSelection() const
{
    return Selection(m_nAnchor, m_nCursor, m_nActivePane, m_nDigit);
}

void HexWnd::StoreSelection(Selection& selection) const
{
    selection = GetSelection();
}

void HexWnd::GetSelectionRange(uint64_t& start, uint64_t& end) const
{
    start = std::min(m_nAnchor, m_nCursor);
    end = std::max(m_nAnchor, m_nCursor);
}

int HexWnd::GetDigitsPerCell(int pane) const
{
    if (pane < 0)
        pane = m_nActivePane;
    return pane == 1 ? m_nDigitsPerByte : 1;
}

void HexWnd::SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit)
{
    // Compare what the selection would become, so a request that changes nothing reports
    // nothing.
    int newPane = pane > 0 ? pane : m_nActivePane;
    int newDigit = (anchor != cursor || digit < 0) ? 0 : digit;
    newDigit = std::min(newDigit, std::max(0, GetDigitsPerCell(newPane) - 1));
    if (anchor == m_nAnchor && cursor == m_nCursor && newPane == m_nActivePane &&
        newDigit == m_nDigit)
        return;

    SetHighlight(0, 0, nullptr);
    RefreshLines(OffsetToLine(m_nAnchor), OffsetToLine(m_nCursor), false);
    m_nAnchor = anchor;
    m_nCursor = cursor;
    m_nActivePane = newPane;
    m_nDigit = newDigit;
    RefreshLines(OffsetToLine(m_nAnchor), OffsetToLine(m_nCursor), true);
    NotifyChange(CF_SELECTION);
}

void HexWnd::RestoreSelection(const Selection& selection)
{
    SetSelection(selection.anchor, selection.cursor, selection.pane, selection.digit);
    Update();
}

// ---- Lines ----

uint64_t HexWnd::GetLineCount() const
{
    uint64_t lineBytes = uint64_t(std::max(1, m_settings.iLineBytes));
    return (GetDocSize() + uint64_t(m_nLineStartShift)) / lineBytes + 1;
}

uint64_t HexWnd::OffsetToLine(uint64_t offset, int* column) const
{
    if (!m_pDoc) {
        if (column)
            *column = 0;
        return 0;
    }
    uint64_t lineBytes = uint64_t(std::max(1, m_settings.iLineBytes));
    offset = std::min(offset, m_pDoc->GetSize());
    if (m_nLineStartShift > 0)
        offset += lineBytes - uint64_t(m_nLineStartShift);
    if (column)
        *column = int(offset % lineBytes);
    return offset / lineBytes;
}

int HexWnd::LineToY(uint64_t line) const
{
    if ((m_nTopLine > 0 && line < m_nTopLine - 1) ||
        line > m_nTopLine + uint64_t(m_nVisibleLines) + 1)
        return -1;
    int64_t rows = int64_t(line) - int64_t(m_nTopLine);
    return int(rows * m_nLineHeight) + m_nRulerHeight - m_nSubLineOffset;
}

// ---- Scrolling ----

void HexWnd::SetScrollbar64(int orientation, uint64_t position, int thumb, uint64_t range)
{
    if (orientation == wxVERTICAL)
        m_nScrollRange = range;
    if (range >= kLargeScrollRange)
        SetScrollbar(orientation, int(position / (range / kScrollSteps)), thumb, int(kScrollSteps));
    else
        SetScrollbar(orientation, int(position), thumb, int(range));
}

bool HexWnd::ScrollTo(uint64_t line, int horizontal)
{
    uint64_t visible = uint64_t(m_nVisibleLines);
    line = m_nLineCount > visible ? std::min(line, m_nLineCount - visible) : 0;

    if (horizontal == -1)
        horizontal = m_nHorizontalPos;
    else if (horizontal < 0)
        horizontal = 0;
    int largest = m_nLineWidth - GetClientSize().x;
    if (m_settings.bStickyAddr)
        largest += m_nStickyWidth;
    if (largest <= 0)
        horizontal = 0;
    else
        horizontal = std::min(horizontal, largest);

    if (line == m_nTopLine && horizontal == m_nHorizontalPos)
        return false;
    if (line != m_nTopLine) {
        m_nTopLine = line;
        SetScrollbar64(wxVERTICAL, m_nTopLine, m_nVisibleLines, m_nLineCount);
    }
    if (horizontal != m_nHorizontalPos) {
        m_nHorizontalPos = horizontal;
        SetScrollPos(wxHORIZONTAL, m_nHorizontalPos);
    }
    NotifyChange(CF_SCROLLED);
    m_bHover = false;
    Redraw();
    return true;
}

void HexWnd::ScrollToRange(uint64_t start, uint64_t end, int flags, int)
{
    if (start < end)
        --end;
    uint64_t startLine = OffsetToLine(start);
    uint64_t endLine = OffsetToLine(end);
    uint64_t visible = uint64_t(m_nVisibleLines);
    uint64_t span = endLine >= startLine ? endLine - startLine : startLine - endLine;

    int vertical = flags & 0xF;
    if ((vertical == 1 || vertical == 2) && span < visible) {
        uint64_t middle = startLine / 2 + endLine / 2 + (startLine % 2 + endLine % 2) / 2;
        if (vertical == 2 || middle < m_nTopLine || middle > m_nTopLine + visible) {
            uint64_t half = visible / 2;
            ScrollTo(middle > half ? middle - half : 0, -1);
            return;
        }
    }

    uint64_t top = m_nTopLine;
    if (visible < 2)
        top = endLine;
    else if (endLine < startLine) {
        // Selected backwards: the end line leads.
        if (span >= visible || endLine < m_nTopLine)
            top = endLine;
        else if (startLine >= m_nTopLine + visible)
            top = startLine - visible + 1;
    } else if (span <= visible && endLine < m_nTopLine + visible) {
        if (startLine < m_nTopLine)
            top = startLine;
    } else
        top = endLine >= visible - 1 ? endLine - (visible - 1) : 0;
    ScrollTo(top, -1);
}

void HexWnd::ScrollToCursor()
{
    ScrollToRange(m_nCursor, m_nCursor, 0x11, -1);
}

// ---- Redrawing ----

void HexWnd::RefreshRange(uint64_t start, uint64_t end, bool updateNow)
{
    uint64_t first = OffsetToLine(start);
    uint64_t last = (end == kAllOnes || end == start) ? first : OffsetToLine(end);
    RefreshLines(first, last, updateNow);
}

void HexWnd::RefreshLines(uint64_t line1, uint64_t line2, bool updateNow)
{
    if (line1 > line2)
        std::swap(line1, line2);
    uint64_t bottom = m_nTopLine + uint64_t(m_nVisibleLines);
    if (line1 > bottom || line2 < m_nTopLine)
        return;
    line1 = std::max(line1, m_nTopLine);
    line2 = std::min(line2, bottom);
    wxRect band(0, LineToY(line1), m_nLineWidth, int(line2 - line1 + 1) * m_nLineHeight);
    Refresh(false, &band);
    if (updateNow)
        Update();
}

// ---- Layout ----

void HexWnd::UpdateLayout()
{
    wxSizeEvent event(GetSize(), GetId());
    OnSize(event);
}

void HexWnd::OnSize(wxSizeEvent&)
{
    if (!m_bCreated)
        return;
    wxSize client = GetClientSize();
    m_nRulerHeight = m_settings.bShowRuler ? m_nLineHeight : 0;
    m_nLineCount = GetLineCount();
    m_nLineWidth = client.x;
    m_nVisibleLines = std::max(1, (client.y - m_nRulerHeight) / std::max(1, m_nLineHeight));

    uint64_t visible = uint64_t(m_nVisibleLines);
    if (m_nLineCount < visible)
        m_nTopLine = 0;
    else if (m_nTopLine + visible > m_nLineCount)
        m_nTopLine = m_nLineCount - visible;

    SetScrollbar64(wxVERTICAL, m_nTopLine, m_nVisibleLines, m_nLineCount);
    SetScrollbar(wxHORIZONTAL, m_nHorizontalPos, client.x, m_nLineWidth);
    m_nVisibleWidth = std::min(client.x, m_nLineWidth);
    Redraw();
    NotifyChange(CF_RESIZED);
}
