/*
 * Tests middle-click autoscrolling against FakeTarget, a real shown frame with one child window,
 * which records the pixel deltas and smooth-finish calls that Autoscroller makes. Each test starts
 * the scroller at a fixed client point and moves the pointer with SetPointer in screen
 * coordinates. Step and the finisher's Step are called by hand, so results do not depend on
 * timers. Mouse, key, capture-lost and close events are then sent to the marker window or the
 * frame to check how a run ends. The cursor images for each shape are checked as well.
 */
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "hexview/autoscroll.h"
#include "hexview/autoscrollcursors.h"

using namespace ScrollMath;

namespace {

// A window that records what autoscroll asks of it.
class FakeTarget : public AutoScrollTarget {
public:
    // The scroll flags decide which axes the scroller may move; the frame is shown so that the
    // child window has a screen position for ClientToScreen.
    FakeTarget(bool horizontal, bool vertical) : m_horizontal(horizontal), m_vertical(vertical)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "autoscroll", wxDefaultPosition,
                              wxSize(400, 300));
        m_window = new wxWindow(m_frame, wxID_ANY);
        m_frame->Show();
    }
    // Destroy, not delete, for a top-level frame; the marker window Autoscroller creates is among
    // the frame's descendants.
    ~FakeTarget() override { m_frame->Destroy(); }

    wxWindow* GetScrollWindow() override { return m_window; }
    bool CanScrollHorizontally() override { return m_horizontal; }
    bool CanScrollVertically() override { return m_vertical; }
    // Deltas are summed, so a test sees the total travel of all steps.
    void ScrollByPixels(int dx, int dy) override
    {
        m_dx += dx;
        m_dy += dy;
    }
    // Returns the distance the smooth finish is to cover and counts the calls, which are matched
    // against EndSmoothFinish.
    int BeginSmoothFinish() override
    {
        ++m_begun;
        return m_finishDistance;
    }
    void EndSmoothFinish() override { ++m_ended; }

    wxFrame* m_frame;
    wxWindow* m_window;
    bool m_horizontal, m_vertical;
    int m_dx = 0, m_dy = 0;
    int m_finishDistance = 0;
    // Calls to BeginSmoothFinish and EndSmoothFinish.
    int m_begun = 0, m_ended = 0;
};

// The window is set as the event's object, and ProcessEvent runs the handlers at once, so their
// effect can be checked on the next line.
void Send(wxWindow* window, wxEvent& event)
{
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void SendMouse(wxWindow* window, wxEventType type)
{
    wxMouseEvent event(type);
    Send(window, event);
}

// Client coordinates near the middle of the 400x300 frame.
const wxPoint kClick(200, 150);

// SetPointer takes screen coordinates, so offsets from the click are converted through the window.
wxPoint ScreenOffset(FakeTarget& target, int dx, int dy)
{
    return target.m_window->ClientToScreen(kClick) + wxPoint(dx, dy);
}

TEST(AutoScrollCursors, ElevenDistinctImagesWithTheHotSpotInTheMiddle)
{
    std::set<std::vector<unsigned char>> distinct;
    // Every shape must give an opaque pixel at the (16, 16) hot spot and a transparent corner.
    for (int shape = 0; shape < kCursorCount; ++shape) {
        wxImage image = MakeAutoScrollCursorImage(AutoScrollCursor(shape));
        ASSERT_TRUE(image.IsOk());
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetWidth(), kAutoScrollCursorSize);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 16);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 16);
        EXPECT_EQ(image.GetAlpha(16, 16), 255) << shape << ": the centre dot";
        EXPECT_EQ(image.GetAlpha(0, 0), 0) << shape;
        const unsigned char* alpha = image.GetAlpha();
        // Each alpha plane is stored as 32 * 32 bytes; as many distinct planes as shapes means no
        // two shapes draw the same.
        distinct.insert(std::vector<unsigned char>(alpha, alpha + 32 * 32));
        EXPECT_TRUE(GetAutoScrollCursor(AutoScrollCursor(shape)).IsOk());
    }
    EXPECT_EQ(distinct.size(), size_t(kCursorCount));
    // The up arrow is drawn above the centre, the down arrow below it.
    wxImage up = MakeAutoScrollCursorImage(kCursorUp);
    EXPECT_EQ(up.GetAlpha(16, 6), 255);
    EXPECT_EQ(up.GetAlpha(16, 26), 0);
}

TEST(Autoscroller, ClickWithoutMovingKeepsRunningUntilMovedAndReleased)
{
    FakeTarget target(true, true);
    target.m_finishDistance = 20;
    Autoscroller scroller(target);
    ASSERT_TRUE(scroller.Start(kClick));
    ASSERT_TRUE(scroller.IsRunning());
    wxWindow* marker = scroller.GetMarker();
    ASSERT_NE(marker, nullptr);
    // The marker is centred on the click: (200, 150) - (15, 15) = (185, 135).
    EXPECT_EQ(marker->GetPosition(), kClick - wxPoint(15, 15));
    EXPECT_TRUE(marker->HasCapture());

    // The first middle release ends the click that started the run, so scrolling goes on until the
    // pointer has moved.
    SendMouse(marker, wxEVT_MIDDLE_UP);
    EXPECT_TRUE(scroller.IsRunning()) << "release of the starting click";

    // 3 right and 8 down is still inside the dead zone: no direction yet, so the cursor shows both
    // axes.
    scroller.SetPointer(ScreenOffset(target, 3, 8)); // inside the dead zone
    scroller.Step();
    EXPECT_EQ(scroller.GetCursorShape(), kCursorBoth);
    // 60 pixels straight down gives the down cursor and only positive vertical deltas over 50
    // steps.
    scroller.SetPointer(ScreenOffset(target, 0, 60));
    for (int i = 0; i < 50; ++i)
        scroller.Step();
    EXPECT_EQ(scroller.GetCursorShape(), kCursorDown);
    EXPECT_GT(target.m_dy, 0);
    EXPECT_EQ(target.m_dx, 0);
    EXPECT_TRUE(scroller.HasScrolled());

    // After scrolling, a release ends the run, hides the marker and gives back the mouse.
    SendMouse(marker, wxEVT_MIDDLE_UP);
    EXPECT_FALSE(scroller.IsRunning());
    EXPECT_FALSE(marker->IsShown());
    EXPECT_FALSE(marker->HasCapture());

    // The smooth finish covers exactly what the target asked for, then tells it.
    ASSERT_TRUE(scroller.IsActive());
    int before = target.m_dy;
    // The finisher is stepped by hand until it stops: exactly the 20 pixels from
    // BeginSmoothFinish, with one call to each end of the finish.
    while (scroller.GetFinisher().IsRunning())
        scroller.GetFinisher().Step();
    EXPECT_EQ(target.m_dy - before, 20);
    EXPECT_EQ(target.m_begun, 1);
    EXPECT_EQ(target.m_ended, 1);
    EXPECT_FALSE(scroller.IsActive());
}

TEST(Autoscroller, OnlyVerticalIgnoresSidewaysMotion)
{
    FakeTarget target(false, true);
    Autoscroller scroller(target);
    ASSERT_TRUE(scroller.Start(kClick));
    // 120 pixels sideways on a target that only scrolls vertically: no movement, the vertical-only
    // cursor, and HasScrolled stays false.
    scroller.SetPointer(ScreenOffset(target, 120, 0));
    for (int i = 0; i < 20; ++i)
        scroller.Step();
    EXPECT_EQ(scroller.GetCursorShape(), kCursorVerticalOnly);
    EXPECT_EQ(target.m_dx, 0);
    EXPECT_EQ(target.m_dy, 0);
    EXPECT_FALSE(scroller.HasScrolled());
}

TEST(Autoscroller, WithoutScrollBarsNothingRuns)
{
    FakeTarget target(false, false);
    Autoscroller scroller(target);
    // Start still reports true, yet with no axis to scroll it creates no marker and never becomes
    // active.
    EXPECT_TRUE(scroller.Start(kClick));
    EXPECT_FALSE(scroller.IsActive());
    EXPECT_EQ(scroller.GetMarker(), nullptr);
}

TEST(Autoscroller, EndsOnClickKeyAndCaptureLoss)
{
    struct Case {
        const char* what;
        std::function<void(wxWindow*)> send;
    };
    const Case cases[] = {
        {"left click", [](wxWindow* w) { SendMouse(w, wxEVT_LEFT_DOWN); }},
        {"right click", [](wxWindow* w) { SendMouse(w, wxEVT_RIGHT_DOWN); }},
        {"middle click", [](wxWindow* w) { SendMouse(w, wxEVT_MIDDLE_DOWN); }},
        {"key", [](wxWindow* w) {
             wxKeyEvent event(wxEVT_KEY_DOWN);
             Send(w, event);
         }},
        {"capture lost", [](wxWindow* w) {
             wxMouseCaptureLostEvent event(w->GetId());
             Send(w, event);
         }},
    };
    // A new target and scroller for each case, so the counts start at zero.
    for (const Case& c : cases) {
        FakeTarget target(true, true);
        Autoscroller scroller(target);
        ASSERT_TRUE(scroller.Start(kClick));
        c.send(scroller.GetMarker());
        EXPECT_FALSE(scroller.IsRunning()) << c.what;
        // Nothing had moved, so the finish has no distance and ends at once, with a single
        // EndSmoothFinish.
        EXPECT_EQ(target.m_ended, 1) << c.what << ": at rest already, finished at once";
    }
}

TEST(Autoscroller, CloseOfTheFrameEndsAutoscrollAndGoesOn)
{
    FakeTarget target(true, true);
    Autoscroller scroller(target);
    ASSERT_TRUE(scroller.Start(kClick));
    int closes = 0;
    // The frame's own close handling still runs (here it refuses).
    auto veto = [&closes](wxCloseEvent& event) {
        ++closes;
        event.Veto();
    };
    target.m_frame->Bind(wxEVT_CLOSE_WINDOW, veto);
    // The close event stops the scroller and still reaches the frame's handler, whose veto makes
    // Close return false.
    EXPECT_FALSE(target.m_frame->Close());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(scroller.IsRunning());
    // Unbound while closes is still in scope.
    target.m_frame->Unbind(wxEVT_CLOSE_WINDOW, veto);
}

TEST(Autoscroller, DestroyedWhileRunningLetsGoOfTheMouse)
{
    FakeTarget target(true, true);
    auto scroller = std::make_unique<Autoscroller>(target);
    ASSERT_TRUE(scroller->Start(kClick));
    // Destroying a running scroller gives back the mouse capture and removes the marker from the
    // window.
    scroller.reset();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_TRUE(target.m_window->GetChildren().empty());
    EXPECT_EQ(target.m_ended, 0) << "a target going away is not called back";
}

} // namespace
