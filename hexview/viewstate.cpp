// The reads and the line and cell conversions over the hex view's shared state.
#include "hexview/viewstate.h"

#include <wx/window.h>

#include "document/hexdoc.h"
#include "models/formataddress.h"
#include "settings/appsettings.h"

// ---- Source and document ----

bool ViewState::IsReadOnly() const
{
    // Without a document the view counts as read-only, so nothing can be edited while nothing is
    // shown.
    return !m_pDoc || m_pDoc->IsReadOnly();
}

uint64_t ViewState::GetDocSize() const
{
    // Both this and GetDocStart read 0 without a document.
    return m_pDoc ? m_pDoc->GetSize() : 0;
}

uint64_t ViewState::GetDocStart() const
{
    // Where the document begins inside its source; FormatAddress passes it on to the address
    // formatting.
    return m_pDoc ? m_pDoc->GetStartInSource() : 0;
}

// ---- Cursor and selection ----

void ViewState::GetSelectionRange(uint64_t& start, uint64_t& end) const
{
    m_selection.GetSelectionRange(start, end);
}

int ViewState::GetDigitsPerCell(int pane) const
{
    return m_selection.GetDigitsPerCell(pane);
}

uint64_t ViewState::StepCell(int direction, uint64_t offset, int* digitCounter) const
{
    return m_selection.StepCell(direction, offset, digitCounter);
}

bool ViewState::IsDigitCursorMode() const
{
    // The cursor moves digit by digit only when the document is writable and the app settings have
    // insert mode off.
    return !IsReadOnly() && !GetAppSettings().bInsertMode;
}

// ---- Lines, cells and pixels ----

LineGeometry ViewState::GetLineGeometry() const
{
    // Without a document the geometry is a default one. Otherwise it is built again on each call
    // from the document size, the bytes per line and the line start shift, so it never lags behind
    // them.
    if (!m_pDoc)
        return LineGeometry();
    return LineGeometry(m_pDoc->GetSize(), m_settings.iLineBytes, m_nLineStartShift);
}

ViewGeometry ViewState::GetViewGeometry() const
{
    // A fresh snapshot on every call. Each pixel conversion below builds one, so it sees the
    // scroll position and sizes as they are at that moment.
    ViewGeometry geometry;
    geometry.lines = GetLineGeometry();
    geometry.panes = m_panes.data();
    geometry.activePane = GetActivePane();
    geometry.topLine = m_nTopLine;
    geometry.visibleLines = m_nVisibleLines;
    geometry.lineHeight = m_nLineHeight;
    geometry.charHeight = m_nCharHeight;
    geometry.extraLineSpace = m_settings.iExtraLineSpace;
    geometry.rulerHeight = m_nRulerHeight;
    geometry.showRuler = m_settings.bShowRuler;
    geometry.subLineOffset = m_nSubLineOffset;
    geometry.horizontalPos = m_nHorizontalPos;
    geometry.visibleWidth = m_nVisibleWidth;
    geometry.stickyWidth = m_nStickyWidth;
    geometry.stickyAddr = m_settings.bStickyAddr;
    // Until a window is set, the client size is empty.
    geometry.client = m_window ? m_window->GetClientSize() : wxSize();
    return geometry;
}

uint64_t ViewState::GetLineCount() const
{
    return GetLineGeometry().GetLineCount();
}

bool ViewState::GetLineSpan(uint64_t line, uint64_t& start, int& count, int& gap) const
{
    return GetLineGeometry().GetLineSpan(line, start, count, gap);
}

uint64_t ViewState::LineColToOffset(uint64_t line, int column) const
{
    return GetLineGeometry().LineColToOffset(line, column);
}

uint64_t ViewState::OffsetToLine(uint64_t offset, int* column) const
{
    return GetLineGeometry().OffsetToLine(offset, column);
}

uint64_t ViewState::LineCellToOffset(uint64_t line, int cell) const
{
    // Cell conversions use the active pane's bytes per cell, so their results change when the
    // active pane changes.
    return GetLineGeometry().LineCellToOffset(line, cell, GetPane(GetActivePane()).m_bytesPerCell);
}

uint64_t ViewState::OffsetToLineCell(uint64_t offset, int* cell) const
{
    return GetLineGeometry().OffsetToLineCell(offset, GetPane(GetActivePane()).m_bytesPerCell,
                                              cell);
}

PaneCells ViewState::GetPaneCells(int pane) const
{
    // Unlike the cell conversions, this takes the pane it is given rather than the active one.
    return GetLineGeometry().GetPaneCells(GetPane(pane).m_bytesPerCell);
}

int ViewState::LineToY(uint64_t line) const
{
    return GetViewGeometry().LineToY(line);
}

uint64_t ViewState::YToLine(int y) const
{
    return GetViewGeometry().YToLine(y);
}

int ViewState::HitTest(const wxPoint& point, uint64_t& offset, uint64_t& line, int& digit,
                       int& half) const
{
    return GetViewGeometry().HitTest(point, offset, line, digit, half);
}

void ViewState::HitTestActivePane(const wxPoint& point, uint64_t& line, int& cell, int& digit,
                                  int& half) const
{
    GetViewGeometry().HitTestActivePane(point, line, cell, digit, half);
}

wxRect ViewState::GetCellRect(uint64_t line, int firstCell, int cellCount, int pane,
                              int flags) const
{
    return GetViewGeometry().GetCellRect(line, firstCell, cellCount, pane, flags);
}

bool ViewState::GetRangeRect(uint64_t offset, uint64_t byteCount, int pane, wxRect& rect) const
{
    return GetViewGeometry().GetRangeRect(offset, byteCount, pane, rect);
}

uint64_t ViewState::GetViewEnd() const
{
    return GetViewGeometry().GetViewEnd();
}

int ViewState::GetPaneScreenX(int pane) const
{
    // With the sticky address, pane 0 stays at the left edge whatever the scroll. The others shift
    // left by the horizontal position, e.g. a pane at x 300 scrolled by 120 is drawn at 180.
    if (pane == 0 && m_settings.bStickyAddr)
        return 0;
    return m_panes[size_t(pane)].m_x - m_nHorizontalPos;
}

int ViewState::FormatAddress(uint64_t offset, wchar_t* buffer, size_t bufferSize) const
{
    // The leading :: names the free function, which this member's own name would otherwise hide.
    return ::FormatAddress(m_settings, GetDocStart(), offset, buffer, bufferSize);
}

// ---- Geometry ----

void ViewState::SetPaneGeometry(const PaneGeometry& geometry)
{
    // Only these four values come from the layout; the character height and the visible width have
    // setters of their own.
    m_nLineHeight = geometry.lineHeight;
    m_nRulerHeight = geometry.rulerHeight;
    m_nLineWidth = geometry.lineWidth;
    m_nStickyWidth = geometry.stickyWidth;
}
