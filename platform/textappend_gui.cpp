/*
 * Appends text to a wxTextCtrl or replaces it, taking UTF-8 bytes with an explicit length. When
 * the control is multi-line and its GTK widget is a text view, both functions work on the GTK text
 * buffer directly; otherwise they fall back to the wxWidgets calls.
 */
#include "platform/textappend_gui.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

void AppendToTextCtrl(wxTextCtrl& control, const char* text, size_t length)
{
    GtkWidget* widget = control.GetConnectWidget();
    // Single-line controls, and widgets that are not GTK text views, have no GtkTextBuffer to
    // write to, so they go through wxWidgets.
    if (!control.IsMultiLine() || !GTK_IS_TEXT_VIEW(widget)) {
        control.AppendText(wxString::FromUTF8(text, length));
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // The length is passed, so `text` needs no terminating zero byte.
    gtk_text_buffer_insert(buffer, &end, text, int(length));
}

void ReplaceTextCtrlText(wxTextCtrl& control, const char* text, size_t length)
{
    GtkWidget* widget = control.GetConnectWidget();
    if (!control.IsMultiLine() || !GTK_IS_TEXT_VIEW(widget)) {
        // ChangeValue, unlike SetValue, sends no text-changed event.
        control.ChangeValue(wxString::FromUTF8(text, length));
        return;
    }
    GtkTextView* view = GTK_TEXT_VIEW(widget);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    gtk_text_buffer_set_text(buffer, text, int(length));
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    // Puts the caret at the start of the new text. The adjustments below move the view there as
    // well.
    gtk_text_buffer_place_cursor(buffer, &start);
    // Straight to the start: scrolling to the caret would animate there.
    for (GtkAdjustment* adjustment : {gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view)),
                                      gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view))})
        if (adjustment)
            gtk_adjustment_set_value(adjustment, gtk_adjustment_get_lower(adjustment));
}
