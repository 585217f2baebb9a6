// The window's placement under a window manager, which places a window as it likes unless
// the position is the user's. Each test runs openbox on its own display.
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

Display* X()
{
    return gdk_x11_get_default_xdisplay();
}

bool WindowManagerRuns()
{
    return XGetSelectionOwner(X(), XInternAtom(X(), "WM_S0", False)) != None;
}

// Where the window's frame, decorations included, has its top-left corner on the screen;
// false until the window manager has framed it.
bool FrameOrigin(unsigned long window, wxPoint& origin)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(X(), window, XInternAtom(X(), "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        count != 4) {
        if (data)
            XFree(data);
        return false;
    }
    const long left = reinterpret_cast<long*>(data)[0];
    const long top = reinterpret_cast<long*>(data)[2];
    XFree(data);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(X(), window, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
    origin = wxPoint(x - int(left), y - int(top));
    return true;
}

class WindowPlacementTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        char program[] = "openbox";
        char* argv[] = {program, nullptr};
        if (posix_spawnp(&m_wm, program, nullptr, nullptr, argv, environ) != 0) {
            m_wm = 0;
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it): "
                            "no window manager to place the window";
        }
        ASSERT_TRUE(WaitUntil(WindowManagerRuns)) << "openbox did not start";
    }

    void TearDown() override
    {
        FrameFixture::TearDown();
        if (m_wm > 0) {
            kill(m_wm, SIGTERM);
            waitpid(m_wm, nullptr, 0);
        }
    }

    // The frame's real place, once the window manager has put it where it stays.
    wxPoint PlacedAt(const wxPoint& expected)
    {
        wxPoint origin(-1, -1);
        WaitUntil([&] {
            return FrameOrigin(m_frame->GetNativeWindowId(), origin) && origin == expected;
        });
        return origin;
    }

    pid_t m_wm = 0;
};

TEST_F(WindowPlacementTest, ThePositionIsRestoredAndTheRealOneRecorded)
{
    WriteSettings("WindowPlacement=400 300 900 600 0\n");
    Start({});
    EXPECT_EQ(PlacedAt(wxPoint(400, 300)), wxPoint(400, 300));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->GetPosition() == wxPoint(400, 300); }))
        << m_frame->GetPosition().x << "," << m_frame->GetPosition().y;

    // The user drags the window by its title bar.
    const wxPoint title = m_frame->GetScreenPosition() + wxPoint(m_frame->GetSize().x / 2, 8);
    wxUIActionSimulator sim;
    sim.MouseMove(title);
    PumpEvents();
    sim.MouseDown();
    PumpEvents();
    for (int step = 1; step <= 10; ++step) {
        sim.MouseMove(title + wxPoint(5 * step, 4 * step));
        PumpEvents();
    }
    sim.MouseUp();
    EXPECT_EQ(PlacedAt(wxPoint(450, 340)), wxPoint(450, 340));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->GetPosition() == wxPoint(450, 340); }))
        << m_frame->GetPosition().x << "," << m_frame->GetPosition().y;
    ASSERT_TRUE(Close());
    // The size is the toolkit's to keep; the position is tested here.
    EXPECT_TRUE(ReadSetting("WindowPlacement").StartsWith("450 340 "))
        << ReadSetting("WindowPlacement");

    Start({});
    EXPECT_EQ(PlacedAt(wxPoint(450, 340)), wxPoint(450, 340));
}

} // namespace
