// The binary-character steps and the byte swaps in a real frame.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/oxstatusbar.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "platform/beep.h"

namespace {

// Counts beeps through the hook. The lambda passed to SetBeepHook captures nothing, so the counter
// has to be a global.
int g_beeps = 0;

class ByteToolsTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        g_beeps = 0;
        // The previous hook is kept so TearDown can restore it.
        m_previousBeep = SetBeepHook([] { ++g_beeps; });
    }
    void TearDown() override
    {
        SetBeepHook(m_previousBeep);
        FrameFixture::TearDown();
    }

    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }

    // Sends a real keystroke to the active view. Unlike the F9 helper, it waits until the view
    // actually has focus, then waits for the key release before pumping events.
    void Press(int key, int modifiers)
    {
        HexWnd* view = Active();
        wxUIActionSimulator().MouseMove(view->GetScreenRect().GetPosition() + wxPoint(5, 5));
        view->SetFocus();
        ASSERT_TRUE(WaitUntil([view] { return view->HasFocus(); }));
        const unsigned before = KeyReleasesSeen();
        wxUIActionSimulator().Char(key, modifiers);
        ASSERT_TRUE(WaitForKeyReleases(before));
        PumpEvents();
    }

    wxString HelpText() { return m_frame->GetOxStatusBar()->GetStatusText(oxStatusBar::kHelpField); }

    BeepHook m_previousBeep = nullptr;
};

} // namespace

TEST_F(ByteToolsTest, CtrlBStepsToBinaryBytesAndSaysEofAtTheEnds)
{
    // The literal is split after "\x01" and "\x02" so that 'd' is not read as part of the hex
    // escape. The 10 bytes are a b c 01 d e f 02 g h, with the binary characters at offsets 3 and
    // 7. Ctrl+B steps 0 to 3 to 7. A third press finds none, so the cursor stays at 7, "EOF"
    // appears and there is one beep. Shift steps back to 3, and then stays there with a second
    // beep.
    Start({File("mixed.bin", std::string("abc\x01" "def\x02" "gh", 10))});
    Press('B', wxMOD_CONTROL);
    EXPECT_EQ(Active()->State().GetCursor(), 3u);
    Press('B', wxMOD_CONTROL);
    EXPECT_EQ(Active()->State().GetCursor(), 7u);
    EXPECT_EQ(g_beeps, 0);
    Press('B', wxMOD_CONTROL);
    EXPECT_EQ(Active()->State().GetCursor(), 7u);
    EXPECT_EQ(HelpText(), "EOF");
    EXPECT_EQ(g_beeps, 1);

    Press('B', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Active()->State().GetCursor(), 3u);
    Press('B', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Active()->State().GetCursor(), 3u);
    EXPECT_EQ(g_beeps, 2);
}

TEST_F(ByteToolsTest, SwapsNeedASelection)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("five.bin", "\x01\x02\x03\x04\x05")});
    SendCommand(IDM_SWAP_BYTES_2);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Select some bytes first."});
    // Selecting all 5 bytes swaps the pairs (01,02) and (03,04). The odd fifth byte is left as it
    // was.
    Active()->SetSelection(0, 5, 0, 0);
    SendCommand(IDM_SWAP_BYTES_2);
    uint8_t bytes[5];
    ASSERT_TRUE(Active()->State().GetDocument()->Read(0, 5, bytes));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "\x02\x01\x04\x03\x05");
}

// With no tab left, only the four search commands beep; the other seven commands do nothing and
// show no prompt.
TEST_F(ByteToolsTest, WithoutAViewOnlyTheSearchCommandsBeep)
{
    Start({File("a.bin")});
    CloseTab();
    ASSERT_EQ(Active(), nullptr);
    for (int id : {IDM_GOTO_ADDRESS, IDM_FIND, IDM_FIND_NEXT, IDM_FIND_PREVIOUS})
        SendCommand(id);
    EXPECT_EQ(g_beeps, 4);
    for (int id : {IDM_NEXT_BINARY_CHAR, IDM_PREV_BINARY_CHAR, IDM_SWAP_BYTES_2, IDM_SWAP_BYTES_4,
                   IDM_SETTINGS, IDM_COPY_AS, IDM_PASTE_PREVIOUS})
        SendCommand(id);
    EXPECT_EQ(g_beeps, 4);
    EXPECT_TRUE(prompts.shown.empty());
}
