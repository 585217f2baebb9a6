// The frame's docking manager. The toolkit gives the frame a paint for whatever its panes'
// windows repaint, and wxAuiManager redraws every caption, sash and border for each such
// paint; this one draws only the parts that the paint reaches outside the panes' windows,
// and nothing for a paint that lies inside them.
#pragma once

#include <wx/aui/framemanager.h>

class DockingManager : public wxAuiManager {
public:
    // Also stops the frame's background from being erased before each paint: the manager
    // draws all of the frame's own area, and the erase drew nothing.
    void SetManagedWindow(wxWindow* frame);
    // Sets the size of the dock at `direction`, `layer` and `row` when the manager has one;
    // a dock made later takes its size from its panes' best sizes.
    void SetDockSize(int direction, int layer, int row, int size);
    // That dock's size; -1 when the manager has none.
    int GetDockSize(int direction, int layer, int row) const;

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
