/*
 * Reads the default GDK display's name as UTF-8, or an empty string without either.
 */
#include "toolkit/displayname_gui.h"

#include <gdk/gdk.h>

wxString CurrentDisplayName()
{
    GdkDisplay* display = gdk_display_get_default();
    const char* name = display ? gdk_display_get_name(display) : nullptr;
    return name ? wxString::FromUTF8(name) : wxString();
}
