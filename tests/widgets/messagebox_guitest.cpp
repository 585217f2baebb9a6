// A message box shown for real: whatever its text, it fits on the screen, and its title bar
// says whose it is.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>

#include "widgets/wxprompts_gui.h"

namespace {

// Waits in the box's own loop for it to be on the screen, keeps its width and closes it.
struct BoxWatch {
    int width = -1;
    int polls = 0;
};

gboolean MeasureAndClose(gpointer data)
{
    auto* watch = static_cast<BoxWatch*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* node = windows; node; node = node->next)
        if (GTK_IS_MESSAGE_DIALOG(node->data) && gtk_widget_get_mapped(GTK_WIDGET(node->data)))
            box = GTK_WIDGET(node->data);
    g_list_free(windows);
    // Thirty seconds at most: only a fault keeps the box away that long.
    if (!box && ++watch->polls < 1500)
        return G_SOURCE_CONTINUE;
    if (box) {
        watch->width = gdk_window_get_width(gtk_widget_get_window(box));
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    }
    return G_SOURCE_REMOVE;
}

TEST(MessageBox, AVeryLongFileNameKeepsTheBoxOnTheScreen)
{
    const wxString path = "/tmp/" + wxString(100000, 'n') + ".bin";
    BoxWatch watch;
    g_timeout_add(20, MeasureAndClose, &watch);
    WxPrompts().ShowMessage("Couldn't open " + path + ".\nError code 2", "Message");
    const int screen = wxDisplay(0u).GetGeometry().width;
    ASSERT_GT(watch.width, 0) << "the box never showed";
    EXPECT_LE(watch.width, screen);
}

// The title of the box on the screen, read once it is the wanted one or a limit passed.
struct TitleWatch {
    wxString wanted;
    wxString title;
    int polls = 0;
};

gboolean ReadTitleAndClose(gpointer data)
{
    auto* watch = static_cast<TitleWatch*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* node = windows; node; node = node->next)
        if (GTK_IS_MESSAGE_DIALOG(node->data) && gtk_widget_get_mapped(GTK_WIDGET(node->data)))
            box = GTK_WIDGET(node->data);
    g_list_free(windows);
    if (box) {
        const gchar* title = gtk_window_get_title(GTK_WINDOW(box));
        watch->title = title ? wxString::FromUTF8(title) : wxString();
    }
    // Thirty seconds at most: only a fault keeps the box or its title away that long.
    if ((!box || watch->title != watch->wanted) && ++watch->polls < 1500)
        return G_SOURCE_CONTINUE;
    if (box)
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

// wxGTK shows no title for its own default caption, the one most boxes here pass.
TEST(MessageBox, TheTitleBarShowsTheCaptionOrTheProgramsName)
{
    const std::pair<wxString, wxString> cases[] = {
        {"Message", "Message"}, {"O.Hex", "O.Hex"}, {"", "O. Hex"}};
    for (const auto& [caption, title] : cases) {
        TitleWatch watch;
        watch.wanted = title;
        g_timeout_add(20, ReadTitleAndClose, &watch);
        WxPrompts().ShowMessage("Couldn't seek to x20.", caption);
        EXPECT_EQ(watch.title, title) << "captioned \"" << caption << "\"";
    }
}

} // namespace
