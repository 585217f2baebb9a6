// Top-level windows that the window manager never gives the keyboard focus, and one that asks
// for it back.
#pragma once

class wxTopLevelWindow;

// Before the window is shown: it takes no focus when it maps, when clicked, nor when the
// window manager looks for a window to focus after another one went away.
void RefuseFocus(wxTopLevelWindow& window);

// Puts a shown window above the others without activating it.
void RaiseWithoutFocus(wxTopLevelWindow& window);

// Puts a shown window above the others and asks for the keyboard, as of now: a window manager
// that has given the keyboard to another window since the user's last input in ours (when a
// dialog closed, its owner) refuses a request dated by that input.
void BringUpWithFocus(wxTopLevelWindow& window);
