#include "hexview/caret.h"

#include "hexview/linegeometry.h"

bool CaretState::Hide(int reason)
{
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
    int x = cell.x + 1;
    if (pane.m_charsPerCell > 1)
        x += pane.m_charWidth * digit;
    int width = insertMode && digit == 0 ? 2 : pane.m_charWidth;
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
