// The frame's find, find next and previous, and go-to commands, each through its dialog and
// the active view, as the keys and the dialogs' buttons run them.
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "dialogs/finddialog.h"
#include "dialogs/gotodlg.h"
#include "dialogs/recentchoice.h"
#include "document/datasource.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/modaldrive_gui.h"
#include "widgets/progressdialog_gui.h"
#include "widgets/wxprompts_gui.h"

namespace {

// "needle" at 0x20 and 0x60 in a file of 0x100 dots.
std::string FileBytes()
{
    std::string bytes(0x100, '.');
    bytes.replace(0x20, 6, "needle");
    bytes.replace(0x60, 6, "needle");
    return bytes;
}

// The program's own prompts while it lives, its progress displays running `onFirstBlock` when
// their command reports its first block.
class FirstBlockWatch : public WxPrompts {
public:
    explicit FirstBlockWatch(std::function<void()> onFirstBlock)
        : m_onFirstBlock(std::move(onFirstBlock)), m_previous(InstallPrompts(this))
    {
    }
    ~FirstBlockWatch() override { InstallPrompts(m_previous); }
    FirstBlockWatch(const FirstBlockWatch&) = delete;
    FirstBlockWatch& operator=(const FirstBlockWatch&) = delete;

    std::unique_ptr<ProgressSink> StartProgress(uint64_t maximum, const wxString& message,
                                                const wxString& title,
                                                unsigned intervalMs) override
    {
        return std::make_unique<Watched>(
            WxPrompts::StartProgress(maximum, message, title, intervalMs), m_onFirstBlock);
    }

private:
    class Watched : public ProgressSink {
    public:
        Watched(std::unique_ptr<ProgressSink> shown, std::function<void()> onFirstBlock)
            : m_shown(std::move(shown)), m_onFirstBlock(std::move(onFirstBlock))
        {
        }
        bool UpdateProgress(uint64_t position, bool withRate, const wxString& extra) override
        {
            if (m_onFirstBlock)
                std::exchange(m_onFirstBlock, nullptr)();
            return m_shown->UpdateProgress(position, withRate, extra);
        }

    private:
        std::unique_ptr<ProgressSink> m_shown;
        std::function<void()> m_onFirstBlock;
    };

    std::function<void()> m_onFirstBlock;
    UserPrompts* m_previous;
};

class FindGotoTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        Start({File("data.bin", FileBytes())});
        m_view = m_frame->GetActiveHexWnd();
        ASSERT_NE(m_view, nullptr);
    }

    void PressInView(int key, int modifiers)
    {
        m_frame->Raise();
        wxUIActionSimulator().MouseMove(m_view->GetScreenRect().GetPosition() + wxPoint(5, 5));
        m_view->SetFocus();
        PumpEvents();
        wxUIActionSimulator sim;
        unsigned before = KeyReleasesSeen();
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        ASSERT_TRUE(WaitForKeyReleases(before));
    }

    void ExpectSelection(uint64_t anchor, uint64_t cursor)
    {
        EXPECT_EQ(m_view->State().GetAnchor(), anchor);
        EXPECT_EQ(m_view->State().GetCursor(), cursor);
    }

    HexWnd* m_view = nullptr;
};

// What a user does: Ctrl+F in the view, type the text, Return; then F3 and Shift+F3.
TEST_F(FindGotoTest, TypedTextLandsOnTheMatchAndF3RepeatsBothWays)
{
    DriveWhenShown<FindDialog> drive([](FindDialog& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetTextBox()->HasFocus(); }));
        wxUIActionSimulator().Text("needle");
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetHexBox()->GetValue() ==
                                           "6E 65 65 64 6C 65 "; }));
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
    });
    PressInView('F', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return drive.shown && m_view->State().GetCursor() == 0x26; }));
    ExpectSelection(0x20, 0x26);
    EXPECT_TRUE(prompts.shown.empty());

    PressInView(WXK_F3, wxMOD_NONE);
    ExpectSelection(0x60, 0x66);
    PressInView(WXK_F3, wxMOD_NONE);
    ExpectSelection(0x20, 0x26); // round to the start
    PressInView(WXK_F3, wxMOD_SHIFT);
    ExpectSelection(0x66, 0x60); // backward: the cursor at the match's start
}

// Over a source of three regions: the options ticked in the dialog are stored and searched
// with, and "Find &Previous" reaches a match at the very end of the region before.
TEST_F(FindGotoTest, DialogSearchesEveryRegionWithItsOptions)
{
    std::vector<uint8_t> bytes(0xC0, '.');
    std::memcpy(bytes.data() + 0x3C, "end!", 4);
    std::memcpy(bytes.data() + 0x80 + 0x10, "Zebra", 5);
    MemorySource* source = MemorySource::Create(bytes);
    for (HexDoc* doc : source->GetDocs())
        delete doc;
    for (uint64_t start : {0x00, 0x40, 0x80})
        source->AddDoc(start, 0x40, "region");
    ASSERT_TRUE(m_view->SetDataSource(source));
    const std::vector<HexDoc*> regions = m_view->State().GetDocuments();
    m_view->SetDocument(regions[1]);

    DriveWhenShown<FindDialog> drive([](FindDialog& dialog) {
        dialog.GetTextBox()->SetValue("zebra");
        dialog.GetMatchCaseBox()->SetValue(false);
        dialog.GetAllRegionsBox()->SetValue(true);
        ClickButton(&dialog, wxID_OK);
    });
    SendCommand(IDM_FIND);
    EXPECT_TRUE(drive.shown);
    EXPECT_EQ(m_view->State().GetDocument(), regions[2]);
    ExpectSelection(0x10, 0x15);
    EXPECT_TRUE(GetAppSettings().find_bIgnoreCase);
    EXPECT_TRUE(GetAppSettings().bFindAllRegions);

    m_view->SetDocument(regions[1]);
    m_view->Select(0, 0, 0, 0, 0);
    DriveWhenShown<FindDialog> previous([](FindDialog& dialog) {
        dialog.GetTextBox()->SetValue("end!");
        ClickButton(&dialog, 102);
    });
    SendCommand(IDM_FIND);
    EXPECT_TRUE(previous.shown);
    EXPECT_EQ(m_view->State().GetDocument(), regions[0]);
    ExpectSelection(0x40, 0x3C);
}

// A search of several blocks started the moment the dialog shows, as a quick user would: when
// it reports its first block, the dialog and the progress window over it are on the screen,
// drawn, not blank while the search keeps the program busy.
TEST_F(FindGotoTest, DialogAndProgressAreDrawnWhileASearchRuns)
{
    std::vector<uint8_t> bytes(8 << 20, '.');
    std::memcpy(bytes.data() + bytes.size() - 6, "needle", 6);
    ASSERT_TRUE(m_view->SetDataSource(MemorySource::Create(bytes)));
    wxDialog* find = nullptr;
    bool findDrawn = false, progressDrawn = false;
    FirstBlockWatch watch([&] {
        findDrawn = find && ShowsItsBackground(find);
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<oxProgressDialog*>(window))
                progressDrawn = ShowsItsBackground(progress);
    });
    DriveWhenShown<FindDialog> drive([&](FindDialog& dialog) {
        find = &dialog;
        dialog.GetTextBox()->SetValue("needle");
        ClickButton(&dialog, wxID_OK);
    });
    SendCommand(IDM_FIND);
    ASSERT_TRUE(drive.shown);
    ExpectSelection(bytes.size() - 6, bytes.size());
    EXPECT_TRUE(findDrawn) << "the find dialog";
    EXPECT_TRUE(progressDrawn) << "the progress window";
}

// The selection's own bytes fill the dialog; "Find Next" with nothing searched yet opens it.
TEST_F(FindGotoTest, FindStartsFromTheSelectionAndFindNextFirstOpensTheDialog)
{
    m_view->Select(0x60, 0x63, 0, 0, 0);
    wxString hex;
    DriveWhenShown<FindDialog> find([&](FindDialog& dialog) {
        hex = dialog.GetHexBox()->GetValue();
    });
    SendCommand(IDM_FIND);
    EXPECT_EQ(hex, "6E 65 65 ");

    ASSERT_TRUE(GetAppSettings().findPattern.empty());
    DriveWhenShown<FindDialog> findNext([](FindDialog&) {});
    SendCommand(IDM_FIND_NEXT);
    EXPECT_TRUE(findNext.shown);
}

TEST_F(FindGotoTest, GoToHexOffsetFromTheStart)
{
    m_view->Select(0x80, 0x80, 0, 0, 0);
    DriveWhenShown<GotoDlg2> drive([](GotoDlg2& dialog) {
        GotoDlgPanel* panel = dialog.GetPanel();
        panel->GetAddressBox()->SetValue("x1F");
        panel->GetOriginBox()->SetSelection(kGotoFromStart);
        ClickButton(panel, wxID_OK);
    });
    SendCommand(IDM_GOTO_ADDRESS);
    EXPECT_TRUE(drive.shown);
    ExpectSelection(0x1F, 0x1F);
}

TEST_F(FindGotoTest, UnreadableAddressKeepsTheDialogOpenWithItsMessage)
{
    m_view->Select(0x80, 0x80, 0, 0, 0);
    wxString text, caption;
    bool stayedOpen = false;
    DriveWhenShown<GotoDlg2> drive([&](GotoDlg2& dialog) {
        GotoDlgPanel* panel = dialog.GetPanel();
        panel->GetAddressBox()->SetValue("zz");
        wxTEST_DIALOG(ClickButton(panel, wxID_OK), ReadMessage(&text, &caption));
        stayedOpen = dialog.IsModal();
    });
    SendCommand(IDM_GOTO_ADDRESS);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(text, "I don't understand zz.");
    EXPECT_EQ(caption, "Message");
    ExpectSelection(0x80, 0x80);
}

// Ctrl+G, a forward jump too large for any offset, Return: the number is refused with the
// dialog's message, and the cursor never moves back.
TEST_F(FindGotoTest, TypedJumpTooLargeIsRefusedAndTheCursorStays)
{
    m_view->Select(0x1F, 0x1F, 0, 0, 0);
    wxString text, caption;
    bool stayedOpen = false;
    DriveWhenShown<GotoDlg2> drive([&](GotoDlg2& dialog) {
        GotoDlgPanel* panel = dialog.GetPanel();
        // The typing goes into the address box (on this display a click does not move the
        // focus into a modal dialog).
        oxRecentChoice* address = panel->GetAddressBox();
        ASSERT_TRUE(WaitUntil([&] { return address->IsShownOnScreen(); }));
        address->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return address->HasFocus(); }));
        wxUIActionSimulator().Text("99999999999999999999999");
        ASSERT_TRUE(WaitUntil([&] { return address->GetValue() == "99999999999999999999999"; }));
        wxUIActionSimulator().Char('f', wxMOD_ALT);
        ASSERT_TRUE(WaitUntil([&] { return panel->GetOrigin() == kGotoForward; }));
        address->SetFocus();
        wxTEST_DIALOG((wxUIActionSimulator().Char(WXK_RETURN),
                       WaitUntil([&] { return !text.empty(); })),
                      ReadMessage(&text, &caption));
        stayedOpen = dialog.IsModal();
        wxUIActionSimulator().Char(WXK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
    });
    PressInView('G', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return drive.shown; }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(text, "I don't understand 99999999999999999999999.");
    EXPECT_EQ(caption, "Message");
    ExpectSelection(0x1F, 0x1F);
}

} // namespace
