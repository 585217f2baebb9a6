/*
 * This is the hex view's caret. CaretState keeps a bitmask of reasons to hide, the placed
 * rectangle and the blink phase; PlaceCaret derives the rectangle from the view geometry.
 * ViewCaret combines them, repainting only the caret rectangle through the view on each change and
 * blinking on a timer at the system blink time.
 */
#include "hexview/caret.h"

#include <wx/caret.h>

#include "hexview/hexwnd.h"
#include "hexview/linegeometry.h"
#include "hexview/viewstate.h"
#include "settings/appsettings.h"

bool CaretState::Hide(int reason)
{
    // Reasons are bits, so several can hide the caret at once. The result is true only when this
    // call turned a shown caret hidden, so the caller repaints once.
    bool wasShown = IsShown();
    m_nHidden |= reason;
    return wasShown && !IsShown();
}

bool CaretState::Show(int reason)
{
    bool wasShown = IsShown();
    m_nHidden &= ~reason;
    return !wasShown && IsShown();
}

void CaretState::Reset()
{
    *this = CaretState();
}

void CaretState::Place(const wxRect& rect)
{
    m_rect = rect;
    m_bPlaced = true;
    m_bBlinkOn = true;
}

bool CaretState::Blink()
{
    // The return value tells the timer whether there is anything left to blink.
    m_bBlinkOn = !m_bBlinkOn;
    return IsShown();
}

bool PlaceCaret(const ViewGeometry& geometry, uint64_t cursor, int digit, bool insertMode,
                wxRect& caret)
{
    wxRect cell;
    if (!geometry.GetRangeRect(cursor, 1, geometry.activePane, cell))
        return false;
    const DisplayPane& pane = geometry.panes[geometry.activePane];
    // For cells of several characters, x moves by whole character widths: with a width of 8, digit
    // 1 starts at cell.x + 9.
    int x = cell.x + 1;
    if (pane.m_charsPerCell > 1)
        x += pane.m_charWidth * digit;
    // In insert mode the caret on the first digit is a 2-pixel bar.
    int width = insertMode && digit == 0 ? 2 : pane.m_charWidth;
    // The sticky address column covers the left edge, so the caret is clipped to its right, or
    // dropped when the cell lies wholly under it.
    if (geometry.stickyAddr) {
        int edge = geometry.stickyWidth + 1;
        if (cell.x + cell.width < edge)
            return false;
        if (x < edge) {
            width -= edge - x;
            x = edge;
        }
        if (width <= 0)
            return false;
    }
    caret = wxRect(x, cell.y, width, cell.height);
    return true;
}

ViewCaret::ViewCaret(HexWnd& view) : m_view(view), m_state(view.State()), m_timer(this)
{
    Bind(wxEVT_TIMER, &ViewCaret::OnTimer, this, m_timer.GetId());
}

void ViewCaret::Update()
{
    wxRect rect;
    bool insertMode = GetAppSettings().bInsertMode;
    if (!m_state.GetDocument() || !PlaceCaret(m_state.GetViewGeometry(), m_state.GetCursor(),
                                              m_state.GetDigit(), insertMode, rect)) {
        Hide(CaretState::OutOfView);
        return;
    }
    // Refreshing before and after Place repaints both the old and the new rectangle.
    Refresh();
    m_caret.Place(rect);
    Refresh();
    Show(CaretState::OutOfView);
}

void ViewCaret::Hide(int reason)
{
    if (m_caret.Hide(reason)) {
        m_timer.Stop();
        Refresh();
    }
}

void ViewCaret::Show(int reason)
{
    bool shows = m_caret.Show(reason);
    // While another reason still hides the caret, nothing is painted or started.
    if (!m_caret.IsShown())
        return;
    if (shows)
        Refresh();
    if (!m_timer.IsRunning()) {
        int blink = wxCaret::GetBlinkTime();
        // A blink time of 0 or less keeps the caret steady, with no timer.
        if (blink > 0)
            m_timer.Start(blink);
    }
}

void ViewCaret::Refresh()
{
    if (m_view.IsCreated() && m_caret.IsPlaced()) {
        wxRect rect = m_caret.GetRect();
        m_view.Refresh(false, &rect);
    }
}

void ViewCaret::OnTimer(wxTimerEvent&)
{
    if (m_caret.Blink())
        Refresh();
    else
        m_timer.Stop();
}
