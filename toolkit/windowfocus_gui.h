// Top-level windows that the window manager never gives the keyboard focus.
#pragma once

class wxTopLevelWindow;

// Before the window is shown: it takes no focus when it maps, when clicked, nor when the
// window manager looks for a window to focus after another one went away.
void RefuseFocus(wxTopLevelWindow& window);

// Puts a shown window above the others without activating it.
void RaiseWithoutFocus(wxTopLevelWindow& window);
