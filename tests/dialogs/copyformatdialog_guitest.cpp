/*
 * Runs the copy format dialog inside its real modal loop. It checks that OK with no format chosen
 * brings up a message and leaves the dialog open, and that OK parses the text of the boxes into a
 * CopyFormat. RunModalWith runs the given steps from within ShowModal. When the dialog stays
 * modal, the test expects the result kModalLeftOpen.
 */
#include "dialogs/copyformatdialog.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/testing.h>

#include "support/modaldrive_gui.h"

namespace {

TEST(CopyFormatDialog, OkWithNothingChosenSaysWhyAndStaysOpen)
{
    CopyFormatDialog dialog(nullptr);
    // A fresh dialog reports no format as -1 and each number as 0.
    const CopyFormat nothing = dialog.GetFormat();
    EXPECT_EQ(nothing.format, -1);
    EXPECT_EQ(nothing.base, 0);
    EXPECT_EQ(nothing.wordSize, 0);
    EXPECT_EQ(nothing.wordsPerLine, 0);

    wxString text, caption;
    bool stayedOpen = false;
    int result = RunModalWith(dialog, [&] {
        // wxTEST_DIALOG answers the message box the click raises, capturing its text and caption
        // instead of waiting for a user.
        wxTEST_DIALOG(ClickButton(dialog.GetPanel(), wxID_OK), ReadMessage(&text, &caption));
        // Read while still inside the modal loop, because once the loop ends the dialog is no
        // longer modal.
        stayedOpen = dialog.IsModal();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, kModalLeftOpen);
    EXPECT_EQ(text, "Choose a format.");
    EXPECT_EQ(caption, "Copy Format");
}

TEST(CopyFormatDialog, OkEndsWithTheLeadingNumbersOfTheBoxes)
{
    CopyFormatDialog dialog(nullptr);
    CopyFormatPanel* panel = dialog.GetPanel();
    int result = RunModalWith(dialog, [&] {
        panel->GetFormatChoice()->SetSelection(CopyFormat::Integers);
        panel->GetBaseBox()->SetSelection(4);
        // Only the leading number counts: " 4" gives 4, and "8 a line" gives 8.
        panel->GetWordSizeBox()->SetValue(" 4");
        panel->GetWordsPerLineBox()->SetValue("8 a line");
        ClickButton(panel, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(panel->GetBaseBox()->GetValue(), "16 hexadecimal");
    const CopyFormat format = dialog.GetFormat();
    EXPECT_EQ(format.format, CopyFormat::Integers);
    EXPECT_EQ(format.base, 16);
    EXPECT_EQ(format.wordSize, 4);
    EXPECT_EQ(format.wordsPerLine, 8);
}

TEST(CopyFormatDialog, OffersOnlyWhatTheRenderingsUse)
{
    CopyFormatDialog dialog(nullptr);
    wxComboBox* bases = dialog.GetPanel()->GetBaseBox();
    // Exactly five bases are offered; 36 and 64 are not among them.
    EXPECT_EQ(bases->GetCount(), 5u);
    EXPECT_EQ(bases->FindString("36"), wxNOT_FOUND);
    EXPECT_EQ(bases->FindString("64"), wxNOT_FOUND);
    // Endian mode, file format and character set feed nothing.
    int enabledChoices = 0, disabledChoices = 0;
    for (wxWindow* child : dialog.GetPanel()->GetChildren()) {
        // Counts the wxChoice children by enabled state: one stays enabled and three are disabled.
        if (wxDynamicCast(child, wxChoice))
            ++(child->IsEnabled() ? enabledChoices : disabledChoices);
    }
    EXPECT_EQ(enabledChoices, 1);
    EXPECT_EQ(disabledChoices, 3);
}

} // namespace
