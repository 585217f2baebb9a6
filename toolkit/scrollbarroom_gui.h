// What GTK needs of a window that shows its own scroll bars.
#pragma once

class wxWindow;

// Raises a size asked of `window` (a width or height of -1 is left as it is) to the least at
// which each of its scroll bars gets its least length beside the other one: GTK gives a bar
// what the window leaves it and complains, at every layout, of a bar that gets less. A window
// without scroll bars of its own keeps any size.
void RaiseToScrollBarsRoom(wxWindow& window, int& width, int& height);

// A window that the toolkit moved into a shown parent is shown only at the next idle time;
// until then GTK has not realised it, and a key that it gets as the focused window makes GTK
// complain and never reaches the program. Shows such a window now; nothing for any other.
void ShowMovedWindowNow(wxWindow& window);
