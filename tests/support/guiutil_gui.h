// Helpers for tests that drive real windows.
#pragma once

#include <wx/image.h>
#include <wx/window.h>

// Lets the toolkit handle what is pending: queued events, idle handlers, painting.
void PumpEvents();

// What the window shows on screen, read back from the display.
wxImage CaptureWindow(wxWindow* window);
