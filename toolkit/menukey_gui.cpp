#include "toolkit/menukey_gui.h"

#include <vector>

#include <gtk/gtk.h>
#include <wx/menuitem.h>

namespace {

GtkAccelLabel* AccelLabelOf(const wxMenuItem& item)
{
    GtkWidget* widget = item.GetMenuItem();
    GtkWidget* child = widget ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
    return child && GTK_IS_ACCEL_LABEL(child) ? GTK_ACCEL_LABEL(child) : nullptr;
}

struct Binding {
    GtkAccelGroup* group;
    GtkAccelKey key;
};

// The keys GTK binds to the item's widget.
std::vector<Binding> BindingsOf(GtkWidget* widget)
{
    std::vector<Binding> bindings;
    GList* closures = gtk_widget_list_accel_closures(widget);
    for (GList* node = closures; node; node = node->next) {
        auto* closure = static_cast<GClosure*>(node->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        const auto same = [](GtkAccelKey*, GClosure* candidate, gpointer wanted) -> gboolean {
            return candidate == wanted;
        };
        if (GtkAccelKey* key = group ? gtk_accel_group_find(group, same, closure) : nullptr)
            bindings.push_back({group, *key});
    }
    g_list_free(closures);
    return bindings;
}

// The modifiers of a key press that choose its binding: those held, less the ones the key's
// symbol needs (Shift for "+" on a key whose plain symbol is "="). One that only changes the
// case of a letter counts, as bindings name Shift for it.
guint BindingModifiers(const GdkEventKey& event)
{
    const guint held = event.state & gtk_accelerator_get_default_mod_mask();
    GdkKeymap* keymap = gdk_keymap_get_for_display(
        event.window ? gdk_window_get_display(event.window) : gdk_display_get_default());
    guint modifiers = held;
    for (guint bit = 1; bit != 0 && bit <= held; bit <<= 1) {
        if (!(held & bit))
            continue;
        guint without = 0;
        if (gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode,
                                                GdkModifierType(event.state & ~bit), event.group,
                                                &without, nullptr, nullptr, nullptr) &&
            gdk_keyval_to_lower(without) != gdk_keyval_to_lower(event.keyval))
            modifiers &= ~bit;
    }
    return modifiers;
}

// Asked before a key bound to the item runs it, in place of the toolkit's own answer, which
// lets every bound key run its item even while the menu bar is hidden: a press whose
// modifiers are not those of one of the item's bindings does not run it. The key itself GTK
// has matched.
gboolean CanActivateOnlyExactly(GtkWidget* widget, guint, gpointer)
{
    bool exact = true;
    if (GdkEvent* event = gtk_get_current_event()) {
        if (event->type == GDK_KEY_PRESS) {
            const guint modifiers = BindingModifiers(event->key);
            exact = false;
            for (const Binding& binding : BindingsOf(widget))
                exact = exact || guint(binding.key.accel_mods &
                                       gtk_accelerator_get_default_mod_mask()) == modifiers;
        }
        gdk_event_free(event);
    }
    // True ends the question; false would let the default handler answer it.
    if (!exact)
        g_signal_stop_emission_by_name(widget, "can-activate-accel");
    return exact;
}

} // namespace

void MatchMenuKeysExactly(wxMenuItem& item)
{
    GtkWidget* widget = item.GetMenuItem();
    if (!widget)
        return;
    const guint question = g_signal_lookup("can-activate-accel", GTK_TYPE_WIDGET);
    while (const gulong handler =
               g_signal_handler_find(widget, G_SIGNAL_MATCH_ID, question, 0, nullptr, nullptr, nullptr))
        g_signal_handler_disconnect(widget, handler);
    g_signal_connect(widget, "can-activate-accel", G_CALLBACK(CanActivateOnlyExactly), nullptr);
}

void ShowMenuKeyUnbound(wxMenuItem& item)
{
    GtkWidget* widget = item.GetMenuItem();
    GtkAccelLabel* label = AccelLabelOf(item);
    if (!widget || !label)
        return;
    for (const Binding& binding : BindingsOf(widget)) {
        gtk_widget_remove_accelerator(widget, binding.group, binding.key.accel_key,
                                      binding.key.accel_mods);
        gtk_accel_label_set_accel(label, binding.key.accel_key, binding.key.accel_mods);
    }
}

void RemoveMenuKeys(wxMenuItem& item)
{
    GtkWidget* widget = item.GetMenuItem();
    if (!widget)
        return;
    for (const Binding& binding : BindingsOf(widget))
        gtk_widget_remove_accelerator(widget, binding.group, binding.key.accel_key,
                                      binding.key.accel_mods);
    if (GtkAccelLabel* label = AccelLabelOf(item))
        gtk_accel_label_set_accel(label, 0, GdkModifierType(0));
}

wxString ShownMenuKey(const wxMenuItem& item)
{
    GtkAccelLabel* label = AccelLabelOf(item);
    if (!label)
        return wxString();
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    gtk_accel_label_get_accel(label, &key, &mods);
    if (key == 0)
        return wxString();
    gchar* text = gtk_accelerator_get_label(key, mods);
    const wxString shown = wxString::FromUTF8(text);
    g_free(text);
    return shown;
}
