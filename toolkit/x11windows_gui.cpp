/*
 * Lists the titled, process-owning top-level windows of the X11 display behind GDK, from the
 * window manager's _NET_CLIENT_LIST or else by walking the root's children, reading titles,
 * transient hints and sizes with Xlib under a GDK error trap. It also maps a wxWindow to its X11
 * id.
 */
#include "toolkit/x11windows_gui.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The items of a window property of `type` in 32-bit format (Xlib hands them out as longs).
std::vector<unsigned long> CardinalProperty(Display* display, Window window, Atom property,
                                            Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Asks for up to 65536 32-bit items from offset 0 without deleting the property; a failed
    // request or another type or format leaves the list empty, and the data is freed either way.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        // With format 32 Xlib stores each item in a long, so `count` items are read as unsigned
        // longs even where long is 64 bits.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::string WindowTitle(Display* display, Window window)
{
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    // The UTF-8 _NET_WM_NAME is preferred; an empty or absent one falls back to the legacy
    // WM_NAME, converted to UTF-8.
    if (XGetWindowProperty(display, window, netWmName, 0, 1 << 16, False, utf8String,
                           &actualType, &format, &count, &after, &data) == Success &&
        data && actualType == utf8String && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;

    XTextProperty name;
    if (XGetWMName(display, window, &name) && name.value) {
        char** list = nullptr;
        int listCount = 0;
        // A positive result counts characters that could not be converted, so any value from
        // Success up still gives text; only the first string of the list is taken.
        if (Xutf8TextPropertyToTextList(display, &name, &list, &listCount) >= Success &&
            list && listCount > 0 && list[0])
            title = list[0];
        if (list)
            XFreeStringList(list);
        XFree(name.value);
    }
    return title;
}

uint64_t WindowArea(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0;
    // Widened before multiplying so width times height cannot overflow int; a window whose
    // attributes cannot be read has area 0.
    return uint64_t(attributes.width) * uint64_t(attributes.height);
}

bool IsTransient(Display* display, Window window)
{
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) && owner != 0;
}

bool IsWindowViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    // IsViewable means the window and every ancestor are mapped; a failed query counts as not
    // viewable.
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Without a window manager's client list: the viewable children of the root, or the first
// child of each that names a process (a window manager's frame holds the client inside).
std::vector<Window> ViewableTopLevelWindows(Display* display, Window root, Atom pidAtom)
{
    std::vector<Window> windows;
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        if (!IsWindowViewable(display, children[i]))
            continue;
        // A root child that names a process is taken as it is; otherwise its own children, one
        // level down only, are searched and the first naming a process stands for it.
        if (!CardinalProperty(display, children[i], pidAtom, XA_CARDINAL).empty()) {
            windows.push_back(children[i]);
            continue;
        }
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount)) {
            for (unsigned int j = 0; j < innerCount; ++j)
                if (!CardinalProperty(display, inner[j], pidAtom, XA_CARDINAL).empty()) {
                    windows.push_back(inner[j]);
                    break;
                }
        }
        if (inner)
            XFree(inner);
    }
    if (children)
        XFree(children);
    return windows;
}

} // namespace

std::vector<DisplayWindowTitle> ListDisplayWindowTitles()
{
    std::vector<DisplayWindowTitle> titles;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return titles;
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    // Windows may vanish while we look at them; their errors are expected and ignored.
    gdk_x11_display_error_trap_push(gdkDisplay);

    Window root = DefaultRootWindow(display);
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<Window> windows;
    // An empty or missing client list, as without a window manager, switches to walking the root's
    // children.
    for (unsigned long window : CardinalProperty(
             display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW))
        windows.push_back(static_cast<Window>(window));
    if (windows.empty())
        windows = ViewableTopLevelWindows(display, root, pidAtom);

    for (Window window : windows) {
        // A window without _NET_WM_PID or without a title is skipped; only the first pid item is
        // kept, cut to 32 bits.
        std::vector<unsigned long> pid = CardinalProperty(display, window, pidAtom, XA_CARDINAL);
        if (pid.empty())
            continue;
        std::string title = WindowTitle(display, window);
        if (!title.empty())
            titles.push_back(DisplayWindowTitle{static_cast<uint32_t>(pid[0]), title, window,
                                                IsTransient(display, window),
                                                WindowArea(display, window)});
    }
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return titles;
}

unsigned long X11WindowId(const wxWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    // An unrealised widget has no GdkWindow and a non-X11 one has no XID; both give 0.
    if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow))
        return gdk_x11_window_get_xid(gdkWindow);
    return 0;
}
