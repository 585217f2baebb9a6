// A part of the hex view that takes keys. The view hands every key it gets to its parts in
// order and stops at the first that used it; a part answers false for a key it leaves to the
// next.
#pragma once

#include <wx/event.h>

class KeyPart {
public:
    virtual ~KeyPart() = default;

    // A key pressed (EVT_KEY_DOWN); true when the part used it.
    virtual bool OnKeyDown(const wxKeyEvent&) { return false; }
    // A character (EVT_CHAR); true when the part used it.
    virtual bool OnChar(const wxKeyEvent&) { return false; }
};
