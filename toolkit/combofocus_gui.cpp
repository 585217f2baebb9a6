/*
 * Changes the keyboard behaviour of wx controls by walking their GTK widget trees. Each public
 * function takes the control's native widget and, if it is a container, visits every child,
 * internal ones included, recursing into nested containers. Toggle buttons under a combo box stop
 * taking focus, and radio buttons get a focus handler that chooses them. Toggle buttons under any
 * window get a key handler that clicks the toplevel's default button on Return. Handlers are
 * connected on each call, so calling a function twice on one control connects them twice.
 */
#include "toolkit/combofocus_gui.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/window.h>

namespace {

// GTK radio and check buttons are toggle buttons too, so any of them inside the combo stops taking
// focus, not only its drop-down arrow.
void TakeButtonsOutOfTabOrder(GtkWidget* widget, gpointer)
{
    if (GTK_IS_TOGGLE_BUTTON(widget))
        gtk_widget_set_can_focus(widget, FALSE);
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), TakeButtonsOutOfTabOrder, nullptr);
}

// Set only when inactive, so a button already chosen gets no second toggled signal; FALSE lets GTK
// go on with its own focus handling.
gboolean ChooseOnFocus(GtkWidget* button, GdkEvent*, gpointer)
{
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
    return FALSE;
}

void ChooseRadioButtonsOnFocus(GtkWidget* widget, gpointer)
{
    if (GTK_IS_RADIO_BUTTON(widget))
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(ChooseOnFocus), nullptr);
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), ChooseRadioButtonsOnFocus, nullptr);
}

gboolean PressDefaultOnReturn(GtkWidget* button, GdkEventKey* key, gpointer)
{
    const bool enter = key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter ||
                       key->keyval == GDK_KEY_ISO_Enter;
    // With any modifier held, such as Ctrl+Return, the key is left to the button's usual handling.
    if (!enter || (key->state & gtk_accelerator_get_default_mod_mask()) != 0)
        return FALSE;
    GtkWidget* top = gtk_widget_get_toplevel(button);
    GtkWidget* defaultButton = GTK_IS_WINDOW(top) ? gtk_window_get_default_widget(GTK_WINDOW(top))
                                             : nullptr;
    // With no default, a default that is no button, or one that is insensitive, FALSE lets Return
    // act as it would on the focused button.
    if (!defaultButton || !GTK_IS_BUTTON(defaultButton) || !gtk_widget_is_sensitive(defaultButton))
        return FALSE;
    // Clicked at once: the button's own activation shows it pressed for a quarter of a second
    // first, as Return in a dialog's text box no longer does (ReturnClicksAtOnce).
    gtk_button_clicked(GTK_BUTTON(defaultButton));
    return TRUE;
}

void PressDefaultFromButtons(GtkWidget* widget, gpointer)
{
    // Radio and check buttons are toggle buttons in GTK, so Return on any of them presses the
    // default.
    if (GTK_IS_TOGGLE_BUTTON(widget))
        g_signal_connect(widget, "key-press-event", G_CALLBACK(PressDefaultOnReturn), nullptr);
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), PressDefaultFromButtons, nullptr);
}

} // namespace

void KeepTabOffDropDownButton(wxComboBox& box)
{
    auto* widget = static_cast<GtkWidget*>(box.GetHandle());
    if (widget && GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), TakeButtonsOutOfTabOrder, nullptr);
}

void ChooseRadioItemsOnFocus(wxRadioBox& box)
{
    auto* widget = static_cast<GtkWidget*>(box.GetHandle());
    if (widget && GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), ChooseRadioButtonsOnFocus, nullptr);
}

void ReturnPressesDefaultButton(wxWindow& list)
{
    auto* widget = static_cast<GtkWidget*>(list.GetHandle());
    if (widget && GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), PressDefaultFromButtons, nullptr);
}
