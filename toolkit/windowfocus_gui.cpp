#include "toolkit/windowfocus_gui.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

void RefuseFocus(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), FALSE);
    // A window that refuses the input but offers WM_TAKE_FOCUS still counts as one to focus:
    // the window manager would pick it when another window goes away, and GTK would then
    // decline, leaving the focus nowhere.
    gtk_widget_realize(widget);
    GdkWindow* native = gtk_widget_get_window(widget);
    if (!native || !GDK_IS_X11_WINDOW(native))
        return;
    Display* display = GDK_WINDOW_XDISPLAY(native);
    Atom protocols[] = {XInternAtom(display, "WM_DELETE_WINDOW", False),
                        XInternAtom(display, "_NET_WM_PING", False)};
    XSetWMProtocols(display, GDK_WINDOW_XID(native), protocols, 2);
}

void RaiseWithoutFocus(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr;
    if (native)
        gdk_window_raise(native);
}

void BringUpWithFocus(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!native || !GDK_IS_X11_WINDOW(native) || !GTK_IS_WINDOW(widget)) {
        window.Raise();
        return;
    }
    gtk_window_present_with_time(GTK_WINDOW(widget), gdk_x11_get_server_time(native));
}
