// The frame's commands that show a dialog of their own: copy as and about.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>

#include "app/frame_fixture.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/copyformatdialog.h"
#include "hexview/commandids.h"
#include "support/clipboardtext_gui.h"

namespace {

// Chooses "Integers" in base 10, 2 bytes a word and 2 words a line, and OK.
class ChooseDecimalWords : public wxExpectModalBase<CopyFormatDialog, ChooseDecimalWords> {
public:
    // m_parent receives the dialog's parent, so the test can check that the frame owned the
    // dialog.
    explicit ChooseDecimalWords(wxWindow** parent) : m_parent(parent) {}

protected:
    int OnInvoked(CopyFormatDialog* dialog) const override
    {
        *m_parent = dialog->GetParent();
        CopyFormatPanel* panel = dialog->GetPanel();
        // The file's bytes 01 00 02 00 03 00 read as 1, 2 and 3 when taken as two-byte words in
        // base 10.
        panel->GetFormatChoice()->SetSelection(CopyFormat::Integers);
        panel->GetBaseBox()->SetValue("10 decimal");
        panel->GetWordSizeBox()->SetValue("2");
        panel->GetWordsPerLineBox()->SetValue("2");
        return wxID_OK;
    }

private:
    wxWindow** m_parent;
};

class FrameDialogsTest : public FrameFixture {};

TEST_F(FrameDialogsTest, CopyAsCopiesTheSelectionInTheChosenFormat)
{
    Start({File("words.bin", std::string("\x01\x00\x02\x00\x03\x00", 6))});
    SendCommand(IDM_SELECT_ALL);
    wxWindow* parent = nullptr;
    wxTEST_DIALOG(SendCommand(IDM_COPY_AS), ChooseDecimalWords(&parent));
    EXPECT_EQ(parent, m_frame);
    // Two words a line puts 1 and 2 on the first line and 3 alone on the next, each padded to five
    // digits and ended by CR LF.
    EXPECT_EQ(ClipboardText(), "00001 00002\r\n00003\r\n");

    // Cancel leaves the clipboard exactly as the earlier copy left it.
    wxTEST_DIALOG(SendCommand(IDM_COPY_AS), wxExpectDismissableModal<CopyFormatDialog>(wxID_CANCEL));
    EXPECT_EQ(ClipboardText(), "00001 00002\r\n00003\r\n");
}

TEST_F(FrameDialogsTest, AboutShowsTheAboutBox)
{
    Start({});
    wxTEST_DIALOG(SendCommand(IDM_ABOUT), wxExpectDismissableModal<AboutDialog>(wxID_OK));
}

} // namespace
