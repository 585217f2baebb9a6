/*
 * Holds what each docked side view shares: the hex view it follows, the change flags gathered
 * until the idle refresh, and the range it last highlighted there. Invalidate and ForgetHexWnd
 * gather or reset the flags, and RunPendingUpdate spends them on UpdateView. HighlightInHexWnd and
 * LinkInHexWnd record the hex view's resulting range, so that Hidden clears a highlight only while
 * it still stands as this view left it.
 */
#include "views/dataview.h"

#include <wx/event.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "hexview/hexwnd.h"

wxSize DataView::TextPaneSize(const wxWindow* window, int columns, int lines)
{
    // The width and height of "0" in the window's font serve as one character cell; for example,
    // an 8 by 16 cell, a 15-pixel bar and a 12-pixel border give 40 columns by 8 lines as 347 by
    // 155.
    const wxSize character = window->GetTextExtent("0");
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, window);
    // FromDIP scales the 12 units to the display's pixel density.
    const int border = window->FromDIP(12);
    return wxSize(columns * character.x + scrollBar + border,
                  lines * character.y + scrollBar + border);
}

void DataView::Invalidate(HexWnd* hexWnd, int flags)
{
    // A new hex view, null included, sets all bits (-1), and the OR below keeps them all, so the
    // next idle refresh is a full one.
    if (hexWnd != m_pHexWnd) {
        m_pHexWnd = hexWnd;
        m_nPendingFlags = -1;
    }
    m_nPendingFlags |= flags;
}

void DataView::ForgetHexWnd(HexWnd* hexWnd)
{
    // Dropping the record keeps Hidden from reaching into a destroyed window.
    if (hexWnd && hexWnd == m_pHighlightWnd)
        m_pHighlightWnd = nullptr;
    if (hexWnd && hexWnd == m_pHexWnd)
        Invalidate(nullptr, 0);
}

void DataView::Hidden()
{
    HexWnd* hexWnd = m_pHighlightWnd;
    // Cleared before the checks, so a second Hidden does nothing.
    m_pHighlightWnd = nullptr;
    // A highlight that another view has set since, or owns, stays.
    if (!hexWnd || hexWnd->GetMarks().GetHighlightStart() != m_nHighlightStart ||
        hexWnd->GetMarks().GetHighlightEnd() != m_nHighlightEnd ||
        m_nHighlightStart == m_nHighlightEnd ||
        (hexWnd->GetMarks().GetHighlightOwner() && hexWnd->GetMarks().GetHighlightOwner() != this))
        return;
    hexWnd->ClearHighlight(nullptr);
}

void DataView::HighlightInHexWnd(uint64_t start, uint64_t length, bool owned)
{
    m_pHexWnd->SetHighlight(start, length, owned ? this : nullptr);
    RememberHighlight();
}

void DataView::LinkInHexWnd(uint64_t start, uint64_t length, uint64_t target)
{
    m_pHexWnd->SetLink(start, length, target);
    RememberHighlight();
}

void DataView::RememberHighlight()
{
    m_pHighlightWnd = m_pHexWnd;
    // The range is read back from the hex view rather than taken from the arguments, so Hidden
    // compares against what the hex view actually holds.
    m_nHighlightStart = m_pHexWnd->GetMarks().GetHighlightStart();
    m_nHighlightEnd = m_pHexWnd->GetMarks().GetHighlightEnd();
}

void DataView::RunPendingUpdate()
{
    // With nothing gathered, UpdateView is not called, which keeps a view that saw no change cheap
    // at every idle cycle.
    if (m_nPendingFlags == 0)
        return;
    UpdateView();
    // Cleared only after UpdateView, which reads the flags.
    m_nPendingFlags = 0;
}

void DataView::OnSetFocus(wxFocusEvent& event)
{
    if (m_pHexWnd)
        m_pHexWnd->ClearHighlight(this);
    // Skip lets the toolkit's own focus handling run as well.
    event.Skip();
}
