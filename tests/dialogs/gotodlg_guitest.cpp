/*
 * Drives the Go To dialog modally. It covers parsing the address text, choosing the origin and
 * extending the selection. Addresses that cannot be read or reached are refused with a message and
 * the dialog stays open. Accepted address text is recorded in the AppSettings history, and the
 * close box cancels.
 */
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/testing.h>

#include "dialogs/gotodlg.h"
#include "dialogs/recentchoice.h"
#include "settings/appsettings.h"
#include "support/modaldrive_gui.h"

namespace {

TEST(GotoDialog, GoesToHexOffsetFromTheStartAndRemembersIt)
{
    AppSettings settings;
    {
        GotoDlg2 dialog(nullptr, GotoPlace{5, 100, 0x1000}, settings);
        GotoDlgPanel* panel = dialog.GetPanel();
        // A new dialog starts with the absolute origin selected.
        EXPECT_EQ(panel->GetOriginBox()->GetSelection(), kGotoAbsolute);
        int result = RunModalWith(dialog, [&] {
            // A leading x marks hex, so "x1F" is 31, counted from the start.
            panel->GetAddressBox()->SetValue("x1F");
            panel->GetOriginBox()->SetSelection(kGotoFromStart);
            panel->GetExtendBox()->SetValue(true);
            ClickButton(panel, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(panel->GetTargetOffset(), 0x1Fu);
        // From the start, the target offset and the typed value are the same 31.
        EXPECT_EQ(panel->GetValue(), 0x1Fu);
        EXPECT_EQ(panel->GetOrigin(), kGotoFromStart);
        EXPECT_TRUE(panel->IsExtendSelection());
    }
    ASSERT_FALSE(settings.asGoto.empty());
    // The history keeps the text as typed, not the parsed number.
    EXPECT_EQ(settings.asGoto[0], "x1F");
}

TEST(GotoDialog, UnreadableAddressKeepsTheDialogWithItsMessage)
{
    AppSettings settings;
    GotoDlg2 dialog(nullptr, GotoPlace{0, 100, 0}, settings);
    GotoDlgPanel* panel = dialog.GetPanel();
    wxString text, caption;
    bool stayedOpen = false;
    int result = RunModalWith(dialog, [&] {
        panel->GetAddressBox()->SetValue("zz");
        wxTEST_DIALOG(ClickButton(panel, wxID_OK), ReadMessage(&text, &caption));
        stayedOpen = dialog.IsModal();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, kModalLeftOpen);
    // The message quotes the rejected text back to the user.
    EXPECT_EQ(text, "I don't understand zz.");
    EXPECT_EQ(caption, "Message");
}

TEST(GotoDialog, OffsetPastTheEndCannotBeSought)
{
    AppSettings settings;
    GotoDlg2 dialog(nullptr, GotoPlace{0, 100, 0}, settings);
    GotoDlgPanel* panel = dialog.GetPanel();
    wxString text, caption;
    int result = RunModalWith(dialog, [&] {
        // 200 lies past the end of what this dialog was built with, so the seek fails and the
        // dialog stays open.
        panel->GetAddressBox()->SetValue("200");
        panel->GetOriginBox()->SetSelection(kGotoFromStart);
        wxTEST_DIALOG(ClickButton(panel, wxID_OK), ReadMessage(&text, &caption));
    });
    EXPECT_EQ(result, kModalLeftOpen);
    EXPECT_EQ(text, "Couldn't seek to 200.");
}

TEST(GotoDialog, CursorPositionReadsBackAndCloseBoxCancels)
{
    AppSettings settings;
    GotoDlg2 dialog(nullptr, GotoPlace{0xAB, 0x100, 0}, settings);
    GotoDlgPanel* panel = dialog.GetPanel();
    // Button 102 copies the cursor position into the address box as lower-case hex after an x, so
    // 0xAB shows as "xab".
    ClickButton(panel, 102);
    EXPECT_EQ(panel->GetAddressBox()->GetValue(), "xab");
    // Without a Cancel button the close box must not fall back on "&Go".
    int result = RunModalWith(dialog, [&] { dialog.Close(); });
    EXPECT_EQ(result, wxID_CANCEL);
    // A cancelled dialog reports a target offset of 0.
    EXPECT_EQ(panel->GetTargetOffset(), 0u);
}

} // namespace
