// The name of the display the GUI runs on.
#pragma once

#include <wx/string.h>

// As the windowing system names it (":0" on X11, "wayland-0" on Wayland); empty without one.
wxString CurrentDisplayName();
