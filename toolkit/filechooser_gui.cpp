/*
 * Reads the file names from the GTK chooser behind a wx dialog, converting each from file-system
 * bytes with wxConvFile.
 */
#include "toolkit/filechooser_gui.h"

#include <gtk/gtk.h>
#include <wx/window.h>

wxArrayString ChosenFileNames(wxWindow& dialog)
{
    wxArrayString names;
    GtkWidget* widget = dialog.GetHandle();
    if (!widget || !GTK_IS_FILE_CHOOSER(widget))
        return names;
    // GTK returns a new list of new strings: each string is freed once converted, and then the
    // list itself.
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(widget));
    for (GSList* item = chosen; item; item = item->next) {
        names.Add(wxString(static_cast<const char*>(item->data), wxConvFile));
        g_free(item->data);
    }
    g_slist_free(chosen);
    return names;
}
