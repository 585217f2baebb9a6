#include "toolkit/userposition_gui.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace {

struct Position {
    int x, y;
    gulong handler;
};

gboolean MoveOnceMapped(GtkWidget* widget, GdkEvent*, gpointer data)
{
    const Position position = *static_cast<Position*>(data);
    // Disconnecting frees `data`.
    g_signal_handler_disconnect(widget, position.handler);
    gtk_window_move(GTK_WINDOW(widget), position.x, position.y);
    return FALSE;
}

} // namespace

void SetUserPosition(wxTopLevelWindow& window, int x, int y)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    auto* position = new Position{x, y, 0};
    position->handler = g_signal_connect_data(
        widget, "map-event", G_CALLBACK(MoveOnceMapped), position,
        [](gpointer data, GClosure*) { delete static_cast<Position*>(data); }, GConnectFlags(0));
}
