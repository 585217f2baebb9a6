// Putting a text where another program can paste it.
#pragma once

class wxString;

// Puts `text` on the clipboard, or makes it X's primary selection (what a middle click
// pastes) for `primary`; nothing happens when the clipboard can't be opened.
void PutTextOnClipboard(const wxString& text, bool primary = false);
