// The structure view in a real frame, over a definition file in the test's config folder.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "platform/beep.h"
#include "views/structureview.h"

namespace {

// Two definitions: hdr is 18 bytes (2 + 4 + 8 + 4) and far is 12 (8 + 4). These sizes are the
// steps Next and Prev take, and they decide where reading runs past the 40-byte file.
const char kHdr[] =
    "STRUCT hdr { unsigned short magic (HEX); int count; char name[8]; "
    "int next (REL_POINTER 4); };\n"
    "struct far { int64 skip; int to (ABS_POINTER); };\n";

// hdr at 0: magic 1234, count 2, name "abcdefgh", next 0x10 (+ 4 = 0x14). Then 40 bytes in all.
std::string HdrFile()
{
    // The length 18 is given because the literal holds zero bytes. Read little-endian, 34 12 is
    // 0x1234, shown in hex as 1234, and 10 00 00 00 at offset 14 is 16.
    std::string bytes("\x34\x12\x02\x00\x00\x00" "abcdefgh" "\x10\x00\x00\x00", 18);
    bytes.resize(40, '\0');
    return bytes;
}

// The beep hook set in SetUp captures nothing, so it counts through this global, which SetUp
// resets for each test.
int g_beeps = 0;

class StructureViewTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        FrameTestSettingsFile();
        // Removed so that a test which writes no definitions starts with none, whatever an earlier
        // test left in the config folder.
        if (wxFileExists(GetStructuresFilePath()))
            wxRemoveFile(GetStructuresFilePath());
        g_beeps = 0;
        // The hook that was set before is kept here and put back in TearDown.
        m_previousBeep = SetBeepHook([] { ++g_beeps; });
    }

    void TearDown() override
    {
        FrameFixture::TearDown();
        SetBeepHook(m_previousBeep);
    }

    void WriteStructures(const std::string& text)
    {
        std::ofstream(GetStructuresFilePath().utf8_string(), std::ios::binary) << text;
    }

    StructureView* View() { return m_frame->GetStructureView(); }
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }
    // The tests treat an empty first value as meaning no structure has been read over the bytes,
    // either not yet or because it does not fit.
    wxString Value(long row) { return View()->GetCellText(row, StructureView::kValueColumn); }

    // Shown, following the active view, with the values of the shown structure filled in.
    void WaitForValues()
    {
        ASSERT_NE(View(), nullptr);
        // Waits for all three conditions at once, since showing the pane, following the active hex
        // window and filling in the values are separate steps.
        ASSERT_TRUE(WaitUntil([this] {
            return View()->IsShownOnScreen() && View()->GetHexWnd() == Active() &&
                   !Value(0).empty();
        }));
    }

    // Clicks a row of the member list, twice for `activate`.
    void ClickRow(long row, bool activate = false)
    {
        ClickListRow(View(), View()->GetMemberList(), row, activate);
    }

    // Activates a row as Enter or a double click does, at once.
    void ActivateRow(long row)
    {
        wxListCtrl* list = View()->GetMemberList();
        // The event goes straight to the list's handler instead of coming from the mouse, and
        // PumpEvents then runs whatever its handling queued.
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        event.SetEventObject(list);
        event.SetIndex(row);
        list->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    void PressButton(int id)
    {
        // FindWindow searches the view's children by id, so the press is processed at once and the
        // cursor can be checked straight after.
        wxWindow* button = View()->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    BeepHook m_previousBeep = nullptr;
};

} // namespace

TEST_F(StructureViewTest, ListsTheStructuresAndLaysTheFirstOverTheCursor)
{
    WriteStructures(kHdr);
    Start({File("a.bin", HdrFile())});
    WaitForValues();
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(View()).name, "Structure");
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(View()).dock_direction, wxAUI_DOCK_RIGHT);
    wxChoice* choice = View()->GetChoice();
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "hdr");
    EXPECT_EQ(choice->GetString(1), "far");
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(View()->GetProblemText(), "");
    ASSERT_EQ(View()->GetMemberList()->GetItemCount(), 4);

    // Offsets follow the member sizes 2, 4 and 8. next shows its raw value 16, not its 0x14
    // target.
    const char* rows[][4] = {
        {"magic", "0", "unsigned short", "1234"},
        {"count", "2", "int", "2"},
        {"name", "6", "char[8]", "\"abcdefgh\""},
        {"next", "14", "int", "16"},
    };
    for (long row = 0; row < 4; ++row)
        for (long column = 0; column < 4; ++column)
            EXPECT_EQ(View()->GetCellText(row, column), rows[row][column]) << row << "," << column;
    EXPECT_TRUE(View()->IsPointerRow(3));
    EXPECT_FALSE(View()->IsPointerRow(2));
    EXPECT_EQ(View()->GetBaseText()->GetValue(), "00");

    // Another structure, at another place.
    Active()->MoveCursor(2, false, 0, 0, 0);
    choice->SetSelection(1);
    // SetSelection raises no event, so the change is also delivered as the choice control's own
    // event.
    wxCommandEvent chosen(wxEVT_CHOICE, StructureView::ID_STRUCT);
    chosen.SetInt(1);
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
    // far at 2 reads skip from bytes 2 to 9 and to from bytes 10 to 13, the letters efgh, which
    // read little-endian give 0x68676665 = 1,751,606,885.
    ASSERT_TRUE(WaitUntil([this] { return Value(1) == "1,751,606,885"; }));
    EXPECT_EQ(Value(0), "7,233,733,595,238,498,306");
    EXPECT_EQ(View()->GetBaseText()->GetValue(), "02");
}

TEST_F(StructureViewTest, ASelectedMemberHighlightsExactlyItsBytesAtTheAnchor)
{
    WriteStructures(kHdr);
    Start({File("a.bin", HdrFile())});
    WaitForValues();
    ClickRow(2);
    ASSERT_TRUE(WaitUntil([this] { return View()->GetSelectedMember() == 2; }));
    // name lies at offsets 6 to 13, so the highlight starts at 6 and ends at 14, which is
    // exclusive.
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), 6u);
    EXPECT_EQ(Active()->GetMarks().GetHighlightEnd(), 14u);

    // A selection made backward: the anchor is the structure's start, for the values and the
    // highlight alike.
    Active()->Select(20, 2, 0, 0, 0);
    // With the anchor at 20, name lies at 26 to 33. Those bytes are zero, each shown as U+00B7,
    // and the base reads 14, which is 20 in hex.
    ASSERT_TRUE(WaitUntil([this] { return Active()->GetMarks().GetHighlightStart() == 26u; }));
    EXPECT_EQ(Active()->GetMarks().GetHighlightEnd(), 34u);
    EXPECT_EQ(Value(2), "\"" + wxString(8, wxUniChar(0x00B7)) + "\"");
    EXPECT_EQ(View()->GetBaseText()->GetValue(), "14");
}

TEST_F(StructureViewTest, HidingThePaneTakesItsHighlightAway)
{
    WriteStructures(kHdr);
    Start({File("a.bin", HdrFile())});
    WaitForValues();
    ClickRow(2);
    ASSERT_TRUE(WaitUntil([this] { return Active()->GetMarks().GetHighlightEnd() == 14u; }));
    SendCommand(IDM_VIEW_STRUCTURE_VIEW);
    ASSERT_FALSE(m_frame->GetDockingManager().GetPane(View()).IsShown());
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), Active()->GetMarks().GetHighlightEnd());

    // Shown again, the selected member is highlighted again; closed by its pane's button,
    // the highlight goes as well.
    SendCommand(IDM_VIEW_STRUCTURE_VIEW);
    ASSERT_TRUE(WaitUntil([this] { return Active()->GetMarks().GetHighlightEnd() == 14u; }));
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), 6u);
    wxAuiManager& manager = m_frame->GetDockingManager();
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&manager);
    close.SetPane(&manager.GetPane(View()));
    // The frame's own close handler runs first, as a click on the pane's button triggers it before
    // the manager closes the pane; ClosePane and Update then hide it.
    m_frame->GetEventHandler()->ProcessEvent(close);
    manager.ClosePane(manager.GetPane(View()));
    manager.Update();
    PumpEvents();
    EXPECT_FALSE(GetAppSettings().bStructureView);
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), Active()->GetMarks().GetHighlightEnd());
}

TEST_F(StructureViewTest, APointerMovesTheCursorAndOnePastTheEndSaysSo)
{
    WriteStructures(kHdr);
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin", HdrFile())});
    WaitForValues();
    ClickRow(3, true);
    // Activating next follows its target, 16 + 4 = 0x14, and the cursor and anchor both land
    // there.
    ASSERT_TRUE(WaitUntil([this] { return Active()->State().GetCursor() == 0x14u; }));
    EXPECT_EQ(Active()->State().GetAnchor(), 0x14u);
    EXPECT_TRUE(prompts.shown.empty());
    // A plain member leads nowhere.
    Active()->MoveCursor(0, false, 0, 0, 0);
    ActivateRow(1);
    EXPECT_EQ(Active()->State().GetCursor(), 0u);

    // "far" at 0: its pointer at 8 holds the document's size, then one more.
    View()->SelectStruct(1);
    // 40 is the file's size, so the pointer may land on the end itself. 41 is one past it, which
    // shows a single message and leaves the cursor at 0.
    for (uint8_t value : {40, 41}) {
        const uint8_t target[4] = {value, 0, 0, 0};
        Active()->SetSelection(0, 0, 0, 0);
        ASSERT_TRUE(Active()->State().GetDocument()->ReplaceAt(8, 4, target, 4));
        ASSERT_TRUE(WaitUntil([&] { return Value(1) == wxString::Format("%d", value); }));
        ActivateRow(1);
        EXPECT_EQ(Active()->State().GetCursor(), value == 40 ? 40u : 0u);
    }
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"Target is beyond the end of this file."});
    EXPECT_EQ(prompts.shown.back().caption, "O. Hex");

    // A pointer whose bytes lie past the end leads nowhere.
    Active()->MoveCursor(36, false, 0, 0, 0);
    // far needs 12 bytes but only 4 remain from 36, so no value is read.
    ASSERT_TRUE(WaitUntil([this] { return Value(0).empty(); }));
    ActivateRow(1);
    // With no value to follow there is a beep, no move and no second message.
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(Active()->State().GetCursor(), 36u);
    EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(StructureViewTest, NextAndPrevStepByTheExtentAndStopAtTheEnds)
{
    WriteStructures(kHdr);
    Start({File("a.bin", HdrFile())});
    WaitForValues();
    PressButton(StructureView::ID_NEXT);
    // Each step adds the extent of 18 bytes: 0, then 18, then 36.
    EXPECT_EQ(Active()->State().GetCursor(), 18u);
    PressButton(StructureView::ID_NEXT);
    EXPECT_EQ(Active()->State().GetCursor(), 36u);
    // The last position before the end: Next reaches the end.
    PressButton(StructureView::ID_NEXT);
    // 36 + 18 would pass 40, so the step stops at the end; 28 is 40 in hex.
    EXPECT_EQ(Active()->State().GetCursor(), 40u);
    ASSERT_TRUE(WaitUntil([this] { return View()->GetBaseText()->GetValue() == "28"; }));
    // Nothing left to read at the end: every value is empty.
    EXPECT_TRUE(WaitUntil([this] { return Value(0).empty(); }));
    PressButton(StructureView::ID_PREV);
    // Prev subtracts 18: 40 becomes 22, then 4, then 0, because 4 - 18 would fall below the start.
    EXPECT_EQ(Active()->State().GetCursor(), 22u);
    PressButton(StructureView::ID_PREV);
    PressButton(StructureView::ID_PREV);
    EXPECT_EQ(Active()->State().GetCursor(), 0u);
}

TEST_F(StructureViewTest, AFileWithAnErrorOffersWhatCameBeforeAndShowsTheError)
{
    WriteStructures("struct a { int x; };\nstruct b { int x;\n char x; };\nstruct c { int y; };");
    Start({File("a.bin", HdrFile())});
    WaitForValues();
    ASSERT_EQ(View()->GetChoice()->GetCount(), 1u);
    EXPECT_EQ(View()->GetChoice()->GetString(0), "a");
    EXPECT_EQ(View()->GetProblemText(),
              GetStructuresFilePath() + ": Line 3: x is already present in structure b");
}

TEST_F(StructureViewTest, NoFileNoStructuresAndTheMenuToggles)
{
    WriteSettings("bStructureView=0\n");
    Start({File("a.bin", HdrFile())});
    // With the setting off, the view is not made at all until the menu command asks for it.
    EXPECT_EQ(View(), nullptr);
    SendCommand(IDM_VIEW_STRUCTURE_VIEW);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(GetAppSettings().bStructureView);
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_STRUCTURE_VIEW));
    ASSERT_TRUE(WaitUntil([this] { return View()->IsShownOnScreen(); }));
    EXPECT_EQ(View()->GetChoice()->GetCount(), 0u);
    EXPECT_EQ(View()->GetMemberList()->GetItemCount(), 0);
    EXPECT_EQ(View()->GetProblemText(), "");
    // Nothing to step by.
    PressButton(StructureView::ID_NEXT);
    EXPECT_EQ(Active()->State().GetCursor(), 0u);

    SendCommand(IDM_VIEW_STRUCTURE_VIEW);
    EXPECT_FALSE(m_frame->GetDockingManager().GetPane(View()).IsShown());
    EXPECT_FALSE(GetAppSettings().bStructureView);
}
