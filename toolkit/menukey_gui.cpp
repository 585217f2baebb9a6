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

} // namespace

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
