/*
 * Drives the list control helpers and the process list's window parts against real windows. The
 * first test selects three of five rows, then checks that deselecting clears them and reports
 * three, then zero, and -1 for no control. It also checks that fitting a column sets and returns a
 * width at least as wide as the text measured in the list's own font. The second test opens a
 * frame whose title holds this process's id, finds its own row, and checks the icon indexes
 * against the image list.
 */
#include "widgets/listctrlutil_gui.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "support/guiutil_gui.h"
#include "util/processlist.h"
#include "widgets/guihooks_gui.h"
#include "widgets/processlist_gui.h"

namespace {

TEST(ListCtrlUtil, DeselectAllAndFitColumn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(400, 300));
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->InsertColumn(0, "Name");
    for (int i = 0; i < 5; ++i)
        list->InsertItem(i, wxString::Format("item %d", i));
    frame->Show();
    PumpEvents();

    // Rows 0, 2 and 4 are selected, so the first DeselectAllItems has exactly three to clear and
    // the second finds none.
    for (long item : {0L, 2L, 4L})
        list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(DeselectAllItems(list), 3);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_EQ(DeselectAllItems(list), 0);
    EXPECT_EQ(DeselectAllItems(nullptr), -1);

    const wxString longText = "a rather long text that is much wider than the header";
    int headerWidth = FitColumnToText(list, 0, "N");
    EXPECT_GT(headerWidth, 0);
    EXPECT_EQ(list->GetColumnWidth(0), headerWidth);
    int textWidth = 0;
    wxFont font = list->GetFont();
    // The text is measured in the list's own font, the one the fitted column has to hold, so the
    // fitted width must be at least this.
    list->GetTextExtent(longText, &textWidth, nullptr, nullptr, nullptr, &font);
    int fitted = FitColumnToText(list, 0, longText);
    EXPECT_GE(fitted, textWidth);
    EXPECT_GT(fitted, headerWidth);
    EXPECT_EQ(list->GetColumnWidth(0), fitted);

    frame->Destroy();
    PumpEvents();
}

TEST(ProcessListGui, WindowTitleAndIcons)
{
    InstallGuiSystemHooks();
    // The pid in the title keeps it apart from another copy of this test running at the same time.
    const wxString title = wxString::Format("probe %d", static_cast<int>(getpid()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(200, 100));
    frame->Show();
    PumpEvents();

    ProcessList list;
    // own starts at the count, an index no row has, so the assertion below fails if no row carries
    // this pid.
    size_t own = list.GetCount();
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetPid(i) == static_cast<uint32_t>(getpid()))
            own = i;
    ASSERT_LT(own, list.GetCount());
    EXPECT_EQ(list.GetWindowTitle(own), title);

    wxImageList* images = list.CreateImageList();
    ASSERT_NE(images, nullptr);
    int withIcons = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetIconIndex(i) >= 0) {
            ++withIcons;
            EXPECT_FALSE(list.GetPath(i).empty());
        }
    // One image for each row that has an icon, and each such row has a path to take it from.
    EXPECT_EQ(images->GetImageCount(), withIcons);
    EXPECT_GE(list.GetIconIndex(own), 0); // at least the generic executable icon
    int width = 0, height = 0;
    images->GetSize(0, width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    delete images;

    // The titles source goes back to none before the frame is destroyed, so later tests list no
    // titles.
    InstallProcessWindowTitles(nullptr);
    frame->Destroy();
    PumpEvents();
}

} // namespace
