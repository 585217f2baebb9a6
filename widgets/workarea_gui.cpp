/*
 * Keeps top-level windows on screen. It finds the work area of the display holding a rectangle's
 * centre, shrinks and shifts the rectangle into it, and resizes a window only when the result
 * differs from its current rectangle.
 */
#include "widgets/workarea_gui.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/toplevel.h>

wxRect WorkAreaAround(const wxRect& rect)
{
    const int display = wxDisplay::GetFromPoint(rect.GetPosition() + rect.GetSize() / 2);
    // A centre that lies on no display falls back to display 0.
    return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

wxRect FitInArea(wxRect rect, const wxRect& area)
{
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    // With an area at x 0 and 1920 wide, a 500-wide rectangle at x 1600 meets an upper bound of
    // 1420, so x becomes 1420.
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    return rect;
}

bool KeepInsideWorkArea(wxTopLevelWindow& window)
{
    // Hidden, maximized, full-screen and iconized windows are left alone.
    if (!window.IsShown() || window.IsMaximized() || window.IsFullScreen() || window.IsIconized())
        return false;
    wxRect rect = window.GetRect();
    // It may not have grown to a new least size yet.
    const wxSize least = window.GetMinSize();
    rect.SetSize(wxSize(std::max(rect.width, least.x), std::max(rect.height, least.y)));
    const wxRect fitted = FitInArea(rect, WorkAreaAround(rect));
    if (fitted == window.GetRect())
        return false;
    window.SetSize(fitted);
    return true;
}
