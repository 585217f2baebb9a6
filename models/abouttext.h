// The text of the about box: what the program is, how it was built, where it runs from and
// the libraries it is built on.
#pragma once

#include <wx/string.h>

// `programFolder`: the folder of the running program; `currentDirectory`: the working folder.
wxString AboutText(const wxString& programFolder, const wxString& currentDirectory);
