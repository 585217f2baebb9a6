// The names chosen in the toolkit's file dialog, read from GTK's chooser in the file system's
// own bytes.
#pragma once

#include <wx/arrstr.h>

class wxWindow;

// The names the file dialog `dialog` holds, each through the file-name conversion, so that a
// name whose bytes are not UTF-8 comes through whole (the toolkit's own reading drops it).
// Empty when `dialog` is no GTK file chooser or holds no name.
wxArrayString ChosenFileNames(wxWindow& dialog);
