// Reading the clipboard's text in a test. The test programs share one display and so one
// clipboard: a test holds a ClipboardTurn while it puts something there and reads it back.
#pragma once

#include <wx/string.h>

class ClipboardTurn {
public:
    ClipboardTurn();
    ~ClipboardTurn();
    ClipboardTurn(const ClipboardTurn&) = delete;
    ClipboardTurn& operator=(const ClipboardTurn&) = delete;

private:
    int m_lock = -1;
};

// The text on the clipboard; "<none>" when there is no text.
wxString ClipboardText();

// The text on the clipboard (X's primary selection for `primary`), which is then emptied;
// "<none>" when there is no text.
wxString TakeClipboardText(bool primary = false);
