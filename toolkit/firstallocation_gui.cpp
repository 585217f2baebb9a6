#include "toolkit/firstallocation_gui.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/toplevel.h>

void AllocateBeforeFirstShow(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_realized(widget))
        return;
    // GTK allocates only what it was asked for first.
    GtkRequisition least, natural;
    gtk_widget_get_preferred_size(widget, &least, &natural);
    // Unmapped, this is the size GTK will ask the window manager for.
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    GtkAllocation allocation = {0, 0, std::max(width, least.width), std::max(height, least.height)};
    gtk_widget_size_allocate(widget, &allocation);
}
