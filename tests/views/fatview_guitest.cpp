// The partition and FAT view in a real frame, over an image made by mkfs.fat and mtools.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "formats/fatvolume.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/fat_fixtures.h"
#include "util/numformat.h"
#include "views/fatview.h"

namespace {

// Each test starts its own frame; View() is null until the view exists, and Volume() gives the FAT
// layout the active hex window parsed from its document.
class FatViewTest : public FrameFixture {
protected:
    FatView* View() { return m_frame->GetFatView(); }
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }
    wxAuiPaneInfo& Pane() { return m_frame->GetDockingManager().GetPane(View()); }

    // A FAT16 image holding the folder "/DIR" with the 2,000-byte "/DIR/FILE.BIN", shown with
    // the view docked.
    void StartOverImage()
    {
        // The 16 asks for FAT16, so each FAT entry is two bytes; the copied file gets the time
        // that its entry later shows as 2021-03-04 05:06:08.
        ToolImage image(folder.Path(), 16);
        ASSERT_TRUE(image.IsOk() && image.MakeFolder("/DIR") &&
                    image.Copy("/DIR/FILE.BIN", ScrambledBytes(2000), 1614834368));
        WriteSettings("bFatView=1\n");
        Start({image.Path()});
        ASSERT_NE(View(), nullptr);
        // "Boot sector" is the text for the cursor at the image's start, so the wait also shows
        // that the first refresh has run.
        ASSERT_TRUE(WaitUntil([this] { return View()->GetValue() == "Boot sector"; }));
    }

    FatVolume& Volume() { return Active()->GetFatVolume(); }

    // Moves the cursor, waits for the view's refresh and expects its text to begin with
    // `start`.
    void MoveTo(uint64_t offset, const wxString& start)
    {
        Active()->MoveCursor(offset, false, 0, 0, 0);
        // A nonzero pending mask right after the move shows that the refresh is deferred instead
        // of made inside MoveCursor; the wait then lets it run before the text is read.
        ASSERT_NE(View()->GetPendingFlags(), 0);
        ASSERT_TRUE(WaitUntil([&] { return View()->GetPendingFlags() == 0; }));
        EXPECT_TRUE(View()->GetValue().StartsWith(start)) << View()->GetValue() << " at " << offset;
    }

    void PressReturn()
    {
        Active()->SetFocus();
        // Return goes to the window with focus, so the test waits until focus has really moved to
        // the hex window before sending the key.
        ASSERT_TRUE(WaitUntil([this] { return wxWindow::FindFocus() == Active(); }));
        wxUIActionSimulator sim;
        sim.KeyDown(WXK_RETURN);
        sim.KeyUp(WXK_RETURN);
    }
};

} // namespace

TEST_F(FatViewTest, FollowsTheCursorHighlightsTheRunAndLinksEntries)
{
    StartOverImage();
    // The pane keeps the name "FAT32", although this image is FAT16.
    EXPECT_EQ(Pane().name, "FAT32");
    const FatLayout& l = Volume().GetLayout();
    const int64_t dir = Volume().FindPath("/DIR"), file = Volume().FindPath("/DIR/FILE.BIN");
    ASSERT_TRUE(Volume().IsValidCluster(uint64_t(dir)) && Volume().IsValidCluster(uint64_t(file)));

    // The FAT entry of the file's first cluster: its four clusters are one run.
    const uint64_t entry = l.fatStart + uint64_t(file) * 2;
    // With two bytes per entry, the file's four-cluster run covers 8 bytes from its first entry,
    // and entry + 1, still inside that entry, counts as cluster 0 of the run.
    MoveTo(entry + 1, "FAT 1  Cluster " + FormatDecimalGrouped(uint64_t(file)));
    EXPECT_TRUE(View()->GetValue().EndsWith("\n  Now at cluster 0 of 4")) << View()->GetValue();
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), entry);
    EXPECT_EQ(Active()->GetMarks().GetHighlightEnd(), entry + 8);

    // The root's entry of the folder links to the folder, and Return goes there.
    const uint64_t rootEntry = l.rootStart; // mmd made it first
    // A directory entry is 32 bytes, so any offset inside the root's first entry, here +5, gives
    // the same 32-byte link to the folder's first data cluster.
    MoveTo(rootEntry + 5, "Root directory 0 (0x0)\n It is a directory.\n\n DIR\n");
    const uint64_t dirStart = Volume().GetRegionOffset(kFatRegionData, uint64_t(dir));
    EXPECT_EQ(Active()->GetMarks().GetLinkStart(), rootEntry);
    EXPECT_EQ(Active()->GetMarks().GetLinkLength(), 32u);
    EXPECT_EQ(Active()->GetMarks().GetLinkTarget(), dirStart);
    PressReturn();
    ASSERT_TRUE(WaitUntil([&] { return Active()->State().GetCursor() == dirStart; }));
    // The folder's first entry, ".", is what the view shows once Return has put the cursor at the
    // folder's start.
    EXPECT_TRUE(WaitUntil([&] { return View()->GetValue().Contains("\n It is a directory.\n\n .\n"); }))
        << View()->GetValue();

    // ".." there names the root by cluster 0; the file's entry (after its long-name part, if
    // any) links to its first cluster.
    MoveTo(dirStart + 32, "Data   Cluster ");
    // ".." at dirStart + 32 links to rootStart, since cluster 0 stands for the fixed root area.
    EXPECT_EQ(Active()->GetMarks().GetLinkTarget(), l.rootStart);
    uint64_t fileEntry = dirStart + 64;
    // Byte 11 of an entry holds its attributes; 0x0F marks a long-name part, and such parts are
    // skipped 32 bytes at a time to reach the short entry that holds the cluster.
    while (Active()->State().GetDocument()->GetAt(fileEntry + 11) == 0x0F)
        fileEntry += 32;
    MoveTo(fileEntry, "Data   Cluster ");
    EXPECT_TRUE(View()->GetValue().Contains("\n FILE.BIN\n 2021-03-04  05:06:08")) << View()->GetValue();
    PressReturn();
    const uint64_t fileStart = Volume().GetRegionOffset(kFatRegionData, uint64_t(file));
    // Return from the file's entry moves the cursor to the data offset of its first cluster, as
    // the volume computes it.
    ASSERT_TRUE(WaitUntil([&] { return Active()->State().GetCursor() == fileStart; }));
    EXPECT_TRUE(WaitUntil([&] {
        return View()->GetValue().StartsWith("Data   Cluster " + FormatDecimalGrouped(uint64_t(file)));
    }));
}

TEST_F(FatViewTest, ScrollingAloneLeavesTheTextAsItIs)
{
    StartOverImage();
    // ChangeValue sets the text without a refresh, so only a refresh set off by the scroll could
    // replace it.
    View()->ChangeValue("left alone");
    Active()->NotifyChange(CF_SCROLLED);
    ASSERT_TRUE(WaitUntil([this] { return View()->GetPendingFlags() == 0; }));
    EXPECT_EQ(View()->GetValue(), "left alone");
    // The move afterwards shows that the view still refreshes for a cursor change.
    MoveTo(3, "Boot sector");
}

TEST_F(FatViewTest, TheMenuMakesTheViewOnFirstUseAndToggles)
{
    Start({File("a.bin", std::string(4096, 'a'))});
    // Without the setting the view is not made at start; the first menu command makes it, turns
    // the setting on, checks the item and shows the pane.
    EXPECT_EQ(View(), nullptr);
    SendCommand(IDM_VIEW_FAT_VIEW);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(GetAppSettings().bFatView);
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_FAT_VIEW));
    EXPECT_TRUE(Pane().IsShown());
    // Not a FAT volume: region 0 and its number.
    Active()->MoveCursor(1, false, 0, 0, 0);
    // On a file that is not a FAT volume the view names region 0 and gives the number in decimal
    // and hex.
    EXPECT_TRUE(WaitUntil([this] { return View()->GetValue() == "0  0 (0x0)"; }));
    SendCommand(IDM_VIEW_FAT_VIEW);
    EXPECT_FALSE(GetAppSettings().bFatView);
    EXPECT_FALSE(Pane().IsShown());
}

TEST_F(FatViewTest, EveryEntryShowsItsNameAndALongNameWins)
{
    ToolImage image(folder.Path(), 16);
    ASSERT_TRUE(image.IsOk() && image.MakeFolder("/DIR") &&
                image.Copy("/A Very Long Name.txt", ScrambledBytes(100), 1614834368));
    WriteSettings("bFatView=1\n");
    Start({image.Path()});
    ASSERT_NE(View(), nullptr);
    HexDoc* doc = Active()->State().GetDocument();
    const uint64_t root = Volume().GetLayout().rootStart;
    uint64_t file = root, unused = root;
    // The file's short entry is found by its attribute byte 0x20; each search stops within the
    // root's first 512 bytes, so a missing entry fails the test instead of running on.
    while (doc->GetAt(file + 11) != 0x20)
        ASSERT_LT(file += 32, root + 512);
    // An unused entry starts with a zero byte.
    while (doc->GetAt(unused) != 0)
        ASSERT_LT(unused += 32, root + 512);

    MoveTo(file + 3, "Root directory ");
    // The long name is shown instead of the short one stored in the entry.
    EXPECT_TRUE(View()->GetValue().Contains("\n\n A Very Long Name.txt\n 2021-03-04"))
        << View()->GetValue();
    // An unused entry's name is its zero bytes, shown; the text is whole.
    MoveTo(unused + 3, wxString::Format("Root directory %d (0x%X)", int((unused - root) / 32),
                                        unsigned((unused - root) / 32)));
    // Each zero byte of the 8.3 name shows as a middle dot, and the all-zero date and time read as
    // 1980-00-00 00:00:00, so the unused entry's text is still complete.
    const wxString zeros(8, wxUniChar(0x00B7));
    EXPECT_TRUE(View()->GetValue().EndsWith(
        "\n\n " + zeros + "." + wxString(3, wxUniChar(0x00B7)) +
        "\n 1980-00-00  00:00:00              0         0"))
        << View()->GetValue();
}

TEST_F(FatViewTest, HidingThePaneTakesItsHighlightAwayAndShowingGivesItBack)
{
    StartOverImage();
    const int64_t file = Volume().FindPath("/DIR/FILE.BIN");
    const uint64_t entry = Volume().GetLayout().fatStart + uint64_t(file) * 2;
    MoveTo(entry, "FAT 1  Cluster ");
    ASSERT_EQ(Active()->GetMarks().GetHighlightStart(), entry);
    ASSERT_EQ(Active()->GetMarks().GetHighlightEnd(), entry + 8);
    // Hiding the view collapses the highlight to an empty range; showing it again brings back the
    // same 8-byte run once the view has refreshed.
    SendCommand(IDM_VIEW_FAT_VIEW);
    ASSERT_FALSE(Pane().IsShown());
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), Active()->GetMarks().GetHighlightEnd());
    SendCommand(IDM_VIEW_FAT_VIEW);
    EXPECT_TRUE(WaitUntil([&] { return Active()->GetMarks().GetHighlightEnd() == entry + 8; }));
    EXPECT_EQ(Active()->GetMarks().GetHighlightStart(), entry);
}

// At the frame's least size the view lies inside the frame, and its longest line (an entry's
// times and sizes) wraps inside the view: nothing runs past its right edge.
TEST_F(FatViewTest, TheDetailsFitThePaneAtTheLeastFrameSize)
{
    StartOverImage();
    const uint64_t root = Volume().GetLayout().rootStart;
    m_frame->SetSize(m_frame->GetMinSize());
    MoveTo(root + 5, "Root directory 0 (0x0)");
    // Positions are read only once the view is on screen, so that they describe the laid-out pane.
    ASSERT_TRUE(WaitUntil([&] { return View()->IsShownOnScreen(); }));
    const wxRect client(m_frame->GetClientAreaOrigin(), m_frame->GetClientSize());
    const wxRect view(m_frame->ScreenToClient(View()->GetScreenPosition()), View()->GetSize());
    // The view's rectangle was converted to client coordinates, so it is checked against the
    // client area taken from (0, 0).
    EXPECT_TRUE(wxRect(wxPoint(), m_frame->GetClientSize()).Contains(view))
        << "view at " << view.x << "," << view.y << " " << view.width << "x" << view.height
        << " in a client area of " << client.width << "x" << client.height;
    // The handle is cast to a GTK scrolled window to read its horizontal adjustment; the text fits
    // when the upper bound is no more than the page size, with one pixel of slack, and pumping
    // inside the wait lets wrapping and layout finish.
    auto* scrolled = GTK_SCROLLED_WINDOW(View()->GetHandle());
    GtkAdjustment* across = gtk_scrolled_window_get_hadjustment(scrolled);
    EXPECT_TRUE(WaitUntil([&] {
        PumpEvents();
        return gtk_adjustment_get_upper(across) <= gtk_adjustment_get_page_size(across) + 1;
    })) << "the text is " << gtk_adjustment_get_upper(across) << " px wide in a view of "
        << gtk_adjustment_get_page_size(across);
}
