#include <gtest/gtest.h>
#include <wx/frame.h>

#include "support/guiutil_gui.h"

// A shown window gets a real size from the display server.
TEST(GuiSmoke, FrameShowsOnTheDisplay)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Oxbow Hex", wxDefaultPosition, wxSize(320, 200));
    frame->Show();
    PumpEvents();
    EXPECT_TRUE(frame->IsShownOnScreen());
    EXPECT_GT(frame->GetClientSize().x, 0);
    wxImage shot = CaptureWindow(frame);
    EXPECT_TRUE(shot.IsOk());
    frame->Destroy();
    PumpEvents();
}
