// The area a window's paint covers, as GTK gives it: wxWidgets hands a paint handler only
// the bounding box of GTK's rectangles, so a frame whose two distant children repaint gets
// a box over everything between them.
#pragma once

#include <wx/region.h>

class wxWindow;

// During a paint of `window`, the rectangles GTK paints, in its client coordinates; at other
// times, or when GTK gives no list, the window's update region.
wxRegion PaintedRegion(const wxWindow& window);
