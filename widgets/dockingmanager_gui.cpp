/*
 * Extends wxAuiManager with access to dock sizes and with a paint handler that redraws only what a
 * paint exposes. The dock accessors search the manager's dock list by direction, layer and row.
 * OnPaint takes the frame's painted region and cuts out the shown docked pane windows. It then
 * draws, through the dock art, only the layout parts that still meet what is left.
 */
#include "widgets/dockingmanager_gui.h"

#include <wx/aui/dockart.h>
#include <wx/dcclient.h>
#include <wx/region.h>

#include "toolkit/paintregion_gui.h"

wxBEGIN_EVENT_TABLE(DockingManager, wxAuiManager)
    EVT_PAINT(DockingManager::OnPaint)
wxEND_EVENT_TABLE()

void DockingManager::SetManagedWindow(wxWindow* frame)
{
    wxAuiManager::SetManagedWindow(frame);
    frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void DockingManager::SetDockSize(int direction, int layer, int row, int size)
{
    // Every matching dock gets the size, because the loop does not stop at the first.
    for (size_t i = 0; i < m_docks.size(); ++i) {
        wxAuiDockInfo& dock = m_docks[i];
        if (dock.dock_direction == direction && dock.dock_layer == layer && dock.dock_row == row)
            dock.size = size;
    }
}

int DockingManager::GetDockSize(int direction, int layer, int row) const
{
    // The first matching dock answers; a combination with no dock falls through to the -1 below.
    for (size_t i = 0; i < m_docks.size(); ++i) {
        const wxAuiDockInfo& dock = m_docks[i];
        if (dock.dock_direction == direction && dock.dock_layer == layer && dock.dock_row == row)
            return dock.size;
    }
    return -1;
}

void DockingManager::OnPaint(wxPaintEvent&)
{
    // The panes' windows draw over their own rectangles: what the frame must draw is what
    // the paint covers outside them.
    wxRegion update = PaintedRegion(*m_frame);
    const wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.size(); ++i) {
        const wxAuiPaneInfo& pane = panes[i];
        // Only a docked pane whose window is shown covers its rectangle; any other pane's area
        // stays to be drawn.
        if (pane.IsShown() && pane.IsDocked() && pane.window && pane.window->IsShown())
            update.Subtract(pane.window->GetRect());
    }
    // A paint lying entirely within pane windows ends here, before any paint DC is made.
    if (update.IsEmpty())
        return;
    // Parts are drawn with the client-area origin as device origin, so the region is shifted by
    // the same amount to line up with their rectangles.
    const wxPoint origin = m_frame->GetClientAreaOrigin();
    update.Offset(-origin.x, -origin.y);
    wxPaintDC dc(m_frame);
    dc.SetDeviceOrigin(origin.x, origin.y);
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
        const wxAuiDockUIPart& part = m_uiParts.Item(i);
        const wxSizerItem* item = part.sizer_item;
        // As wxAuiManager draws them: hidden items and items that are none of a window, a
        // spacer or a sizer are left out.
        if (item && ((!item->IsWindow() && !item->IsSpacer() && !item->IsSizer()) ||
                     !item->IsShown()))
            continue;
        // A part that touches the region even partly is drawn in full.
        if (update.Contains(part.rect) == wxOutRegion)
            continue;
        // Part types not listed here draw nothing.
        switch (part.type) {
        case wxAuiDockUIPart::typeDockSizer:
        case wxAuiDockUIPart::typePaneSizer:
            m_art->DrawSash(dc, m_frame, part.orientation, part.rect);
            break;
        case wxAuiDockUIPart::typeBackground:
            m_art->DrawBackground(dc, m_frame, part.orientation, part.rect);
            break;
        case wxAuiDockUIPart::typeCaption:
            m_art->DrawCaption(dc, m_frame, part.pane->caption, part.rect, *part.pane);
            break;
        case wxAuiDockUIPart::typeGripper:
            m_art->DrawGripper(dc, m_frame, part.rect, *part.pane);
            break;
        case wxAuiDockUIPart::typePaneBorder:
            m_art->DrawBorder(dc, m_frame, part.rect, *part.pane);
            break;
        case wxAuiDockUIPart::typePaneButton:
            m_art->DrawPaneButton(dc, m_frame, part.button, wxAUI_BUTTON_STATE_NORMAL, part.rect,
                                  *part.pane);
            break;
        }
    }
}
