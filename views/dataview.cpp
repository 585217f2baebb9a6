#include "views/dataview.h"

#include <wx/event.h>

#include "hexview/hexwnd.h"

void DataView::Invalidate(HexWnd* hexWnd, int flags)
{
    if (hexWnd != m_pHexWnd) {
        m_pHexWnd = hexWnd;
        m_nPendingFlags = -1;
    }
    m_nPendingFlags |= flags;
}

void DataView::ForgetHexWnd(HexWnd* hexWnd)
{
    if (hexWnd && hexWnd == m_pHexWnd)
        Invalidate(nullptr, 0);
}

void DataView::RunPendingUpdate()
{
    if (m_nPendingFlags == 0)
        return;
    UpdateView();
    m_nPendingFlags = 0;
}

void DataView::OnSetFocus(wxFocusEvent& event)
{
    if (m_pHexWnd)
        m_pHexWnd->ClearHighlight(this);
    event.Skip();
}
