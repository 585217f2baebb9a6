/*
 * Appends at the buffer's end iterator rather than at the insert mark, so GTK leaves the caret and
 * selection alone; single-line controls go through wxWidgets' AppendText.
 */
#include "toolkit/textappend_gui.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

void AppendToTextCtrl(wxTextCtrl& control, const char* text, size_t length)
{
    GtkWidget* widget = control.GetConnectWidget();
    if (!control.IsMultiLine() || !GTK_IS_TEXT_VIEW(widget)) {
        control.AppendText(wxString::FromUTF8(text, length));
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, text, int(length));
}
