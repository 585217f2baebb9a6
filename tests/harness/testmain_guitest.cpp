// What the GUI test main makes of the toolkits' complaints.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/stattext.h>

namespace {

TEST(GuiTestMain, AGtkCriticalFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(gtk_widget_show(nullptr), "GTK_IS_WIDGET");
}

TEST(GuiTestMain, AGObjectWarningFailsTheTest)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "warning");
    auto* label = new wxStaticText(frame, wxID_ANY, "label");
    GObject* widget = G_OBJECT(label->GetHandle());
    EXPECT_NONFATAL_FAILURE(g_object_set(widget, "no-such-property", 1, nullptr),
                            "no-such-property");
    frame->Destroy();
}

TEST(GuiTestMain, AToolkitAssertionFailsTheTest)
{
    // A size given for an int: the toolkit's own settings reader makes this mistake.
    EXPECT_NONFATAL_FAILURE(wxString::Format("%d", size_t(2)), "format specifier");
}

} // namespace
