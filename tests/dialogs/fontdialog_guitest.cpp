/*
 * Checks the font dialog's fixed-width filter and the font it builds. It then drives a running
 * frame's font command through an installed FontChooser, so no real dialog opens. AnswerFont
 * returns a preset font or a refusal and counts how often it is asked. ChooserGuard installs it
 * for one scope and restores the previous chooser when destroyed.
 */
#include "dialogs/fontdialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>

#include "app/frame_fixture.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"

namespace {

// Answers the font dialog as a user would have.
class AnswerFont : public FontChooser {
public:
    bool ChooseFont(wxWindow*, wxFont& font) override
    {
        ++asked;
        if (!ok)
            return false;
        font = answer;
        return true;
    }
    bool ok = true;
    wxFont answer;
    int asked = 0;
};

struct ChooserGuard {
    // InstallFontChooser returns the chooser it replaces; that chooser is kept so the destructor
    // can restore it, even when an assertion ends the test early.
    explicit ChooserGuard(FontChooser* chooser) : previous(InstallFontChooser(chooser)) {}
    ~ChooserGuard() { InstallFontChooser(previous); }
    FontChooser* previous;
};

using FontCommandTest = FrameFixture;

} // namespace

TEST(FontDialogTest, FixedWidthOnlyKeepsTheMonospacedFaces)
{
    wxFont start(wxFontInfo(11).FaceName("DejaVu Sans"));
    FontDialog dialog(nullptr, start);
    EXPECT_FALSE(dialog.GetFixedWidthOnly()->GetValue());
    EXPECT_NE(dialog.GetFaceList()->FindString("DejaVu Sans"), wxNOT_FOUND);
    EXPECT_EQ(dialog.GetFaceList()->GetStringSelection(), "DejaVu Sans");

    dialog.GetFixedWidthOnly()->SetValue(true);
    // SetValue does not emit the checkbox event, so the event is sent by hand with SetInt(1) to
    // make the dialog filter its list.
    wxCommandEvent tick(wxEVT_CHECKBOX, dialog.GetFixedWidthOnly()->GetId());
    tick.SetInt(1);
    dialog.GetFixedWidthOnly()->GetEventHandler()->ProcessEvent(tick);
    EXPECT_NE(dialog.GetFaceList()->FindString("DejaVu Sans Mono"), wxNOT_FOUND);
    EXPECT_EQ(dialog.GetFaceList()->FindString("DejaVu Sans"), wxNOT_FOUND);

    dialog.GetFaceList()->SetStringSelection("DejaVu Sans Mono");
    wxCommandEvent pick(wxEVT_LISTBOX, dialog.GetFaceList()->GetId());
    // The same for the list: SetStringSelection alone does not tell the dialog about the pick.
    dialog.GetFaceList()->GetEventHandler()->ProcessEvent(pick);
    dialog.GetSizeBox()->SetValue(15);
    // The size box is set without any event, yet GetChosenFont picks up the 15.
    const wxFont chosen = dialog.GetChosenFont();
    EXPECT_EQ(chosen.GetFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(chosen.GetPointSize(), 15);
}

TEST_F(FontCommandTest, OkGivesTheViewTheFaceAndCancelLeavesIt)
{
    Start({File("a.bin")});
    HexWnd* view = m_frame->GetActiveHexWnd();
    AnswerFont answer;
    ChooserGuard guard(&answer);
    answer.answer = wxFont(wxFontInfo(14).FaceName("DejaVu Sans Mono"));
    SendCommand(IDM_FONT);
    // The command asks the chooser once and puts its font into the active view and into the view's
    // stored font string.
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(view->GetFontState().GetFont().GetFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(view->GetFontState().GetFont().GetPointSize(), 14);
    EXPECT_NE(view->State().GetSettings().sFont.find("DejaVu Sans Mono"), wxString::npos);

    // The chooser now refuses, so the 20-point face is never applied and the stored string stays
    // as it was.
    const wxString stored = view->State().GetSettings().sFont;
    answer.ok = false;
    answer.answer = wxFont(wxFontInfo(20).FaceName("DejaVu Serif"));
    SendCommand(IDM_FONT);
    EXPECT_EQ(view->State().GetSettings().sFont, stored);
}
