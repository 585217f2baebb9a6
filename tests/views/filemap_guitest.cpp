// The file map and the side-view bookkeeping, in a real frame.
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "views/dataview.h"
#include "views/filemap.h"

namespace {

// A side view that refreshes for the string view's changes and records each refresh.
class RecordingSideView : public DataViewWindow<wxPanel> {
public:
    // The side view is a plain panel under the frame; it records which hex window and which
    // pending flags each refresh came with.
    explicit RecordingSideView(wxWindow* parent) : DataViewWindow<wxPanel>(parent, wxID_ANY) {}
    wxString GetTitle() const override { return "Recorder"; }
    void UpdateView() override
    {
        // A refresh is recorded only when its pending mask meets the data, selection or document
        // bit, so a refresh for scrolling alone leaves the list as it is; a full refresh shows as
        // -1, with every bit set.
        if (m_nPendingFlags & (CF_DATA | CF_SELECTION | CF_DOCUMENT))
            refreshes.push_back({m_pHexWnd, m_nPendingFlags});
    }
    struct Refresh {
        HexWnd* hexWnd;
        int flags;
    };
    std::vector<Refresh> refreshes;
};

class FileMapTest : public FrameFixture {
protected:
    FileMap* Map() { return m_frame->GetFileMap(); }
    wxAuiPaneInfo& Pane(wxWindow* window) { return m_frame->GetDockingManager().GetPane(window); }
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }

    // A map shown and drawn over the active view.
    void WaitForMap()
    {
        // The map counts as ready only when it is on screen, its geometry has a bar laid out and
        // it follows the active hex window.
        ASSERT_NE(Map(), nullptr);
        ASSERT_TRUE(WaitUntil([this] {
            return Map()->IsShownOnScreen() && Map()->GetGeometry().HasBar() &&
                   Map()->GetHexWnd() == Active();
        }));
    }

    // The colour at the middle across of pixel `along` of the map's picture.
    wxColour PixelAlong(int along)
    {
        const wxImage picture = Map()->GetPicture();
        const FileMapGeometry& g = Map()->GetGeometry();
        // For a horizontal map `along` is x and the middle across is y; for a vertical one they
        // swap.
        const bool horizontal = g.GetOrientation() == FileMapGeometry::kHorizontal;
        const int across = g.GetExtentAcross() / 2;
        const int x = horizontal ? along : across, y = horizontal ? across : along;
        return wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
    }
};

} // namespace

TEST_F(FileMapTest, DockedThirtyEightWideOnTheLeftAndToggledByTheMenu)
{
    Start({File("a.bin", std::string(4096, 'a'))});
    WaitForMap();
    // By default the map is 38 pixels wide, docked on the left under the pane name "Map", and runs
    // vertically.
    EXPECT_EQ(Map()->GetSize().x, 38);
    EXPECT_EQ(Pane(Map()).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(Pane(Map()).name, "Map");
    EXPECT_EQ(Map()->GetGeometry().GetOrientation(), FileMapGeometry::kVertical);
    // An unedited file: the plain green bar.
    EXPECT_EQ(PixelAlong(Map()->GetGeometry().GetLengthAlong() / 2), wxColour(128, 255, 128));

    // One menu command hides the pane, clears the setting and unchecks the item; a second shows
    // the pane and checks the item again.
    SendCommand(IDM_VIEW_FILE_MAP);
    EXPECT_FALSE(Pane(Map()).IsShown());
    EXPECT_FALSE(GetAppSettings().bFileMap);
    EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_FILE_MAP));
    SendCommand(IDM_VIEW_FILE_MAP);
    EXPECT_TRUE(Pane(Map()).IsShown());
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_FILE_MAP));
}

TEST_F(FileMapTest, MadeOnFirstUseWhenTheSettingsHideIt)
{
    WriteSettings("bFileMap=0\n");
    Start({File("a.bin")});
    // With the setting off no map is made at start; the command creates it and turns the setting
    // on.
    EXPECT_EQ(Map(), nullptr);
    SendCommand(IDM_VIEW_FILE_MAP);
    WaitForMap();
    EXPECT_TRUE(GetAppSettings().bFileMap);
}

TEST_F(FileMapTest, ClosingThePaneClearsTheFlagAndTheCheckMark)
{
    Start({File("a.bin")});
    WaitForMap();
    wxAuiManager& manager = m_frame->GetDockingManager();
    // The close event goes to the frame first, as the docking manager sends it before closing;
    // that handler is what clears the setting and the check mark, and ClosePane then hides the
    // pane.
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&manager);
    close.SetPane(&Pane(Map()));
    m_frame->GetEventHandler()->ProcessEvent(close);
    manager.ClosePane(Pane(Map()));
    manager.Update();
    PumpEvents();
    EXPECT_FALSE(GetAppSettings().bFileMap);
    EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_FILE_MAP));
    EXPECT_FALSE(Map()->IsShown());
}

TEST_F(FileMapTest, CloseInTheMenuHidesAFloatingMap)
{
    Start({File("a.bin")});
    WaitForMap();
    Pane(Map()).Float();
    m_frame->GetDockingManager().Update();
    PumpEvents();
    // Floating moves the map into a window of its own, so its parent is no longer the frame.
    ASSERT_NE(Map()->GetParent(), m_frame);
    wxCommandEvent close(wxEVT_MENU, FileMap::ID_CLOSE);
    Map()->GetEventHandler()->ProcessEvent(close);
    // The wait allows for the hide to take effect after the command's handler has returned.
    EXPECT_TRUE(WaitUntil([this] { return !GetAppSettings().bFileMap; }));
    EXPECT_FALSE(Pane(Map()).IsShown());
}

TEST_F(FileMapTest, AHiddenMapFollowsNoneOnceItsViewClosed)
{
    Start({File("a.bin"), File("b.bin")});
    WaitForMap();
    HexWnd* first = Active();
    SendCommand(IDM_VIEW_FILE_MAP); // hidden, still following the first tab
    ASSERT_EQ(Map()->GetHexWnd(), first);
    // Closing the first tab must clear the hidden map's reference to it, so that the map follows
    // no view at all.
    CloseTab();
    ASSERT_NE(Active(), first);
    EXPECT_EQ(Map()->GetHexWnd(), nullptr);
    // Shown again, it resizes and redraws without the closed view.
    SendCommand(IDM_VIEW_FILE_MAP);
    // The pump after showing lets the resize and redraw run, which must not reach the closed view.
    EXPECT_TRUE(WaitUntil([this] { return Map()->IsShownOnScreen(); }));
    PumpEvents();
}

TEST_F(FileMapTest, ATypedByteShowsARedBand)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin", std::string(100000, 'a'))});
    WaitForMap();
    const uint8_t byte = 'x';
    // In a 100,000-byte file byte 50,000 sits half way, so its red band should cross the middle of
    // the bar.
    ASSERT_TRUE(Active()->State().GetDocument()->ReplaceAt(50000, 1, &byte, 1));
    const FileMapGeometry& g = Map()->GetGeometry();
    // Half way along the inner bar.
    const int along = (g.GetLengthAlong() - 6) / 2 + 3;
    EXPECT_TRUE(WaitUntil([&] { return PixelAlong(along) == wxColour(255, 128, 128); }));
    // Four pixels earlier the bar is plain green again, so the band is narrow, and the picture is
    // drawn as exactly two rectangles.
    EXPECT_EQ(PixelAlong(along - 4), wxColour(128, 255, 128));
    EXPECT_EQ(Map()->GetRectanglesDrawn(), 2);
}

TEST_F(FileMapTest, DraggingOnTheBarScrollsWithoutMovingTheCursor)
{
    // In a 1 MiB file, pressing at the bar's middle should scroll the first visible offset past a
    // quarter (0x40000), and dragging near the bottom past three quarters (0xC0000).
    Start({File("a.bin", std::string(1 << 20, 'a'))});
    WaitForMap();
    HexWnd* view = Active();
    const uint64_t cursor = view->State().GetCursor();
    const MapRect inner = Map()->GetGeometry().GetInnerBarRect();
    wxUIActionSimulator sim;
    sim.MouseMove(Map()->ClientToScreen(wxPoint(inner.x + inner.width / 2, inner.y + inner.height / 2)));
    // Pumping after the move lets the pointer arrive before the press, so the press lands on the
    // bar's middle.
    PumpEvents();
    sim.MouseDown();
    ASSERT_TRUE(WaitUntil([&] { return view->GetFirstVisibleOffset() > 0x40000; }));
    sim.MouseMove(Map()->ClientToScreen(wxPoint(inner.x + inner.width / 2, inner.y + inner.height - 2)));
    EXPECT_TRUE(WaitUntil([&] { return view->GetFirstVisibleOffset() > 0xC0000; }));
    sim.MouseUp();
    // After release the map gives up its mouse capture, and the cursor stays where it was
    // throughout the drag.
    EXPECT_TRUE(WaitUntil([this] { return !Map()->HasCapture(); }));
    EXPECT_EQ(view->State().GetCursor(), cursor);
}

TEST_F(FileMapTest, SelectBlockSelectsTheSegmentUnderTheClick)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin", std::string(1000, 'a'))});
    WaitForMap();
    const uint8_t bytes[100] = {};
    // Replacing bytes 500 to 599 makes one edited segment, and offset 550's marker position falls
    // inside it.
    ASSERT_TRUE(Active()->State().GetDocument()->ReplaceAt(500, 100, bytes, 100));
    const FileMapGeometry& g = Map()->GetGeometry();
    const int along = g.MarkerPosition(550, 1000);
    // The click point is set directly and uses `along` as y, which holds for the vertical
    // orientation the map has here.
    Map()->SetClickPoint(wxPoint(g.GetExtentAcross() / 2, along));
    wxCommandEvent select(wxEVT_MENU, FileMap::ID_SELECT_BLOCK);
    Map()->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(Active()->State().GetAnchor(), 500u);
    // Select block takes the whole segment under the click: anchor 500 and cursor 600, one past
    // its last byte.
    EXPECT_EQ(Active()->State().GetCursor(), 600u);
}

TEST_F(FileMapTest, SideViewsRefreshByTheirMaskAndOnlyWhileShown)
{
    Start({File("a.bin", std::string(1 << 16, 'a')), File("b.bin", std::string(1 << 16, 'b'))});
    auto* recorder = new RecordingSideView(m_frame);
    // The view is added with nullptr and gets a full refresh (-1) once the docking manager has
    // shown it.
    m_frame->AddView(recorder, nullptr);
    m_frame->GetDockingManager().Update();
    ASSERT_TRUE(WaitUntil([&] { return !recorder->refreshes.empty(); }));
    EXPECT_EQ(recorder->refreshes.back().flags, -1);
    recorder->refreshes.clear();

    // Scrolling alone refreshes nothing.
    Active()->ScrollTo(100, -1);
    PumpEvents();
    EXPECT_TRUE(recorder->refreshes.empty());

    // A tab switch refreshes in full, although both views stand at offset 0.
    HexWnd* first = Active();
    // Switching tabs must send a full refresh for the new hex window, even though no offset
    // changes.
    m_frame->GetNotebook()->SetSelection(1);
    ASSERT_TRUE(WaitUntil([&] { return !recorder->refreshes.empty(); }));
    EXPECT_NE(recorder->refreshes.back().hexWnd, first);
    EXPECT_EQ(recorder->refreshes.back().flags, -1);
    recorder->refreshes.clear();

    // A change in the tab behind is not passed on.
    first->Select(1, 5, 0, 0, 0);
    // The selection changes in the tab that is no longer active, so nothing is passed to the side
    // view.
    PumpEvents();
    EXPECT_TRUE(recorder->refreshes.empty());

    // Hidden, the view gets nothing.
    m_frame->GetDockingManager().GetPane(recorder).Hide();
    m_frame->GetDockingManager().Update();
    Active()->Select(1, 5, 0, 0, 0);
    PumpEvents();
    EXPECT_TRUE(recorder->refreshes.empty());
    // A hidden view does not even keep the flags pending for later.
    EXPECT_EQ(recorder->GetPendingFlags(), 0);
}
