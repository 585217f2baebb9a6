// The most-recent-first history lists behind the entry boxes that remember what was typed.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Puts `text` (also an empty one) at the front of `history`. An entry equal to it (compared
// case-sensitively) moves to the front instead of being repeated. With `maximumCount` above 0
// the list is then cut to that many entries; 0 or less keeps them all.
void PushRecentEntry(wxArrayString& history, const wxString& text, int maximumCount);
