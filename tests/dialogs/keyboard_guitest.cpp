// Each dialog finished by keys alone, as a keyboard user does: shown modally for real under a
// window manager, which gives a new dialog the keyboard; the keys pressed on the display.
#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "dialogs/copyformatdialog.h"
#include "dialogs/exitsavedialog.h"
#include "dialogs/finddialog.h"
#include "dialogs/fontdialog.h"
#include "dialogs/gotodlg.h"
#include "dialogs/pasteformatdialog.h"
#include "dialogs/recentchoice.h"
#include "dialogs/settingsdialog.h"
#include "models/findpattern.h"
#include "settings/appsettings.h"
#include "settings/viewsettings.h"
#include "support/desktop_gui.h"

#include <gtk/gtk.h>

namespace {

// Whether the focus is in `window` or in a part of it.
bool KeyboardIn(wxWindow* window)
{
    for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
        if (focus == window)
            return true;
    return false;
}

// One step of a user at the keyboard: what is pressed and what it must have done before the
// next step.
struct Step {
    std::function<void()> press;
    std::function<bool()> done = [] { return true; };
};

// Once the dialog is on the screen and has the keyboard, takes its steps from a timer inside
// its modal loop, each once the one before it took effect. A dialog that the keys left open
// past a limit that only a fault reaches is ended.
class KeysWhenUp : private wxTimer {
public:
    KeysWhenUp(wxDialog& dialog, std::vector<Step> steps)
        : m_dialog(dialog), m_steps(std::move(steps)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(30))
    {
        Start(20);
    }
    ~KeysWhenUp() override { Stop(); }

private:
    void Notify() override
    {
        if (std::chrono::steady_clock::now() > m_deadline) {
            Stop();
            wxWindow* focus = wxWindow::FindFocus();
            ADD_FAILURE() << "the keys did not finish \"" << m_dialog.GetTitle() << "\" (step "
                          << m_next << " of " << m_steps.size() << ", the focus in "
                          << (focus ? focus->GetClassInfo()->GetClassName() : L"nothing") << ")";
            m_dialog.EndModal(wxID_ABORT);
            return;
        }
        if (!m_dialog.IsShownOnScreen())
            return;
        // The window manager may keep the keyboard where the user's last input went.
        if (!m_dialog.IsActive()) {
            m_dialog.Raise();
            return;
        }
        if (m_next > 0 && !m_steps[m_next - 1].done())
            return;
        if (m_next < m_steps.size())
            m_steps[m_next++].press();
    }

    wxDialog& m_dialog;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_deadline;
};

// Whether GTK ever drew the button pressed: its own activation by Return holds it so for a
// quarter of a second before the click.
class PressedShown {
public:
    explicit PressedShown(wxWindow* button)
        : m_widget(static_cast<GtkWidget*>(button->GetHandle())),
          m_handler(g_signal_connect(m_widget, "state-flags-changed", G_CALLBACK(Changed), this))
    {
    }
    ~PressedShown() { g_signal_handler_disconnect(m_widget, m_handler); }
    bool Seen() const { return m_seen; }

private:
    static void Changed(GtkWidget* widget, GtkStateFlags, gpointer self)
    {
        if (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_ACTIVE)
            static_cast<PressedShown*>(self)->m_seen = true;
    }

    GtkWidget* m_widget;
    gulong m_handler;
    bool m_seen = false;
};

// Under openbox, and under xfwm4, which activates windows on its own terms.
class DialogKeysTest : public ::testing::TestWithParam<Desktop::Manager> {
protected:
    void SetUp() override
    {
        if (!m_desktop.Start(GetParam()))
            GTEST_SKIP() << Desktop::Name(GetParam())
                         << " did not start (scripts/install-deps.sh installs it): no window "
                            "manager to give the dialogs the keyboard";
    }

    // Shows `dialog` modally and takes the steps once it has the keyboard; the modal result.
    static int Finish(wxDialog& dialog, std::vector<Step> steps)
    {
        KeysWhenUp driver(dialog, std::move(steps));
        return dialog.ShowModal();
    }

    static Step Key(int key, int modifiers = wxMOD_NONE, std::function<bool()> done = nullptr)
    {
        Step step{[key, modifiers] { wxUIActionSimulator().Char(key, modifiers); }};
        if (done)
            step.done = std::move(done);
        return step;
    }

    static Step Type(const char* text, std::function<bool()> done)
    {
        return Step{[text] { wxUIActionSimulator().Text(text); }, std::move(done)};
    }

    Desktop m_desktop;
};

TEST_P(DialogKeysTest, ReturnInTheExitQuestionSavesAll)
{
    wxArrayString names;
    names.Add("a.bin");
    ExitSaveDialog question(nullptr, names);
    EXPECT_EQ(Finish(question, {Key(WXK_RETURN)}), ExitSaveDialog::kSaveAll);
}

TEST_P(DialogKeysTest, ReturnInTheSettingsDialogIsOk)
{
    ViewSettings settings;
    SettingsDialog dialog(nullptr, settings);
    EXPECT_EQ(Finish(dialog, {Key(WXK_RETURN)}), wxID_OK);
}

TEST_P(DialogKeysTest, TheArrowsChooseThePasteFormat)
{
    PasteFormatDialog dialog(nullptr);
    wxRadioBox* box = dialog.GetFormatBox();
    EXPECT_EQ(Finish(dialog, {Key(WXK_DOWN, wxMOD_NONE, [box] { return box->GetSelection() == 1; }),
                              Key(WXK_DOWN, wxMOD_NONE, [box] { return box->GetSelection() == 2; }),
                              Key(WXK_UP, wxMOD_NONE, [box] { return box->GetSelection() == 1; }),
                              Key(WXK_RETURN)}),
              wxID_OK);
    EXPECT_EQ(dialog.GetMode(), 1);
}

TEST_P(DialogKeysTest, TheCopyFormatIsChosenByMnemonicsAndReturnIsOk)
{
    CopyFormatDialog dialog(nullptr);
    CopyFormatPanel* panel = dialog.GetPanel();
    const auto format = [panel] { return panel->GetCopyFormat().format; };
    PressedShown ok(dialog.FindWindow(wxID_OK));
    // The list of formats is left with the keyboard on it.
    EXPECT_EQ(Finish(dialog,
                     {Key('B', wxMOD_ALT, [panel] { return KeyboardIn(panel->GetBaseBox()); }),
                      Type("16", [panel] { return panel->GetCopyFormat().base == 16; }),
                      Key('W', wxMOD_ALT, [panel] { return KeyboardIn(panel->GetWordSizeBox()); }),
                      Type("2", [panel] { return panel->GetCopyFormat().wordSize == 2; }),
                      Key('F', wxMOD_ALT),
                      Key(WXK_DOWN, wxMOD_NONE, [format] { return format() == 0; }),
                      Key(WXK_DOWN, wxMOD_NONE, [format] { return format() == 1; }),
                      Key(WXK_RETURN)}),
              wxID_OK);
    EXPECT_EQ(dialog.GetFormat().format, 1);
    EXPECT_EQ(dialog.GetFormat().base, 16);
    EXPECT_EQ(dialog.GetFormat().wordSize, 2);
    EXPECT_FALSE(ok.Seen()) << "Return went through the button's own activation";
}

TEST_P(DialogKeysTest, TabGoesFromTheFindTextToTheHexBox)
{
    AppSettings settings;
    FindDialog dialog(nullptr, settings, FindTextCodec());
    oxRecentChoice* text = dialog.GetTextBox();
    oxRecentChoice* hex = dialog.GetHexBox();
    // Tab into a box selects its text: the typed digits replace it.
    EXPECT_EQ(Finish(dialog, {Type("AB", [hex] { return hex->GetValue() == "41 42 "; }),
                              Key(WXK_TAB, wxMOD_NONE, [hex] { return KeyboardIn(hex); }),
                              Type("43", [text] { return text->GetValue() == "C"; }),
                              Key(WXK_RETURN)}),
              wxID_OK);
    EXPECT_EQ(settings.findPattern, std::vector<uint8_t>({0x43}));
}

TEST_P(DialogKeysTest, ReturnFindsAndGoesAtOnce)
{
    AppSettings settings;
    FindDialog find(nullptr, settings, FindTextCodec());
    int searches = 0;
    find.SetSearchHandler([&searches](const std::vector<uint8_t>&, int) {
        ++searches;
        return 0;
    });
    oxRecentChoice* hex = find.GetHexBox();
    {
        PressedShown findNext(find.FindWindow(wxID_OK));
        EXPECT_EQ(Finish(find, {Type("AB", [hex] { return hex->GetValue() == "41 42 "; }),
                                Key(WXK_RETURN)}),
                  wxID_OK);
        EXPECT_EQ(searches, 1);
        EXPECT_FALSE(findNext.Seen()) << "Return went through the button's own activation";
    }

    GotoDlg2 go(nullptr, GotoPlace{5, 0x100, 0}, settings);
    oxRecentChoice* address = go.GetPanel()->GetAddressBox();
    PressedShown goButton(go.FindWindow(wxID_OK));
    EXPECT_EQ(Finish(go, {Type("x1F", [address] { return address->GetValue() == "x1F"; }),
                          Key(WXK_RETURN)}),
              wxID_OK);
    EXPECT_EQ(go.GetPanel()->GetTargetOffset(), 0x1Fu);
    EXPECT_FALSE(goButton.Seen()) << "Return went through the button's own activation";
}

// Alt+C is "Match &case"'s alone: each press ticks or clears it, and Escape still cancels.
TEST_P(DialogKeysTest, AltCTogglesMatchCaseInTheFindDialog)
{
    AppSettings settings;
    FindDialog dialog(nullptr, settings, FindTextCodec());
    wxCheckBox* matchCase = dialog.GetMatchCaseBox();
    const bool before = matchCase->GetValue();
    EXPECT_EQ(Finish(dialog, {Key('C', wxMOD_ALT, [&] { return matchCase->GetValue() != before; }),
                              Key('C', wxMOD_ALT, [&] { return matchCase->GetValue() == before; }),
                              Key(WXK_ESCAPE)}),
              wxID_CANCEL);
}

TEST_P(DialogKeysTest, TheGoToDialogsMnemonicsEachReachOneControl)
{
    AppSettings settings;
    GotoDlg2 dialog(nullptr, GotoPlace{5, 0x100, 0}, settings);
    GotoDlgPanel* panel = dialog.GetPanel();
    wxRadioBox* origin = panel->GetOriginBox();
    oxRecentChoice* address = panel->GetAddressBox();
    EXPECT_EQ(
        Finish(dialog,
               {Key('B', wxMOD_ALT, [origin] { return origin->GetSelection() == kGotoFromStart; }),
                Key('A', wxMOD_ALT, [address] { return KeyboardIn(address); }),
                Type("x1F", [address] { return address->GetValue() == "x1F"; }),
                Key(WXK_RETURN)}),
        wxID_OK);
    EXPECT_EQ(panel->GetOrigin(), kGotoFromStart);
    EXPECT_EQ(panel->GetTargetOffset(), 0x1Fu);

    // The origin's first item has a key of its own.
    GotoDlg2 again(nullptr, GotoPlace{5, 0x100, 0}, settings);
    origin = again.GetPanel()->GetOriginBox();
    origin->SetSelection(kGotoFromEnd);
    EXPECT_EQ(
        Finish(again,
               {Key('S', wxMOD_ALT, [origin] { return origin->GetSelection() == kGotoAbsolute; }),
                Key(WXK_ESCAPE)}),
        wxID_CANCEL);
}

TEST_P(DialogKeysTest, TheFontListHasTheFirstFocus)
{
    FontDialog dialog(nullptr, wxFont(wxFontInfo(10).FaceName("DejaVu Sans Mono")));
    wxListBox* faces = dialog.GetFaceList();
    ASSERT_GT(faces->GetCount(), 1u);
    const int start = faces->GetSelection();
    const int next = start == wxNOT_FOUND ? 0 : start + 1;
    ASSERT_LT(next, int(faces->GetCount()));
    EXPECT_EQ(Finish(dialog,
                     {Key(WXK_DOWN, wxMOD_NONE, [faces, next] { return faces->GetSelection() == next; }),
                      Key(WXK_RETURN)}),
              wxID_OK);
    EXPECT_EQ(dialog.GetChosenFont().GetFaceName(), faces->GetString(unsigned(next)));
}

INSTANTIATE_TEST_SUITE_P(, DialogKeysTest,
                         ::testing::Values(Desktop::Manager::Openbox, Desktop::Manager::Xfwm4),
                         [](const ::testing::TestParamInfo<Desktop::Manager>& info) {
                             return std::string(Desktop::Name(info.param));
                         });

} // namespace
