// What the GUI test main makes of the toolkits' complaints.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "support/guiutil_gui.h"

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

// What GDK asks of pixman when a window is invalidated with a negative width; then a look.
void InvalidateANegativeRectangle()
{
    const cairo_rectangle_int_t rect = {0, 0, -1, 1};
    cairo_region_destroy(cairo_region_create_rectangle(&rect));
    FailForBugReportsOnStandardError();
}

// pixman writes its report to standard error itself, not through GLib's log.
TEST(GuiTestMain, APixmanBugReportFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(InvalidateANegativeRectangle(), "Invalid rectangle passed");
}

TEST(GuiTestMain, AToolkitAssertionFailsTheTest)
{
    // A size given for an int: the toolkit's own settings reader makes this mistake.
    EXPECT_NONFATAL_FAILURE(wxString::Format("%d", size_t(2)), "format specifier");
}

} // namespace
