// The region list and the document history, docked in a real frame.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "document/undo.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "models/regionlist.h"
#include "views/dochistoryview.h"
#include "views/doclist.h"
#include "widgets/listctrlutil_gui.h"

namespace {

// Fixture for the region list pane. It fills the active view with three regions, reads the rows
// and the selected row, and delivers list events through the control's own handler.
class DocListTest : public FrameFixture {
protected:
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }
    DocList* List() { return m_frame->GetDocList(); }

    // The active view shows a source of three regions: "all" at 0 (0x3000 bytes), "mid" at
    // 0x1000 (0x800) and "top" at 0x2000 (0x1000), in that order.
    void ShowThreeRegions()
    {
        MemorySource* source = MemorySource::Create(std::vector<uint8_t>(0x3000, 'r'));
        regions = {source->Doc(), source->AddDoc(0x1000, 0x800, "mid"),
                   source->AddDoc(0x2000, 0x1000, "top")};
        regions[0]->SetTitle("all");
        // Every region gets the same protection, so the access column reads the same on each row.
        for (HexDoc* doc : regions)
            doc->SetProtection(0x04);
        ASSERT_TRUE(Active()->SetDataSource(source));
        // The list may refill after SetDataSource returns, so the helper waits for all three rows.
        ASSERT_TRUE(WaitUntil([this] { return List()->GetRows().size() == 3; }));
    }

    std::vector<HexDoc*> Rows() { return List()->GetRows(); }

    long SelectedRow()
    {
        // The first selected item of the control, or -1 when no row is selected.
        return List()->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    HexDoc* SelectedDoc()
    {
        const long row = SelectedRow();
        // Maps the control's row index to a document in the list's current sort order.
        return row < 0 ? nullptr : Rows()[size_t(row)];
    }

    // A list event as the control sends it.
    void SendListEvent(wxEventType type, long row, int column)
    {
        // The event carries the list's id and event object and runs through the control's own
        // handler, so DocList reacts as to a real click or activation; PumpEvents then lets queued
        // follow-ups run.
        wxListEvent event(type, DocList::kListId);
        event.SetEventObject(List()->GetList());
        event.SetIndex(row);
        event.SetColumn(column);
        List()->GetList()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    // The three documents in creation order: all, mid, top.
    std::vector<HexDoc*> regions;
};

TEST_F(DocListTest, SortsByEachViewsOwnColumnAndDirection)
{
    Start({File("a.bin"), File("b.bin")});
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(List()).name, "Ranges");
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(List()).dock_direction, wxAUI_DOCK_BOTTOM);
    ShowThreeRegions();
    HexWnd* view = Active();
    EXPECT_EQ(Rows(), (std::vector<HexDoc*>{regions[0], regions[1], regions[2]}));
    EXPECT_EQ(SelectedDoc(), regions[0]);
    EXPECT_EQ(List()->GetCellText(1, kColumnItem), "mid");
    EXPECT_EQ(List()->GetCellText(1, kColumnOffset), "1000");
    EXPECT_EQ(List()->GetCellText(1, kColumnSize), "0800");
    EXPECT_EQ(List()->GetCellText(1, kColumnAccess), "read/write");

    // The rows start in ascending offset order, so clicking the offset column reverses them to
    // top, mid, all.
    SendListEvent(wxEVT_LIST_COL_CLICK, -1, kColumnOffset);
    EXPECT_EQ(Rows(), (std::vector<HexDoc*>{regions[2], regions[1], regions[0]}));
    // The selection stays with its document.
    EXPECT_EQ(SelectedDoc(), regions[0]);
    // By size, mid (0x800) comes first, then top (0x1000), then all (0x3000).
    SendListEvent(wxEVT_LIST_COL_CLICK, -1, kColumnSize);
    const std::vector<HexDoc*> bySize{regions[1], regions[2], regions[0]};
    EXPECT_EQ(Rows(), bySize);
    // The sort column and each column's direction are stored on the view rather than the list,
    // which is why each tab below shows its own order.
    EXPECT_EQ(view->m_nRegionSortColumn, kColumnSize);
    EXPECT_EQ(view->m_anRegionSort[kColumnOffset], -1);

    // The second tab's view keeps its own sort, so its rows follow its document order; switching
    // back brings the size order again.
    m_frame->GetNotebook()->SetSelection(1);
    ASSERT_TRUE(WaitUntil([&] { return List()->GetHexWnd() == Active() && Active() != view; }));
    EXPECT_EQ(Rows(), Active()->State().GetDocuments());
    m_frame->GetNotebook()->SetSelection(0);
    ASSERT_TRUE(WaitUntil([&] { return List()->GetHexWnd() == view; }));
    EXPECT_EQ(Rows(), bySize);
}

TEST_F(DocListTest, ActivatingARowSwitchesAndFocusesTheViewWithoutARebuild)
{
    Start({File("a.bin")});
    ShowThreeRegions();
    HexWnd* view = Active();
    // The count is read before the activation, so the test can prove that switching the view's
    // document did not refill the list.
    const int rebuilds = List()->GetRebuildCount();
    List()->GetList()->SetFocus();
    SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, 2, 0);
    EXPECT_EQ(view->State().GetDocument(), regions[2]);
    // Focus reaches the view only after the event is handled, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == view; }));
    EXPECT_EQ(List()->GetRebuildCount(), rebuilds);
    // Nor reselected: the row the user left stays selected.
    EXPECT_EQ(SelectedDoc(), regions[0]);
}

TEST_F(DocListTest, RegionCommandsMoveTheSelectedRow)
{
    Start({File("a.bin")});
    ShowThreeRegions();
    const int rebuilds = List()->GetRebuildCount();
    SendCommand(IDM_NEXT_REGION);
    EXPECT_EQ(Active()->State().GetDocument(), regions[1]);
    EXPECT_EQ(SelectedDoc(), regions[1]);
    SendCommand(IDM_NEXT_REGION);
    EXPECT_EQ(SelectedDoc(), regions[2]);
    SendCommand(IDM_PREV_REGION);
    EXPECT_EQ(SelectedDoc(), regions[1]);
    // A region command replaces the selection rather than adding a row to it.
    EXPECT_EQ(List()->GetList()->GetSelectedItemCount(), 1);
    EXPECT_EQ(List()->GetRebuildCount(), rebuilds);

    // The context menu's one command finds the shown region's row again.
    List()->SelectRegion(nullptr);
    // SelectRegion with null leaves no row selected.
    EXPECT_EQ(SelectedRow(), -1);
    // The command goes to DocList itself, as its context menu sends it, and selects the row of the
    // view's current document, mid.
    wxCommandEvent active(wxEVT_MENU, DocList::kActiveDocumentId);
    List()->GetEventHandler()->ProcessEvent(active);
    EXPECT_EQ(SelectedDoc(), regions[1]);
}

TEST_F(DocListTest, ANewFileInTheSameViewListsOnlyLiveDocuments)
{
    Start({File("a.bin")});
    ShowThreeRegions();
    // With bReuseWindow on, the new file replaces the three regions in the same view, which leaves
    // a single document.
    GetAppSettings().bReuseWindow = true;
    SendCommand(IDM_NEW_FILE);
    HexWnd* view = Active();
    ASSERT_EQ(view->State().GetDocuments().size(), 1u);
    EXPECT_EQ(Rows(), view->State().GetDocuments());
    EXPECT_EQ(SelectedDoc(), view->State().GetDocument());
    // Activating the one row is safe and keeps the document.
    SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0, 0);
    EXPECT_EQ(view->State().GetDocument(), Rows()[0]);

    // Hidden, the list hears of no switch, but lets go of the documents that go.
    ShowThreeRegions();
    // Hides the list pane, so the next new file happens while the list is hidden; showing the pane
    // again refills the rows from the view.
    SendCommand(IDM_VIEW_DOC_LIST);
    SendCommand(IDM_NEW_FILE);
    EXPECT_TRUE(Rows().empty());
    SendCommand(IDM_VIEW_DOC_LIST);
    EXPECT_TRUE(WaitUntil([&] { return Rows() == view->State().GetDocuments(); }));
}

TEST_F(DocListTest, ContextMenuOnARowButNotOnTheHeader)
{
    Start({File("a.bin")});
    ShowThreeRegions();
    ASSERT_TRUE(WaitUntil([this] { return List()->IsShownOnScreen(); }));
    wxListCtrl* list = List()->GetList();
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    wxPoint at;
    // A point four pixels in from the row's left edge and halfway down, in screen coordinates, as
    // a right-click gives.
    const wxPoint onRow = list->ClientToScreen(row.GetTopLeft() + wxPoint(4, row.height / 2));
    std::unique_ptr<wxMenu> menu = List()->MakeContextMenu(onRow, at);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->FindItem(DocList::kActiveDocumentId), nullptr);
    // The menu position comes back in DocList's client coordinates.
    EXPECT_EQ(at, List()->ScreenToClient(onRow));
    const wxPoint onHeader = list->ClientToScreen(wxPoint(4, 2));
    EXPECT_EQ(List()->MakeContextMenu(onHeader, at), nullptr);
    // wxDefaultPosition, which wxWidgets uses for a menu opened from the keyboard, still gives a
    // menu.
    EXPECT_NE(List()->MakeContextMenu(wxDefaultPosition, at), nullptr);
}

// The list draws its cells as it paints: an insert must make it paint again, and widen the
// size column when the size gains a digit.
TEST_F(DocListTest, AnInsertRedrawsTheSizeAndWidensItsColumn)
{
    WriteSettings("bDefaultReadOnly=0\n");
    // 0xFFFFE is five hex digits; one inserted byte makes 0xFFFFF, and a second makes 0x100000,
    // which needs a sixth digit.
    Start({File("a.bin", std::string(0xFFFFE, 'a'))});
    GetAppSettings().bInsertMode = true;
    wxListCtrl* list = List()->GetList();
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1 && list->IsShownOnScreen(); }));
    int paints = 0;
    // Counts paints of the window that draws the rows; Skip lets the normal painting go on.
    ReportRowsWindow(list)->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    list->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return paints > 0; }));
    PumpEvents();
    const int widthBefore = list->GetColumnWidth(kColumnSize);

    paints = 0;
    // Each keystroke goes to offset 0 and, in insert mode, adds one byte to the size.
    ASSERT_TRUE(Active()->MoveCursor(0, false, 0, 0, 0));
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'4'));
    ASSERT_EQ(Active()->State().GetDocSize(), 0xFFFFFu);
    EXPECT_TRUE(WaitUntil([&] { return paints > 0; })) << "the list was not drawn again";
    EXPECT_EQ(List()->GetCellText(0, kColumnSize), "F FFFF");

    ASSERT_TRUE(Active()->MoveCursor(0, false, 0, 0, 0));
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'5'));
    ASSERT_EQ(Active()->State().GetDocSize(), 0x100000u);
    EXPECT_EQ(List()->GetCellText(0, kColumnSize), "10 0000");
    EXPECT_TRUE(WaitUntil([&] { return list->GetColumnWidth(kColumnSize) > widthBefore; }))
        << "the size column stayed as wide as the shorter size";
}

// Adds helpers for the Document History pane. Shows checks the line count, the selected line, and
// that the pane names exactly the live undo steps of the active document, oldest first.
class HistoryTest : public DocListTest {
protected:
    DocHistoryView* History() { return m_frame->GetHistoryView(); }
    long SelectedLine()
    {
        return History()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    // The lines and the selected one, and the rows name exactly the live steps.
    bool Shows(long lines, long selected)
    {
        return History()->GetItemCount() == lines && SelectedLine() == selected &&
               History()->GetSteps() == LiveSteps();
    }
    std::vector<UndoAction*> LiveSteps()
    {
        std::vector<UndoAction*> steps;
        HexDoc* doc = Active()->State().GetDocument();
        // Walks from the undo list's first entry through m_pNewer; with no document the list is
        // empty.
        for (UndoAction* step = doc ? doc->GetUndoList()->GetFirst() : nullptr; step;
             step = step->m_pNewer)
            steps.push_back(step);
        return steps;
    }
};

TEST_F(HistoryTest, TypingAddsAndSelectsALineAndUndoMovesUp)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin", std::string(64, 'a'))});
    ASSERT_NE(History(), nullptr);
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(History()).name, "Document History");
    ASSERT_TRUE(WaitUntil([this] { return History()->GetHexWnd() == Active(); }));
    EXPECT_EQ(History()->GetItemCount(), 0);

    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'4'));
    // Each keystroke adds a step, and the newest step is the last line and the selected one.
    ASSERT_TRUE(WaitUntil([this] { return Shows(1, 0); }));
    ASSERT_TRUE(Active()->MoveCursor(10, false, 0, 0, 0));
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'5'));
    ASSERT_TRUE(WaitUntil([this] { return Shows(2, 1); }));
    // The line text starts with the step's offset in hex, 0A for the cursor at 10.
    EXPECT_TRUE(History()->GetItemText(1).StartsWith("At 0A: "));

    SendCommand(IDM_UNDO);
    // Undo keeps the undone step listed and moves the selection up one line; undoing both steps
    // leaves no line selected.
    EXPECT_TRUE(WaitUntil([this] { return Shows(2, 0); }));
    SendCommand(IDM_UNDO);
    EXPECT_TRUE(WaitUntil([this] { return Shows(2, -1); }));
    // A new edit drops both steps that could be redone.
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'6'));
    EXPECT_TRUE(WaitUntil([this] { return Shows(1, 0); }));
    SendCommand(IDM_REDO); // nothing to redo
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'7'));
    EXPECT_TRUE(WaitUntil([this] { return Shows(2, 1); }));
    SendCommand(IDM_UNDO);
    // After an undo, typing drops the undone step and adds the new one, so there are still two
    // lines with the last one selected.
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'8'));
    EXPECT_TRUE(WaitUntil([this] { return Shows(2, 1); }));
}

TEST_F(HistoryTest, EachRegionShowsItsOwnHistory)
{
    Start({File("a.bin")});
    ShowThreeRegions();
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'1'));
    ASSERT_TRUE(WaitUntil([this] { return Shows(1, 0); }));
    SendCommand(IDM_NEXT_REGION);
    // Each region keeps its own undo list, so mid shows no lines, and going back to the first
    // region shows its one step again.
    EXPECT_TRUE(WaitUntil([this] { return Shows(0, -1); }));
    SendCommand(IDM_PREV_REGION);
    EXPECT_TRUE(WaitUntil([this] { return Shows(1, 0); }));
}

TEST_F(HistoryTest, ThePaneComesBackAfterALayoutThatHidItAndEmptiesWithItsDocuments)
{
    Start({File("a.bin")});
    wxAuiManager& manager = m_frame->GetDockingManager();
    // The first session ends with the pane hidden; the second start must still show it.
    manager.GetPane(History()).Hide();
    manager.Update();
    ASSERT_TRUE(Close());
    Start({File("a.bin")});
    EXPECT_TRUE(m_frame->GetDockingManager().GetPane(History()).IsShown());

    // Closing the view's source leaves no step named.
    ASSERT_TRUE(Close());
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("b.bin")});
    ASSERT_TRUE(Active()->GetPaneInput().TypeChar(L'1'));
    ASSERT_TRUE(WaitUntil([this] { return Shows(1, 0); }));
    // The check follows DeleteDocuments directly without a wait, so the pane must drop its steps
    // and lines at once.
    Active()->DeleteDocuments();
    EXPECT_TRUE(History()->GetSteps().empty());
    EXPECT_EQ(History()->GetItemCount(), 0);
}

} // namespace
