// The hex view's selection, line geometry, redrawing of line bands and the size handler.
#include <algorithm>
#include <cstdio>

#include "document/hexdoc.h"
#include "hexview/formataddress.h"
#include "hexview/hexwnd.h"
#include "hexview/layout.h"
#include "settings/appsettings.h"

namespace {

constexpr uint64_t kAllOnes = ~uint64_t(0);

// One size event at a time for all views: a layout that changes the scroll bars makes the
// toolkit send another one while the first is handled.
int g_nSizeDepth = 0;
bool g_bSizePending = false;

} // namespace

// ---- Selection ----

Selection HexWnd::GetSelection() const
{
    return m_selection.GetSelection();
}

void HexWnd::StoreSelection(Selection& selection) const
{
    m_selection.StoreSelection(selection);
}

void HexWnd::GetSelectionRange(uint64_t& start, uint64_t& end) const
{
    m_selection.GetSelectionRange(start, end);
}

Selection HexWnd::GetSelectionOrAll() const
{
    return m_selection.GetSelectionOrAll();
}

int HexWnd::GetDigitsPerCell(int pane) const
{
    return m_selection.GetDigitsPerCell(pane);
}

bool HexWnd::IsDigitCursorMode() const
{
    return !IsReadOnly() && !GetAppSettings().bInsertMode;
}

void HexWnd::SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit)
{
    m_selection.SetSelection(anchor, cursor, pane, digit);
}

void HexWnd::Select(uint64_t anchor, uint64_t cursor, int pane, int digit, int scrollFlags)
{
    m_selection.Select(anchor, cursor, pane, digit, scrollFlags);
}

void HexWnd::ExtendSelection(uint64_t cursor, int pane)
{
    m_selection.ExtendSelection(cursor, pane);
}

bool HexWnd::MoveCursor(uint64_t offset, bool extend, int pane, int digit, int scrollFlags)
{
    return m_selection.MoveCursor(offset, extend, pane, digit, scrollFlags);
}

void HexWnd::MoveCursorBy(int64_t lines, int64_t bytes, bool extend)
{
    m_selection.MoveCursorBy(lines, bytes, extend);
}

uint64_t HexWnd::StepCell(int direction, uint64_t offset, int* digitCounter) const
{
    return m_selection.StepCell(direction, offset, digitCounter);
}

uint64_t HexWnd::AddressToOffset(uint64_t address) const
{
    return m_selection.AddressToOffset(address);
}

bool HexWnd::GoTo(uint64_t value, bool extend, int origin)
{
    return m_selection.GoTo(value, extend, origin);
}

void HexWnd::RestoreSelection(const Selection& selection)
{
    SetSelection(selection.anchor, selection.cursor, selection.pane, selection.digit);
    Update();
}

// ---- Lines, cells and pixels ----

LineGeometry HexWnd::GetLineGeometry() const
{
    if (!m_pDoc)
        return LineGeometry();
    return LineGeometry(m_pDoc->GetSize(), m_settings.iLineBytes, m_nLineStartShift);
}

ViewGeometry HexWnd::GetViewGeometry() const
{
    ViewGeometry geometry;
    geometry.lines = GetLineGeometry();
    geometry.panes = m_panes.data();
    geometry.activePane = GetActivePane();
    geometry.topLine = m_nTopLine;
    geometry.visibleLines = m_nVisibleLines;
    geometry.lineHeight = m_nLineHeight;
    geometry.charHeight = m_fontState.GetMetrics().height;
    geometry.extraLineSpace = m_settings.iExtraLineSpace;
    geometry.rulerHeight = m_nRulerHeight;
    geometry.showRuler = m_settings.bShowRuler;
    geometry.subLineOffset = m_nSubLineOffset;
    geometry.horizontalPos = m_nHorizontalPos;
    geometry.visibleWidth = m_nVisibleWidth;
    geometry.stickyWidth = m_nStickyWidth;
    geometry.stickyAddr = m_settings.bStickyAddr;
    geometry.client = m_bCreated ? GetClientSize() : wxSize();
    return geometry;
}

uint64_t HexWnd::GetDocStart() const
{
    return m_pDoc ? m_pDoc->GetStartInSource() : 0;
}

uint64_t HexWnd::GetLineCount() const
{
    return GetLineGeometry().GetLineCount();
}

bool HexWnd::GetLineSpan(uint64_t line, uint64_t& start, int& count, int& gap) const
{
    return GetLineGeometry().GetLineSpan(line, start, count, gap);
}

uint64_t HexWnd::LineColToOffset(uint64_t line, int column) const
{
    return GetLineGeometry().LineColToOffset(line, column);
}

uint64_t HexWnd::OffsetToLine(uint64_t offset, int* column) const
{
    return GetLineGeometry().OffsetToLine(offset, column);
}

uint64_t HexWnd::LineCellToOffset(uint64_t line, int cell) const
{
    return GetLineGeometry().LineCellToOffset(line, cell, GetPane(GetActivePane()).m_bytesPerCell);
}

uint64_t HexWnd::OffsetToLineCell(uint64_t offset, int* cell) const
{
    return GetLineGeometry().OffsetToLineCell(offset, GetPane(GetActivePane()).m_bytesPerCell,
                                              cell);
}

PaneCells HexWnd::GetPaneCells(int pane) const
{
    return PaneCells(m_settings.iLineBytes, m_nLineStartShift, GetPane(pane).m_bytesPerCell);
}

int HexWnd::LineToY(uint64_t line) const
{
    return GetViewGeometry().LineToY(line);
}

uint64_t HexWnd::YToLine(int y) const
{
    return GetViewGeometry().YToLine(y);
}

int HexWnd::HitTest(const wxPoint& point, uint64_t& offset, uint64_t& line, int& digit,
                    int& half) const
{
    return GetViewGeometry().HitTest(point, offset, line, digit, half);
}

void HexWnd::HitTestActivePane(const wxPoint& point, uint64_t& line, int& cell, int& digit,
                               int& half) const
{
    GetViewGeometry().HitTestActivePane(point, line, cell, digit, half);
}

wxRect HexWnd::GetCellRect(uint64_t line, int firstCell, int cellCount, int pane, int flags) const
{
    return GetViewGeometry().GetCellRect(line, firstCell, cellCount, pane, flags);
}

bool HexWnd::GetRangeRect(uint64_t offset, uint64_t byteCount, int pane, wxRect& rect) const
{
    return GetViewGeometry().GetRangeRect(offset, byteCount, pane, rect);
}

uint64_t HexWnd::GetViewEnd() const
{
    return GetViewGeometry().GetViewEnd();
}

void HexWnd::SetLineStartShift(int shift)
{
    shift = ClampLineStartShift(shift, m_settings.iLineBytes);
    if (shift == m_nLineStartShift)
        return;
    m_nLineStartShift = shift;
    UpdateLayout();
}

// ---- Redrawing ----

bool HexWnd::RefreshRange(uint64_t start, uint64_t end, bool updateNow)
{
    uint64_t first = OffsetToLine(start);
    uint64_t last = (end == kAllOnes || end == start) ? first : OffsetToLine(end);
    RefreshLines(first, last, updateNow);
    return LinesShown(first, last);
}

bool HexWnd::LinesShown(uint64_t line1, uint64_t line2) const
{
    if (line1 > line2)
        std::swap(line1, line2);
    return line1 <= m_nTopLine + uint64_t(m_nVisibleLines) && line2 >= m_nTopLine;
}

void HexWnd::RefreshLines(uint64_t line1, uint64_t line2, bool updateNow)
{
    if (line1 > line2)
        std::swap(line1, line2);
    if (!LinesShown(line1, line2))
        return;
    line1 = std::max(line1, m_nTopLine);
    line2 = std::min(line2, m_nTopLine + uint64_t(m_nVisibleLines));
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

int HexWnd::GetPaneScreenX(int pane) const
{
    if (pane == 0 && m_settings.bStickyAddr)
        return 0;
    return m_panes[size_t(pane)].m_x - m_nHorizontalPos;
}

int HexWnd::FormatAddress(uint64_t offset, wchar_t* buffer, size_t bufferSize) const
{
    return ::FormatAddress(m_settings, GetDocStart(), offset, buffer, bufferSize);
}

void HexWnd::LayoutPanes()
{
    PaneGeometry geometry = ::LayoutPanes(m_panes, m_settings, m_fontState.GetGeometry(),
                                          FormatAddress(0, nullptr, 0));
    m_nLineHeight = geometry.lineHeight;
    m_nRulerHeight = geometry.rulerHeight;
    m_nLineWidth = geometry.lineWidth;
    m_nStickyWidth = geometry.stickyWidth;
}

void HexWnd::OnSize(wxSizeEvent& event)
{
    if (g_nSizeDepth > 0) {
        g_bSizePending = true;
        return;
    }
    ++g_nSizeDepth;
    struct Lower {
        ~Lower() { --g_nSizeDepth; }
    } lower;

    wxSize size = event.GetSize();
    for (;;) {
        g_bSizePending = false;
        std::printf("Resizing HexWnd to (%d x %d).\n", size.x, size.y);
        if (!m_bCreated)
            return;

        LayoutInput input;
        input.client = GetClientSize();
        input.window = size;
        input.hasDocument = m_pDoc != nullptr;
        input.docSize = GetDocSize();
        input.docStart = GetDocStart();
        input.topLine = GetLineGeometry().OffsetToLine(m_nTopOffset);
        input.horizontalPos = m_nHorizontalPos;
        input.lineStartShift = m_nLineStartShift;
        input.adjustAddressDigits = GetAppSettings().bAdjustAddressDigits;
        input.font = m_fontState.GetGeometry();
        LayoutResult layout = ComputeLayout(input, m_settings, m_panes);

        m_nLineHeight = layout.geometry.lineHeight;
        m_nRulerHeight = layout.geometry.rulerHeight;
        m_nLineWidth = layout.geometry.lineWidth;
        m_nStickyWidth = layout.geometry.stickyWidth;
        m_nLineStartShift = layout.lineStartShift;
        m_nLineCount = layout.lineCount;
        m_nMaxAddress = layout.maxAddress;
        m_nVisibleLines = layout.visibleLines;
        m_nTopLine = layout.topLine;
        // The byte scrolled to stays on the top line. Taking the start of the top line at each
        // size event instead would creep upward while a window edge is dragged.
        uint64_t topLine = GetLineGeometry().OffsetToLine(m_nTopOffset);
        if (topLine >= layout.topLine && topLine - layout.topLine == 1 &&
            topLine + uint64_t(m_nVisibleLines) <= m_nLineCount)
            m_nTopLine = topLine;
        m_nHorizontalPos = layout.horizontalPos;

        SetScrollbar64(wxVERTICAL, m_nTopLine, m_nVisibleLines, m_nLineCount);
        SetScrollbar(wxHORIZONTAL, m_nHorizontalPos, GetClientSize().x, m_nLineWidth);
        if (!g_bSizePending)
            break;
        size = GetSize();
    }
    m_nVisibleWidth = std::min(GetClientSize().x, m_nLineWidth);
    RehitHover();
    UpdateCaret();
    Redraw();
    NotifyChange(CF_RESIZED);
}
