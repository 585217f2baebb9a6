// The view's scroll bars, scroll commands and wheel over a file of many pages.
#include <gtest/gtest.h>
#include <wx/event.h>

#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"

namespace {

class HexScrollTest : public HexWndFixture {
protected:
    void Wheel(int rotation, int linesPerAction = 3,
               wxMouseWheelAxis axis = wxMOUSE_WHEEL_VERTICAL, bool ctrl = false)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = linesPerAction;
        event.m_wheelAxis = axis;
        event.SetControlDown(ctrl);
        event.SetEventObject(View());
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    void Bar(wxEventType type, int position = 0)
    {
        wxScrollWinEvent event(type, position, wxVERTICAL);
        event.SetEventObject(View());
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    uint64_t LastTop() const
    {
        return View()->GetLineCount() - uint64_t(View()->GetVisibleLines());
    }
};

TEST_F(HexScrollTest, WheelScrollsByNotchesAndKeepsPartialOnes)
{
    ASSERT_GT(View()->GetLineCount(), uint64_t(View()->GetVisibleLines()) + 10);
    Wheel(-120);
    EXPECT_EQ(View()->GetTopLine(), 3u);
    Wheel(120);
    EXPECT_EQ(View()->GetTopLine(), 0u);
    Wheel(120); // nothing above the first line
    EXPECT_EQ(View()->GetTopLine(), 0u);
    for (int i = 0; i < 3; ++i) // a fine wheel: 40 units, 3 lines a notch, one line each
        Wheel(-40);
    EXPECT_EQ(View()->GetTopLine(), 3u);
    Wheel(-120, -1); // a page setting scrolls a page less one line
    EXPECT_EQ(View()->GetTopLine(), 3u + uint64_t(View()->GetVisibleLines()) - 1);
}

TEST_F(HexScrollTest, SidewaysWheelAndCtrlWheelNeverScrollVertically)
{
    Wheel(-120, 3, wxMOUSE_WHEEL_HORIZONTAL);
    EXPECT_EQ(View()->GetTopLine(), 0u);
    Wheel(-120, 3, wxMOUSE_WHEEL_VERTICAL, true); // steps the font size instead
    EXPECT_EQ(View()->GetTopLine(), 0u);
}

TEST_F(HexScrollTest, ScrollBarEventsMoveTheTopLine)
{
    const uint64_t visible = uint64_t(View()->GetVisibleLines());
    Bar(wxEVT_SCROLLWIN_LINEDOWN);
    EXPECT_EQ(View()->GetTopLine(), 1u);
    Bar(wxEVT_SCROLLWIN_PAGEDOWN);
    EXPECT_EQ(View()->GetTopLine(), 1u + visible);
    Bar(wxEVT_SCROLLWIN_BOTTOM);
    EXPECT_EQ(View()->GetTopLine(), LastTop());
    Bar(wxEVT_SCROLLWIN_PAGEDOWN);
    EXPECT_EQ(View()->GetTopLine(), LastTop());
    Bar(wxEVT_SCROLLWIN_THUMBTRACK, 100);
    EXPECT_EQ(View()->GetTopLine(), 100u);
    Bar(wxEVT_SCROLLWIN_TOP);
    EXPECT_EQ(View()->GetTopLine(), 0u);
}

TEST_F(HexScrollTest, LineCommandsKeepTheCursorOnTheView)
{
    View()->Select(0, 0, 1, 0, 0);
    PostCommand(141); // one line down: the cursor on line 0 moves to the new top line
    EXPECT_EQ(View()->GetTopLine(), 1u);
    EXPECT_EQ(View()->GetSelection().cursor, uint64_t(View()->LineColToOffset(1, 0)));
    PostCommand(143); // a page down leaves the cursor where it is
    EXPECT_EQ(View()->GetTopLine(), 1u + uint64_t(View()->GetVisibleLines()));
    EXPECT_EQ(View()->GetSelection().cursor, uint64_t(View()->LineColToOffset(1, 0)));
    PostCommand(142);
    PostCommand(140);
    EXPECT_EQ(View()->GetTopLine(), 0u);
}

} // namespace
