/*
 * Raises a requested size to what a GTK scrolled window's own bars need, using their minimum sizes
 * plus the window's CSS border and padding, and shows a moved window without waiting for idle
 * time.
 */
#include "toolkit/scrollbarroom_gui.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/window.h>

void RaiseToScrollBarsRoom(wxWindow& window, int& width, int& height)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget))
        return;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    // Each bar gives its minimum length along its axis and its minimum thickness across it;
    // `natural` only takes the unused natural sizes, and a missing bar counts as 0.
    int vLength = 0, vThickness = 0, hLength = 0, hThickness = 0, natural = 0;
    if (GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled)) {
        gtk_widget_get_preferred_height(bar, &vLength, &natural);
        gtk_widget_get_preferred_width(bar, &vThickness, &natural);
    }
    if (GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scrolled)) {
        gtk_widget_get_preferred_width(bar, &hLength, &natural);
        gtk_widget_get_preferred_height(bar, &hThickness, &natural);
    }
    // A frame drawn around the bars (a text box's) takes its share.
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GtkBorder border, padding;
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    // The horizontal bar's length sits beside the vertical bar's thickness: with hLength 40,
    // vThickness 10 and a border of 1 on each side, a width of 30 becomes 52.
    if (width >= 0)
        width = std::max(width, hLength + vThickness + border.left + border.right +
                                    padding.left + padding.right);
    if (height >= 0)
        height = std::max(height, vLength + hThickness + border.top + border.bottom +
                                      padding.top + padding.bottom);
}

void ShowMovedWindowNow(wxWindow& window)
{
    window.GTKShowFromOnIdle();
}
