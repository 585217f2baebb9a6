/*
 * Maps the desktop's antialiasing onto FontSmoothing. The screen's cairo font options decide
 * first, and GTK's Xft settings decide when those leave the antialiasing at its default.
 */
#include "toolkit/fontsmoothing_gui.h"

#include <gtk/gtk.h>

FontSmoothing QueryDesktopFontSmoothing()
{
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return FontSmoothing::Unknown;
    if (const cairo_font_options_t* options = gdk_screen_get_font_options(screen)) {
        switch (cairo_font_options_get_antialias(options)) {
        case CAIRO_ANTIALIAS_NONE:
            return FontSmoothing::Off;
        case CAIRO_ANTIALIAS_GRAY:
            return FontSmoothing::Grey;
        case CAIRO_ANTIALIAS_SUBPIXEL:
            return FontSmoothing::Subpixel;
        default:
            break;
        }
    }
    // The screen's options leave it open: the desktop's Xft settings decide.
    GtkSettings* settings = gtk_settings_get_for_screen(screen);
    if (!settings)
        return FontSmoothing::Unknown;
    // An antialias value of -1, or any value other than 0 or 1, gives Unknown; with antialiasing
    // on, any rgba order other than "none" means subpixel.
    gint antialias = -1;
    gchar* rgba = nullptr;
    g_object_get(settings, "gtk-xft-antialias", &antialias, "gtk-xft-rgba", &rgba, nullptr);
    FontSmoothing smoothing = FontSmoothing::Unknown;
    if (antialias == 0)
        smoothing = FontSmoothing::Off;
    else if (antialias == 1)
        smoothing = rgba && g_strcmp0(rgba, "none") != 0 ? FontSmoothing::Subpixel : FontSmoothing::Grey;
    // g_object_get handed back a copy of the string, which is freed here.
    g_free(rgba);
    return smoothing;
}
