/*
 * Turns GTK's clip rectangles for the paint under way into a wxRegion; outside a paint, or when
 * cairo gives no rectangle list, it falls back to the window's update region.
 */
#include "toolkit/paintregion_gui.h"

#include <cmath>

#include <cairo.h>
#include <wx/window.h>

wxRegion PaintedRegion(const wxWindow& window)
{
    cairo_t* context = window.GTKPaintContext();
    if (!context)
        return window.GetUpdateRegion();
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
    if (list->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(list);
        return window.GetUpdateRegion();
    }
    wxRegion region;
    for (int i = 0; i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        // Each rectangle is rounded outward so a fractional edge stays covered: x 1.5 with width 2
        // becomes x 1, width 3.
        const int x = int(std::floor(r.x)), y = int(std::floor(r.y));
        region.Union(x, y, int(std::ceil(r.x + r.width)) - x, int(std::ceil(r.y + r.height)) - y);
    }
    cairo_rectangle_list_destroy(list);
    return region;
}
