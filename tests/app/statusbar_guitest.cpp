// The status bar in a frame: it follows the active view's cursor, selection and mode, its
// menus choose the bases, its double clicks post their commands, and 161 hides it.
#include "app/oxstatusbar.h"

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/desktop_gui.h"

namespace {

// Fixture for the status bar tests. StartWithFile fills `bar` and `view`, and the other helpers
// use them, so each test calls Start and sets those two before it touches the fields.
class StatusBarTest : public FrameFixture {
protected:
    // Writes the settings before Start so that the frame reads them at start-up. The result can be
    // null when the settings hide the bar, so callers assert on it.
    oxStatusBar* StartWithFile(const std::string& settings)
    {
        WriteSettings(settings);
        Start({File("a.bin")});
        bar = m_frame->GetOxStatusBar();
        view = m_frame->GetActiveHexWnd();
        return bar;
    }

    // `field` indexes the bar's fields; the tests read indexes 1, 2, 3, 5 and 6.
    wxString Text(int field) { return bar->GetStatusText(field); }

    // A synthetic double click handled at once by the bar's own handler, 2 pixels inside the
    // field's top-left corner, with no real pointer. If the field has no rectangle, the ASSERT
    // returns from this helper without clicking.
    void DoubleClick(int field)
    {
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(field, rect));
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetPosition(rect.GetPosition() + wxPoint(2, 2));
        click.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(click);
    }

    // Builds the field's menu before sending the choice, because building it picks which field a
    // choice applies to (see the DecHexBin step below). The choice goes to the bar's handler, not
    // to the menu, and only after checking that the menu offers that item.
    void ChooseInMenu(int field, int id)
    {
        std::unique_ptr<wxMenu> menu = bar->MakeFieldMenu(field);
        ASSERT_NE(menu->FindItem(id), nullptr) << id;
        wxCommandEvent choice(wxEVT_MENU, id);
        bar->GetEventHandler()->ProcessEvent(choice);
    }

    oxStatusBar* bar = nullptr;
    HexWnd* view = nullptr;
};

TEST_F(StatusBarTest, FollowsTheCursorTheSelectionAndTheMode)
{
    ASSERT_NE(StartWithFile("bDefaultReadOnly=0\n"), nullptr);
    EXPECT_EQ(bar->GetName(), "statusBar");
    EXPECT_EQ(bar->GetFieldsCount(), 7);
    EXPECT_EQ(Text(1), "Cursor: 0d=0h");
    // '0' is byte 48 (30h).
    EXPECT_EQ(Text(2), "48d=30h=110000b"); // "0"
    EXPECT_EQ(Text(3), "Little");
    EXPECT_EQ(Text(5), "10 bytes");
    EXPECT_EQ(Text(6), "INS");

    ASSERT_TRUE(view->MoveCursor(3, false, 0, 0, 0));
    EXPECT_EQ(Text(1), "Cursor: 3d=3h");
    EXPECT_EQ(Text(2), "51d=33h=110011b");

    view->SetSelection(1, 3, 0, 0);
    EXPECT_EQ(Text(1), "Selection: 1d=1h - 3d=3h");
    // Bytes 1 and 2 are '1' (31h) and '2' (32h). Read little-endian they make 3231h = 12,849, and
    // the binary is grouped by byte.
    EXPECT_EQ(Text(2), "2 Bytes: 12,849d=3231h=110010 00110001b");
    // The field is at least 5 pixels wider than its text.
    EXPECT_GE(bar->GetFieldWidths()[2], bar->GetTextExtent(Text(2)).x + 5);

    // The insert-mode command flips the mode and the bar shows it.
    SendCommand(IDM_TOGGLE_INSERT_MODE);
    // The command changes the application's setting, not just the bar's text.
    EXPECT_FALSE(GetAppSettings().bInsertMode);
    EXPECT_EQ(Text(6), "OVR");
    SendCommand(IDM_TOGGLE_INSERT_MODE);
    EXPECT_EQ(Text(6), "INS");

    // With no view left the fields say so.
    CloseTab();
    // Once the last tab closes, the bar shows no view; fields 3 and 6 keep three spaces.
    EXPECT_EQ(bar->GetShownView(), nullptr);
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Text(2), "");
    EXPECT_EQ(Text(3), "   ");
    EXPECT_EQ(Text(5), "No file");
    EXPECT_EQ(Text(6), "   ");
}

// Delete, undo and redo leave the cursor where it was; the value there changes all the same.
TEST_F(StatusBarTest, TheValueFollowsDeleteUndoAndRedo)
{
    // Bytes 11 22 33 44 55 with the cursor on 33h (51).
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin", "\x11\x22\x33\x44\x55")});
    bar = m_frame->GetOxStatusBar();
    view = m_frame->GetActiveHexWnd();
    ASSERT_TRUE(view->MoveCursor(2, false, 0, 0, 0));
    EXPECT_EQ(Text(2), "51d=33h=110011b");

    struct Step {
        int command;
        const char* value;
    };
    // Each delete pulls the next byte under the cursor (44h, then 55h). Each undo brings back the
    // byte just removed (44h, then 33h), and the redo removes 33h again, leaving 44h.
    const Step steps[] = {
        {IDM_DELETE, "68d=44h=1000100b"}, {IDM_DELETE, "85d=55h=1010101b"},
        {IDM_UNDO, "68d=44h=1000100b"},   {IDM_UNDO, "51d=33h=110011b"},
        {IDM_REDO, "68d=44h=1000100b"},
    };
    for (const Step& step : steps) {
        SendCommand(step.command);
        EXPECT_EQ(view->State().GetCursor(), 2u) << step.command;
        EXPECT_EQ(Text(2).ToStdString(), step.value) << step.command;
    }
}

TEST_F(StatusBarTest, MenusChooseTheBasesAndTheExactSize)
{
    // With no settings, the document opens read-only, so the mode field reads READ.
    ASSERT_NE(StartWithFile(""), nullptr);
    EXPECT_EQ(Text(6), "READ");

    // The size field's menu holds the bar toggle, the exact-size toggle and the single bases, but
    // not the combined Dec + Hex + Bin.
    std::unique_ptr<wxMenu> sizeMenu = bar->MakeFieldMenu(5);
    EXPECT_TRUE(sizeMenu->IsChecked(IDM_VIEW_STATUS_BAR));
    EXPECT_FALSE(sizeMenu->IsChecked(IDM_EXACT_FILE_SIZE));
    EXPECT_TRUE(sizeMenu->IsChecked(IDM_BASE_DEC));
    EXPECT_EQ(sizeMenu->FindItem(IDM_BASE_DEC_HEX_BIN), nullptr);
    std::unique_ptr<wxMenu> valueMenu = bar->MakeFieldMenu(2);
    EXPECT_EQ(valueMenu->FindItem(IDM_EXACT_FILE_SIZE), nullptr);
    EXPECT_TRUE(valueMenu->IsChecked(IDM_BASE_DEC_HEX_BIN));
    std::unique_ptr<wxMenu> modeMenu = bar->MakeFieldMenu(6);
    // The mode field's menu has a single item.
    EXPECT_EQ(modeMenu->GetMenuItemCount(), 1u);

    // "&Hex" on the size switches to the exact size in hexadecimal.
    ChooseInMenu(5, IDM_BASE_HEX);
    // 10 is Ah.
    EXPECT_EQ(Text(5), "Ah bytes");
    // Turning the exact size off brings back the text shown at start.
    ChooseInMenu(5, IDM_EXACT_FILE_SIZE);
    EXPECT_EQ(Text(5), "10 bytes");

    ChooseInMenu(1, IDM_BASE_HEX);
    EXPECT_EQ(Text(1), "Cursor: 0h");
    ChooseInMenu(2, IDM_BASE_DEC);
    EXPECT_EQ(Text(2), "48d");
    // Dec + Hex + Bin is the value's alone.
    bar->MakeFieldMenu(1);
    wxCommandEvent binary(wxEVT_MENU, IDM_BASE_DEC_HEX_BIN);
    bar->GetEventHandler()->ProcessEvent(binary);
    EXPECT_EQ(Text(1), "Cursor: 0h");
}

// Only the endian and insert-mode ids are recorded. Fields 3 and 6 post theirs in click order, and
// field 1's double click adds neither.
TEST_F(StatusBarTest, DoubleClicksPostTheirCommandsAndTheMenuCommandHidesTheBar)
{
    ASSERT_NE(StartWithFile(""), nullptr);
    std::vector<int> posted;
    const auto record = [&posted](wxCommandEvent& event) { posted.push_back(event.GetId()); };
    for (int id : {IDM_TOGGLE_ENDIAN, IDM_TOGGLE_INSERT_MODE})
        m_frame->Bind(wxEVT_MENU, record, id);
    DoubleClick(3);
    DoubleClick(6);
    DoubleClick(1);
    EXPECT_TRUE(posted.empty()); // queued, not run during the click
    PumpEvents();
    EXPECT_EQ(posted, (std::vector<int>{IDM_TOGGLE_ENDIAN, IDM_TOGGLE_INSERT_MODE}));

    // One command hides the bar, clears its setting and unchecks the menu item; a second command
    // reverses all three.
    ASSERT_TRUE(m_frame->ProcessCommand(IDM_VIEW_STATUS_BAR));
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(GetAppSettings().bStatusBar);
    EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_STATUS_BAR));
    ASSERT_TRUE(m_frame->ProcessCommand(IDM_VIEW_STATUS_BAR));
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_STATUS_BAR));
}

// Real double clicks on a field, anywhere over its height: its text's middle, and the edges
// of the bar above and below it.
TEST_F(StatusBarTest, ARealDoubleClickTogglesTheByteOrderAndTheMode)
{
    // Insert mode, so the mode field starts on INS.
    ASSERT_NE(StartWithFile("bDefaultReadOnly=0\n"), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return bar->IsShownOnScreen() && bar->GetSize().y > 0; }));
    int clicks = 0;
    const auto doubleClick = [&](int field) {
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(field, rect));
        // `clicks` is shared by both loops, so the heights cycle middle, bottom row, top row over
        // all six clicks.
        const int heights[] = {rect.y + rect.height / 2, bar->GetClientSize().y - 1, 0};
        wxUIActionSimulator sim;
        sim.MouseMove(bar->ClientToScreen(wxPoint(rect.x + rect.width / 2, heights[clicks++ % 3])));
        PumpEvents();
        sim.MouseDblClick();
    };
    const char* const orders[] = {"Big", "Little"};
    const char* const modes[] = {"OVR", "INS"};
    for (int i = 0; i < 3; ++i) {
        doubleClick(oxStatusBar::kByteOrderField);
        EXPECT_TRUE(WaitUntil([&] { return Text(3) == orders[i % 2]; })) << i << " " << Text(3);
    }
    // Three toggles from Little end on Big, which is stored as 1.
    EXPECT_EQ(view->State().GetSettings().iByteOrder, 1);
    for (int i = 0; i < 3; ++i) {
        doubleClick(oxStatusBar::kModeField);
        EXPECT_TRUE(WaitUntil([&] { return Text(6) == modes[i % 2]; })) << i << " " << Text(6);
    }
}

// With the setting off, no bar is built at start. The command builds one, makes it the frame's
// status bar and points it at the active view; that view's empty document shows "0 bytes".
TEST_F(StatusBarTest, AFrameStartedWithoutTheBarMakesItOnRequest)
{
    WriteSettings("bStatusBar=0\n");
    Start({});
    EXPECT_EQ(m_frame->GetOxStatusBar(), nullptr);
    ASSERT_TRUE(m_frame->ProcessCommand(IDM_VIEW_STATUS_BAR));
    ASSERT_NE(m_frame->GetOxStatusBar(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar(), m_frame->GetOxStatusBar());
    EXPECT_EQ(m_frame->GetOxStatusBar()->GetShownView(), m_frame->GetActiveHexWnd());
    EXPECT_EQ(m_frame->GetOxStatusBar()->GetStatusText(5), "0 bytes");
}

// Moving the cursor of the view behind its tab leaves the bar unchanged. After the tab switch and
// a pump, the bar follows the new view, cursor and size included.
TEST_F(StatusBarTest, ShowsTheActiveViewOnly)
{
    Start({File("a.bin"), File("b.bin", "xy")});
    oxStatusBar* statusBar = m_frame->GetOxStatusBar();
    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(views[1]->MoveCursor(1, false, 0, 0, 0)); // behind its tab
    EXPECT_EQ(statusBar->GetShownView(), views[0]);
    EXPECT_EQ(statusBar->GetStatusText(1), "Cursor: 0d=0h");
    m_frame->GetNotebook()->SetSelection(1);
    PumpEvents();
    EXPECT_EQ(statusBar->GetShownView(), views[1]);
    EXPECT_EQ(statusBar->GetStatusText(1), "Cursor: 1d=1h");
    EXPECT_EQ(statusBar->GetStatusText(5), "2 bytes");
}

// True when some dark pixel of field `field` touches its rectangle's right edge: the text
// is cut there.
bool TextCut(oxStatusBar* statusBar, int field)
{
    // Dark means red and green both below 160, whatever the blue. A field with no rectangle counts
    // as cut, so the check fails.
    const wxImage image = CaptureWindow(statusBar);
    wxRect rect;
    if (!statusBar->GetFieldRect(field, rect))
        return true;
    const int x = rect.GetRight();
    for (int y = rect.y; y <= rect.GetBottom(); ++y)
        if (image.GetRed(x, y) < 160 && image.GetGreen(x, y) < 160)
            return true;
    return false;
}

TEST_F(StatusBarTest, EveryFieldShowsItsWholeText)
{
    Start({File("a.bin", std::string(0x15CA, 'a'))});
    bar = m_frame->GetOxStatusBar();
    ASSERT_NE(bar, nullptr);
    // What the display shows once the bar is drawn again after a change: until then it may
    // still show the old text in the new fields.
    const auto checkFields = [&] {
        // Repainting is deferred, so each field is polled while events are pumped until its right
        // edge is clear.
        for (int field : {1, 2, int(oxStatusBar::kByteOrderField), int(oxStatusBar::kSizeField)})
            EXPECT_TRUE(WaitUntil([&] {
                PumpEvents();
                return !TextCut(bar, field);
            })) << field << " \"" << bar->GetStatusText(field) << "\"";
    };
    EXPECT_EQ(bar->GetStatusText(oxStatusBar::kByteOrderField), "Little");
    checkFields();

    // The exact size in hex.
    std::unique_ptr<wxMenu> menu = bar->MakeFieldMenu(oxStatusBar::kSizeField);
    wxCommandEvent hex(wxEVT_MENU, IDM_BASE_HEX);
    bar->GetEventHandler()->ProcessEvent(hex);
    // 0x15CA is the file's size written in hex.
    EXPECT_TRUE(bar->GetStatusText(oxStatusBar::kSizeField).StartsWith("15CAh"));
    checkFields();
}

// At the size of a first start, on a desktop, every field has room for its whole text and the
// last one is clear of the size grip: at the start of a 1 GiB file, with the cursor near its
// end, and with a selection there.
TEST_F(StatusBarTest, AtTheFirstStartSizeEveryFieldHasRoomForItsText)
{
    // A 1024 x 768 desktop with a window manager; the test is skipped when there is none.
    Desktop desktop;
    if (!desktop.Start(wxSize(1024, 768)))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    const std::string path = folder.File("big.bin");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets a 1 GiB size without writing any data.
    EXPECT_EQ(ftruncate(fd, off_t(1) << 30), 0);
    close(fd);
    // The default size lets the frame open at its first-start size.
    m_startSize = wxDefaultSize;
    Start({path});
    bar = m_frame->GetOxStatusBar();
    view = m_frame->GetActiveHexWnd();
    ASSERT_TRUE(bar && view);
    ASSERT_TRUE(WaitUntil([&] { return bar->IsShownOnScreen() && bar->GetSize().y > 0; }));
    ASSERT_FALSE(bar->GetSizeGrip().IsEmpty());
    const auto expectRoomForTexts = [&] {
        PumpEvents();
        // Field 0 is skipped. Every other field must be at least as wide as its text, and the mode
        // field must stay clear of the size grip.
        for (int field = 1; field < oxStatusBar::kFieldCount; ++field) {
            wxRect rect;
            ASSERT_TRUE(bar->GetFieldRect(field, rect));
            const wxString text = Text(field);
            EXPECT_GE(rect.width, bar->GetTextExtent(text).x)
                << field << " \"" << text << "\" in a bar " << bar->GetClientSize().x
                << " wide";
        }
        wxRect last;
        ASSERT_TRUE(bar->GetFieldRect(oxStatusBar::kModeField, last));
        EXPECT_FALSE(last.Intersects(bar->GetSizeGrip()))
            << last.GetRight() << " over the grip from " << bar->GetSizeGrip().x;
    };
    expectRoomForTexts();
    // 2^30 - 16 = 1,073,741,808, which gives the prefix checked below.
    const uint64_t nearEnd = (uint64_t(1) << 30) - 0x10;
    ASSERT_TRUE(view->MoveCursor(nearEnd, false, 0, 0, 0));
    EXPECT_TRUE(Text(1).StartsWith("Cursor: 1,073,741,"));
    expectRoomForTexts();
    // An 8-byte selection ending at the cursor, so the first field switches to its longer
    // "Selection:" text.
    view->SetSelection(nearEnd - 8, nearEnd, 0, 0);
    EXPECT_TRUE(Text(1).StartsWith("Selection: "));
    expectRoomForTexts();
}

} // namespace
