// The side views catch up at idle time: after a change of the active view they are current
// without waiting for another event to start it. The toolkit's own loop runs here as in the
// program, with no idle processing forced (PumpEvents forces it).
#include <chrono>
#include <functional>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "hexview/hexwnd.h"
#include "models/gotologic.h"
#include "views/numberview.h"

namespace {

// Runs the main loop's sources until `done` holds; false after a limit that only a fault
// reaches.
bool RunLoopUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(1000);
    }
    return true;
}

// Runs the main loop until nothing is left for it to do, idle time included.
bool RunLoopUntilQuiet()
{
    int quiet = 0;
    return RunLoopUntil([&] {
        quiet = g_main_context_pending(nullptr) ? 0 : quiet + 1;
        return quiet >= 20;
    });
}

class SideViewIdleTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Without the status bar, whose fields resize with their texts: a resize starts idle
        // time by itself.
        WriteSettings("bStatusBar=0\n");
        Start({File("data.bin", std::string(0x20, '\x11') + "\x22\x33\x44\x55" +
                                    std::string(0x20, '\x11'))});
        m_view = m_frame->GetActiveHexWnd();
        ASSERT_NE(m_view, nullptr);
        for (DataView* view : m_frame->GetSideViews())
            if (auto* numbers = dynamic_cast<NumberView*>(view))
                m_numbers = numbers;
        ASSERT_NE(m_numbers, nullptr);
        // The keyboard in the Numbers view, as a click there leaves it: the hex view's caret
        // does not blink, and its timer cannot start idle time either.
        wxUIActionSimulator().MouseMove(m_numbers->GetScreenRect().GetPosition() + wxPoint(5, 5));
        m_numbers->SetFocus();
        ASSERT_TRUE(WaitUntil([this] { return m_numbers->HasFocus(); }));
    }

    HexWnd* m_view = nullptr;
    NumberView* m_numbers = nullptr;
};

// The cursor moves as Go-to moves it, from outside the toolkit's events and timers (each of
// which starts idle time itself), and no event follows: the Numbers view shows the bytes at
// the new place all the same.
TEST_F(SideViewIdleTest, TheNumbersViewIsCurrentAfterACursorMoveThatNoEventFollows)
{
    ASSERT_TRUE(RunLoopUntilQuiet());
    const wxString before = m_numbers->GetValue();
    g_timeout_add(
        1,
        [](gpointer view) -> gboolean {
            static_cast<HexWnd*>(view)->GoTo(0x20, false, kGotoFromStart);
            return G_SOURCE_REMOVE;
        },
        m_view);
    EXPECT_TRUE(RunLoopUntil([&] { return m_view->State().GetCursor() == 0x20; }));
    EXPECT_TRUE(RunLoopUntil([&] { return m_numbers->GetValue() != before; }))
        << "still " << m_numbers->GetValue();
}

} // namespace
