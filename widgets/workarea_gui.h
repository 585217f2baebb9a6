// Keeping top-level windows inside the screen's work area: the screen less its panels.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

// The work area of the display that holds the middle of `rect`, or the first display's.
wxRect WorkAreaAround(const wxRect& rect);

// `rect` no larger than `area`, moved as little as it takes to lie inside it.
wxRect FitInArea(wxRect rect, const wxRect& area);

// Caps the shown window's size, or the least size it is about to grow to, to its work area
// and moves it inside it; true when it had to.
bool KeepInsideWorkArea(wxTopLevelWindow& window);
