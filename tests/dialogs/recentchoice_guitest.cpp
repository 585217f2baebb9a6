/*
 * Checks how oxRecentChoice shares a wxArrayString history with its owner: the box reads entries
 * from it, and when it is destroyed it puts its current text at the front unless autosave has been
 * turned off. oxRecentChoiceDialog wraps such a box and keeps the entered text after both OK and
 * Cancel.
 */
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include "dialogs/recentchoice.h"
#include "support/modaldrive_gui.h"

namespace {

TEST(RecentChoice, EmptyHistoryGivesOneItemAndTheTextIsSavedOnDestruction)
{
    wxArrayString history;
    wxDialog parent(nullptr, wxID_ANY, "test");
    {
        // Even with an empty history the box holds one item, and the history stays untouched until
        // the box is destroyed.
        oxRecentChoice box(&parent, wxID_ANY, history, "typed", 0);
        EXPECT_EQ(box.GetCount(), 1u);
        EXPECT_TRUE(history.empty());
    }
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0], "typed");
    {
        // A new box over the same history shows the text the first one saved.
        oxRecentChoice box(&parent, wxID_ANY, history, 0, 0);
        EXPECT_EQ(box.GetValue(), "typed");
        // With autosave off, destroying the box leaves the history at one entry.
        box.SetAutoSave(false);
        box.SetValue("not kept");
    }
    EXPECT_EQ(history.size(), 1u);
}

TEST(RecentChoiceDialog, EnteredTextIsTheFirstEntryAfterOkAndAfterCancel)
{
    wxArrayString history;
    history.push_back("older");
    // OK and then Cancel: the history goes from "older" to two entries and then to three, newest
    // first.
    for (int button : {wxID_OK, wxID_CANCEL}) {
        const wxString text = button == wxID_OK ? "ok text" : "cancel text";
        {
            oxRecentChoiceDialog dialog(nullptr, "Open Special",
                                        "Enter the name of a special file, pipe, socket, etc.",
                                        history, -1);
            int result = RunModalWith(dialog, [&] {
                dialog.GetChoice()->SetValue(text);
                if (button == wxID_OK)
                    ClickButton(&dialog, wxID_OK);
                else
                    dialog.EndModal(wxID_CANCEL);
            });
            EXPECT_EQ(result, button);
        }
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history[0], text);
    }
    EXPECT_EQ(history.size(), 3u);
}

} // namespace
