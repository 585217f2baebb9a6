// The top-level windows of an X11 display and the processes that own them (_NET_WM_PID), and
// the X11 id of a window of ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class wxWindow;

struct DisplayWindowTitle {
    uint32_t pid;
    std::string title; // UTF-8, never empty
    unsigned long window; // its X11 id
    bool transient;       // it names a window it belongs to (a dialog, a tool window)
    uint64_t area;        // width times height, in pixels
};

// The titled top-level windows of the GUI's display that name their process, in the window
// manager's client order (else the stacking order of the viewable windows). Empty when the
// display is not an X11 one (Wayland) or holds no such windows.
std::vector<DisplayWindowTitle> ListDisplayWindowTitles();

// The X11 id of a window; 0 while it has no X11 window (not yet shown, or not an X11 display).
unsigned long X11WindowId(const wxWindow& window);
