// The window placement kept in the settings file ("WindowPlacement"): the normal (restored)
// rectangle and whether the window was maximised, as "left top width height maximised".
#pragma once

#include <wx/string.h>

struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// Five decimal integers separated by blanks. False, leaving `placement` untouched, for a text
// that does not hold all five, holds anything after them, or whose size is not positive or
// whose numbers lie outside the range a screen can have.
bool ParsePlacement(const wxString& text, WindowPlacement& placement);
wxString FormatPlacement(const WindowPlacement& placement);
