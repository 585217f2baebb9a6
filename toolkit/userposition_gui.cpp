/*
 * Moves a top-level window once it is first mapped, through a one-shot map-event handler that asks
 * for the position only then and frees its own state when disconnected.
 */
#include "toolkit/userposition_gui.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace {

struct Position {
    std::function<wxPoint()> where;
    gulong handler;
};

gboolean MoveOnceMapped(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* position = static_cast<Position*>(data);
    // The position is fetched before disconnecting, since disconnecting destroys `position`;
    // returning FALSE lets other map-event handlers run too.
    const wxPoint point = position->where();
    // Disconnecting frees `data`.
    g_signal_handler_disconnect(widget, position->handler);
    gtk_window_move(GTK_WINDOW(widget), point.x, point.y);
    return FALSE;
}

} // namespace

void SetUserPosition(wxTopLevelWindow& window, std::function<wxPoint()> position)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    auto* moving = new Position{std::move(position), 0};
    moving->handler = g_signal_connect_data(
        widget, "map-event", G_CALLBACK(MoveOnceMapped), moving,
        [](gpointer data, GClosure*) { delete static_cast<Position*>(data); }, GConnectFlags(0));
}
