// Where a context menu opens.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

class wxWindow;

// The point, in `window`'s client coordinates, at which the menu of `event` opens: where the
// mouse was, or wxDefaultPosition (the toolkit's choice) for a menu asked for by key.
wxPoint ContextMenuPoint(const wxWindow& window, const wxContextMenuEvent& event);
