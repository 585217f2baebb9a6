/*
 * Draws a row of bars into a back buffer that painting copies to the screen, and tracks three
 * bars: the marked one, drawn inverted between two triangles, the selected one and the one under
 * the pointer. Redraw rebuilds the buffer and forgets all three; MarkBar patches only the old and
 * new marker columns in the buffer and refreshes those strips. Mouse motion marks the hovered bar,
 * and a click or a drag selects it and tells the parent with oxEVT_BAR_SELECTED. Bar positions
 * come from a BarGeometry built from the cached plot rectangle and the bar count.
 */
#include "dialogs/barviewctrl.h"

#include <algorithm>

#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

wxDEFINE_EVENT(oxEVT_BAR_SELECTED, wxCommandEvent);

namespace {

BarRect ToBarRect(const wxRect& rect)
{
    return BarRect{rect.x, rect.y, rect.width, rect.height};
}

wxColour Inverted(const wxColour& colour)
{
    // Each channel is mirrored, so (10, 200, 255) becomes (245, 55, 0); inverting twice gives the
    // colour back.
    return wxColour(255 - colour.Red(), 255 - colour.Green(), 255 - colour.Blue());
}

} // namespace

wxBEGIN_EVENT_TABLE(oxBarViewCtrl, wxWindow)
    EVT_PAINT(oxBarViewCtrl::OnPaint)
    EVT_SIZE(oxBarViewCtrl::OnSize)
    EVT_MOTION(oxBarViewCtrl::OnMotion)
    EVT_LEFT_DOWN(oxBarViewCtrl::OnLeftDown)
    EVT_LEAVE_WINDOW(oxBarViewCtrl::OnLeaveWindow)
wxEND_EVENT_TABLE()

oxBarViewCtrl::oxBarViewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : wxWindow(parent, id, pos, size, 0, "panel")
{
    // The buffer covers the whole window: the background is never erased.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_CROSS));
}

void oxBarViewCtrl::Redraw(bool eraseBackground)
{
    m_clientRect = GetClientRect();
    m_plotRect = GetPlotRect();
    // When ResizeBuffer reports false nothing is drawn, but the marker state is still reset and
    // the window still refreshed.
    if (m_backBuffer.ResizeBuffer(m_clientRect.width, m_clientRect.height)) {
        wxMemoryDC dc(m_backBuffer.GetBuffer());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        if (PrepareBars())
            DrawBars(dc);
    }
    // The fresh buffer holds no marker drawing, so the marked index must be -1 for the next
    // MarkBar to erase nothing.
    m_nMarkedBar = m_nSelectedBar = m_nHoverBar = -1;
    Refresh(eraseBackground);
}

void oxBarViewCtrl::MarkBar(int bar)
{
    if (bar == m_nMarkedBar)
        return;
    // Both the old and the new marker columns are invalidated, widened by 4 pixels on each side
    // for the triangles and over the whole client height: a bar at left 20, width 3 refreshes x 16
    // to 26.
    for (int refreshed : {m_nMarkedBar, bar}) {
        if (refreshed < 0)
            continue;
        int width = 0;
        const int left = GetBarX(refreshed, width);
        RefreshRect(wxRect(left - 4, 0, width + 8, m_clientRect.height), false);
    }
    // Without a buffer only the index is recorded and nothing is drawn.
    if (!m_backBuffer.GetBuffer().IsOk()) {
        m_nMarkedBar = bar;
        return;
    }
    wxMemoryDC dc(m_backBuffer.GetBuffer());
    // Erasing must come first: EraseMark reads m_nMarkedBar, which DrawMark overwrites.
    EraseMark(dc);
    DrawMark(dc, bar);
}

int oxBarViewCtrl::GetBarAt(int x, int) const
{
    return Geometry().BarAt(x);
}

int oxBarViewCtrl::GetBarX(int bar, int& width) const
{
    return Geometry().BarLeft(bar, width);
}

int oxBarViewCtrl::GetBarMiddle(int left, int width) const
{
    return BarGeometry::BarMiddle(left, width);
}

int oxBarViewCtrl::GetBarHeight(int bar) const
{
    return Geometry().BaseHeight(bar);
}

int oxBarViewCtrl::GetBarCount() const
{
    // Bars 0 to 255, which GetBarColour turns into grey levels from 0 (black) to 255 (white).
    return 256;
}

wxColour oxBarViewCtrl::GetBarColour(int bar) const
{
    const unsigned char grey = static_cast<unsigned char>(bar);
    return wxColour(grey, grey, grey);
}

wxPen oxBarViewCtrl::GetBarPen(int bar) const
{
    return wxPen(GetBarColour(bar), 1, wxPENSTYLE_SOLID);
}

wxBrush oxBarViewCtrl::GetBarBrush(int bar) const
{
    return wxBrush(GetBarColour(bar), wxBRUSHSTYLE_SOLID);
}

bool oxBarViewCtrl::GetBarFlag(int) const
{
    return false;
}

// The base class has nothing to compute, so every redraw with a buffer draws the bars.
bool oxBarViewCtrl::PrepareBars()
{
    return true;
}

void oxBarViewCtrl::DrawBars(wxDC& dc)
{
    // Bars stand on the plot's bottom edge; zero-height bars are skipped and leave the background.
    const int bottom = m_plotRect.y + m_plotRect.height;
    for (int bar = 0, count = GetBarCount(); bar < count; ++bar) {
        const int height = GetBarHeight(bar);
        if (height == 0)
            continue;
        int width = 0;
        const int left = GetBarX(bar, width);
        dc.SetBrush(GetBarBrush(bar));
        dc.DrawRectangle(left, bottom - height, width, height);
    }
}

wxRect oxBarViewCtrl::GetPlotRect() const
{
    const BarRect plot = PlotRectOf(ToBarRect(m_clientRect));
    return wxRect(plot.x, plot.y, plot.width, plot.height);
}

void oxBarViewCtrl::SetSelection(int bar)
{
    MarkBar(bar);
    m_nSelectedBar = bar;
}

// Sends m_nHoverBar, so callers make it the selected bar first.
void oxBarViewCtrl::Select()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCommandEvent event(oxEVT_BAR_SELECTED, GetId());
    event.SetEventObject(this);
    event.SetInt(m_nHoverBar);
    // The parent's handler runs at once, before Select returns; the event is not queued.
    parent->GetEventHandler()->ProcessEvent(event);
}

// Undoes DrawMark by painting background over both triangle areas and the part of the column above
// the bar, then repainting the bar with its normal brush.
void oxBarViewCtrl::EraseMark(wxDC& dc)
{
    if (m_nMarkedBar < 0)
        return;
    const int bar = m_nMarkedBar;
    int width = 0;
    const int left = GetBarX(bar, width);
    const int middle = left + width / 2;
    const int bottom = m_plotRect.y + m_plotRect.height;
    const int height = GetBarHeight(bar);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // Boxes 8 pixels wide around the middle clear the 7-pixel-wide triangles above and below the
    // plot.
    dc.DrawRectangle(middle - 4, 0, 8, 6);
    dc.DrawRectangle(middle - 4, bottom + 1, 8, 4);
    // std::max keeps the height at zero when the bar is taller than the plot.
    dc.DrawRectangle(left, m_plotRect.y, width, std::max(0, m_plotRect.height - height));
    dc.SetBrush(GetBarBrush(bar));
    dc.DrawRectangle(left, bottom - height, width, height);
    m_nMarkedBar = -1;
}

void oxBarViewCtrl::DrawMark(wxDC& dc, int bar)
{
    if (bar < 0)
        return;
    m_nMarkedBar = bar;
    int width = 0;
    const int left = GetBarX(bar, width);
    const int middle = left + width / 2;
    const int top = m_plotRect.y;
    const int bottom = top + m_plotRect.height;
    dc.SetPen(GetBarPen(bar));
    dc.SetBrush(GetBarBrush(bar));
    // Both triangles point at the bar: the lower one's tip sits at bottom+1 with its base at
    // bottom+4, the upper one's tip at top-2 with its base at top-5.
    const wxPoint below[] = {
        {middle - 3, bottom + 4}, {middle, bottom + 1}, {middle + 3, bottom + 4}};
    dc.DrawPolygon(3, below, 0, 0, wxODDEVEN_RULE);
    const wxPoint above[] = {{middle - 3, top - 5}, {middle, top - 2}, {middle + 3, top - 5}};
    dc.DrawPolygon(3, above, 0, 0, wxODDEVEN_RULE);

    // The column inside the plot holds the background above the bar and the bar itself:
    // filling both with their inverted colours inverts it exactly.
    const int barTop = std::max(top, bottom - GetBarHeight(bar));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Inverted(GetBackgroundColour())));
    dc.DrawRectangle(left, top, width, barTop - top);
    dc.SetBrush(wxBrush(Inverted(GetBarBrush(bar).GetColour())));
    dc.DrawRectangle(left, barTop, width, bottom - barTop);
}

// Built on each call from the cached m_plotRect, so positions follow the size of the last Redraw.
BarGeometry oxBarViewCtrl::Geometry() const
{
    BarGeometry geometry;
    geometry.plot = ToBarRect(m_plotRect);
    geometry.count = GetBarCount();
    return geometry;
}

void oxBarViewCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxBitmap& buffer = m_backBuffer.GetBuffer();
    // Before a buffer exists nothing is painted, and with the paint background style nothing is
    // erased either.
    if (buffer.IsOk())
        dc.DrawBitmap(buffer, 0, 0, false);
}

void oxBarViewCtrl::OnSize(wxSizeEvent&)
{
    Redraw(false);
}

void oxBarViewCtrl::OnMotion(wxMouseEvent& event)
{
    // The base GetBarAt uses only x.
    m_nHoverBar = GetBarAt(event.GetX(), event.GetY());
    MarkBar(m_nHoverBar);
    // While the button is held, every bar crossed becomes the selection and is sent, including -1
    // when the pointer is off every bar.
    if (event.LeftIsDown() && m_nHoverBar != m_nSelectedBar) {
        m_nSelectedBar = m_nHoverBar;
        Select();
    }
}

void oxBarViewCtrl::OnLeftDown(wxMouseEvent&)
{
    // The bar of the last motion, not the click's own position.
    if (m_nHoverBar != m_nSelectedBar) {
        m_nSelectedBar = m_nHoverBar;
        Select();
    }
}

void oxBarViewCtrl::OnLeaveWindow(wxMouseEvent&)
{
    // Leaving the window moves the marker back to the selected bar, or removes it when there is
    // none (-1).
    MarkBar(GetSelection());
}
