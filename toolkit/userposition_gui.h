// A top-level window's position that a window manager keeps: it places a new window as it
// likes, but moves a shown one where asked.
#pragma once

class wxTopLevelWindow;

// Before the window is first shown: once the window manager has it on the screen, its frame's
// top-left corner goes to (x, y).
void SetUserPosition(wxTopLevelWindow& window, int x, int y);
