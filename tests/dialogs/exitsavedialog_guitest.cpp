/*
 * Checks that each way out of the unsaved-changes question ends its modal loop with its own
 * result, and that the dialog shows the names and the buttons in a fixed order. AnswerWith queues
 * the answer with CallAfter, so it runs only once ShowModal's loop is handling events.
 */
#include "dialogs/exitsavedialog.h"

#include <functional>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include "support/guiutil_gui.h"

namespace {

// Shows the question and does `answer` from inside its modal loop; the loop's result.
int AnswerWith(const std::function<void(ExitSaveDialog&)>& answer)
{
    wxArrayString names;
    names.Add("a.bin");
    names.Add("disk: region 2");
    ExitSaveDialog dialog(nullptr, names);
    // The dialog is captured by reference; this holds because ShowModal returns before the dialog
    // goes out of scope.
    dialog.CallAfter([&dialog, answer] { answer(dialog); });
    return dialog.ShowModal();
}

void Press(ExitSaveDialog& dialog, int id)
{
    // A failing ASSERT here returns from Press only, not from the test that called it.
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // Sent through the button's own handler chain, so the command reaches the dialog the way a
    // real press does.
    button->ProcessWindowEvent(click);
}

TEST(ExitSaveDialog, EveryButtonButCancelLetsTheCloseGoOn)
{
    // Ids 0, 1 and 2 are the button ids, and each one ends the dialog with its own result.
    EXPECT_EQ(AnswerWith([](ExitSaveDialog& d) { Press(d, 0); }), ExitSaveDialog::kSaveNone);
    EXPECT_EQ(AnswerWith([](ExitSaveDialog& d) { Press(d, 1); }), ExitSaveDialog::kSaveAll);
    EXPECT_EQ(AnswerWith([](ExitSaveDialog& d) { Press(d, wxID_CANCEL); }), ExitSaveDialog::kCancel);
    EXPECT_EQ(AnswerWith([](ExitSaveDialog& d) { Press(d, 2); }), ExitSaveDialog::kSaveState);
    // The close box counts as Cancel.
    EXPECT_EQ(AnswerWith([](ExitSaveDialog& d) { d.Close(); }), ExitSaveDialog::kCancel);
    // kCancel is 0, the same value the close box and the Cancel button give.
    EXPECT_EQ(ExitSaveDialog::kCancel, 0);
}

TEST(ExitSaveDialog, NamesTheModifiedDocumentsAndOffersItsFourButtonsInOrder)
{
    wxArrayString names;
    names.Add("a.bin");
    names.Add("b.bin");
    ExitSaveDialog dialog(nullptr, names);
    EXPECT_EQ(dialog.GetTitle(), "Unsaved changes");
    wxString texts, buttons;
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts += text->GetLabel() + "|";
        if (auto* button = dynamic_cast<wxButton*>(child))
            buttons += wxString::Format("%d %s|", button->GetId(), button->GetLabel());
    }
    // Labels are joined with "|": the question first, then one label holding the names separated
    // by newlines.
    EXPECT_EQ(texts, "Save the changes to these documents before closing?|a.bin\nb.bin|");
    // Buttons in child order: Save None (0), Save All (1), Cancel, Save State (2).
    EXPECT_EQ(buttons, wxString::Format("0 Save &None|1 Save &All|%d &Cancel|2 Save &State|",
                                        wxID_CANCEL));
}

} // namespace
