/*
 * Turns a context menu event's screen position into a point in a window's client coordinates.
 */
#include "widgets/contextmenu_gui.h"

#include <wx/window.h>

wxPoint ContextMenuPoint(const wxWindow& window, const wxContextMenuEvent& event)
{
    const wxPoint position = event.GetPosition();
    return position == wxDefaultPosition ? wxDefaultPosition : window.ScreenToClient(position);
}
