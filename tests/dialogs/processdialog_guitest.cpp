/*
 * Runs ProcessDialog against the live process list. One test finds this test's own process by its
 * id, selects that row and checks what the dialog answers for it; the other ends the dialog with
 * nothing selected and checks the empty answers. In both tests the fourth constructor argument is
 * what IsReadOnly reports.
 */
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include "dialogs/processdialog.h"
#include "support/modaldrive_gui.h"

namespace {

// The row of this test's own process.
long OwnRow(ProcessDialog& dialog)
{
    // Column 1 holds each process id as unsigned decimal text, so the test's own id is formatted
    // the same way before comparing.
    const wxString pid = wxString::Format("%lu", wxGetProcessId());
    for (long row = 0; row < dialog.GetList()->GetItemCount(); ++row)
        if (dialog.GetList()->GetItemText(row, 1) == pid)
            return row;
    // -1 when the list has no row for this process.
    return -1;
}

TEST(ProcessDialog, ListsThisProcessAndReturnsTheChosenRow)
{
    ProcessDialog dialog(nullptr, "Open Process", false, true);
    EXPECT_EQ(dialog.GetTitle(), "Open Process");
    EXPECT_TRUE(dialog.IsReadOnly());
    long row = OwnRow(dialog);
    ASSERT_GE(row, 0);
    // Column 0, the process name, must not be empty.
    EXPECT_FALSE(dialog.GetList()->GetItemText(row, 0).empty());

    int result = RunModalWith(dialog, [&] {
        dialog.GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelection(), row);
    EXPECT_EQ(dialog.GetSelections().size(), 1u);
    EXPECT_EQ(dialog.GetPid(row), wxGetProcessId());
    EXPECT_EQ(dialog.GetProcessName(row), dialog.GetList()->GetItemText(row, 0));
}

TEST(ProcessDialog, NoRowSelectedAnswersNothing)
{
    ProcessDialog dialog(nullptr, "Open Process", false, false);
    EXPECT_FALSE(dialog.IsReadOnly());
    int result = RunModalWith(dialog, [&] {
        // An activation event sent straight to the list's handler, with no row selected; the test
        // expects it to end the dialog with wxID_OK.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
        activated.SetEventObject(dialog.GetList());
        dialog.GetList()->GetEventHandler()->ProcessEvent(activated);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelection(), -1);
    EXPECT_TRUE(dialog.GetSelections().empty());
    // Both -1 and an index one past the last row give pid 0 and an empty name.
    EXPECT_EQ(dialog.GetPid(-1), 0u);
    EXPECT_EQ(dialog.GetProcessName(-1), "");
    EXPECT_EQ(dialog.GetPid(dialog.GetList()->GetItemCount()), 0u);
}

} // namespace
