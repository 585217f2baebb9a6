// A top-level window's position that a window manager keeps: it places a new window as it
// likes, but moves a shown one where asked.
#pragma once

#include <functional>

#include <wx/gdicmn.h>

class wxTopLevelWindow;

// Before the window is first shown: once the window manager has it on the screen, its frame's
// top-left corner goes to `position()`, asked then: the size of the window manager's frame
// around it is known by that time.
void SetUserPosition(wxTopLevelWindow& window, std::function<wxPoint()> position);
