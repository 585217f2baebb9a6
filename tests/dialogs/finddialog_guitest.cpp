/*
 * Exercises the find dialog: its text and hex boxes kept in step, a hex box that filters what is
 * typed, label mnemonics, seeding from a selection, and what OK and Find Previous store in the
 * AppSettings passed in. Searches go to the handler set with SetSearchHandler, so the tests count
 * and inspect them without a document. The modal tests run through RunModalWith and answer message
 * boxes with wxTEST_DIALOG.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "dialogs/finddialog.h"
#include "dialogs/recentchoice.h"
#include "settings/appsettings.h"
#include "support/guiutil_gui.h"
#include "support/modaldrive_gui.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FindDialog, TypedTextShowsAsHexInTheChosenForm)
{
    AppSettings settings;
    FindDialog dialog(nullptr, settings, FindTextCodec());
    // Text typed into the text box is rewritten in the hex box, each byte as two digits and a
    // space: "AB" gives "41 42 ".
    dialog.GetTextBox()->SetValue("AB");
    EXPECT_EQ(dialog.GetHexBox()->GetValue(), "41 42 ");
    // Ticking Unicode re-encodes the same text at two bytes a character, low byte first, and
    // leaves the text as it was typed.
    ToggleCheckBox(dialog.GetUnicodeBox(), true);
    EXPECT_EQ(dialog.GetHexBox()->GetValue(), "41 00 42 00 ");
    EXPECT_EQ(dialog.GetTextBox()->GetValue(), "AB");
}

TEST(FindDialog, HexBoxRefusesTypedCharactersThatAreNotHex)
{
    AppSettings settings;
    FindDialog dialog(nullptr, settings, FindTextCodec());
    dialog.Show();
    wxUIActionSimulator().MouseMove(dialog.GetHexBox()->GetScreenRect().GetPosition() +
                                    wxPoint(5, 5));
    dialog.GetHexBox()->SetFocus();
    PumpEvents();
    // Only hex digits and spaces get through: "4z1 q2" loses z and q and leaves "41 2". The text
    // box then shows "A" for the one whole byte, 41.
    wxUIActionSimulator().Text("4z1 q2");
    PumpEvents();
    EXPECT_EQ(dialog.GetHexBox()->GetValue(), "41 2");
    EXPECT_EQ(dialog.GetTextBox()->GetValue(), "A");
}

TEST(FindDialog, TheLabelMnemonicsMoveTheFocusToTheirBoxes)
{
    AppSettings settings;
    FindDialog dialog(nullptr, settings, FindTextCodec());
    dialog.Show();
    dialog.GetTextBox()->SetFocus();
    PumpEvents();
    // True when the focus is on the box or on any window inside it.
    const auto focusIn = [](wxWindow* box) {
        for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
            if (focus == box)
                return true;
        return false;
    };
    struct Step {
        int key;
        wxWindow* box;
    };
    for (const Step& step : {Step{'H', dialog.GetHexBox()}, Step{'T', dialog.GetTextBox()}}) {
        // Counts key releases before the press so WaitForKeyReleases can wait for this Alt chord
        // to finish.
        const unsigned before = KeyReleasesSeen();
        wxUIActionSimulator().Char(step.key, wxMOD_ALT);
        ASSERT_TRUE(WaitForKeyReleases(before));
        // A limit of 5 seconds instead of the default 30.
        EXPECT_TRUE(WaitUntil([&] { return focusIn(step.box); }, 5)) << char(step.key);
    }
}

TEST(FindDialog, SelectionFillsTheHexBoxWithItsOwnBytes)
{
    AppSettings settings;
    // 2000 bytes are more than the seed limit, so only kMaxSeedBytes reach the hex box, at three
    // characters each.
    Bytes selection(2000, 0x20);
    selection[0] = 0x41;
    selection[1] = 0x00;
    selection[2] = 0x42;
    FindDialog dialog(nullptr, settings, FindTextCodec(), selection);
    wxString hex = dialog.GetHexBox()->GetValue();
    EXPECT_TRUE(hex.StartsWith("41 00 42 20 "));
    EXPECT_EQ(hex.length(), 3 * FindDialog::kMaxSeedBytes);
    // Read as single bytes, 41 00 42 20 shows as "A B ".
    EXPECT_TRUE(dialog.GetTextBox()->GetValue().StartsWith("A B "));
    // The bytes stay; only their text changes with the Unicode box.
    ToggleCheckBox(dialog.GetUnicodeBox(), true);
    EXPECT_EQ(dialog.GetHexBox()->GetValue(), hex);
    // As Unicode, bytes 41 00 read as "A" and bytes 42 20 as U+2042, whose UTF-8 form is E2 81 82.
    EXPECT_TRUE(dialog.GetTextBox()->GetValue().StartsWith(wxString::FromUTF8("A\xE2\x81\x82")));
}

TEST(FindDialog, HexThatIsNotWholeBytesSearchesNothing)
{
    AppSettings settings;
    // A previous pattern, so the test can show that a refused search leaves it unchanged.
    settings.findPattern = {0x99};
    int searches = 0;
    wxString text, caption;
    {
        FindDialog dialog(nullptr, settings, FindTextCodec());
        // The comma expression counts the call and then returns 1.
        dialog.SetSearchHandler([&](const Bytes&, int) { return ++searches, 1; });
        int result = RunModalWith(dialog, [&] {
            // "414" is one and a half bytes; the text box shows only the whole byte 41, as "A".
            dialog.GetHexBox()->SetValue("414");
            EXPECT_EQ(dialog.GetTextBox()->GetValue(), "A");
            wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), ReadMessage(&text, &caption));
        });
        // The dialog still ends with wxID_OK even though no search ran.
        EXPECT_EQ(result, wxID_OK);
    }
    EXPECT_EQ(text, "Invalid hex string");
    EXPECT_EQ(caption, "O. Hex");
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(settings.findPattern, Bytes{0x99});
    // A pasted non-hex text is refused the same way rather than searched as zero bytes.
    {
        FindDialog dialog(nullptr, settings, FindTextCodec());
        dialog.SetSearchHandler([&](const Bytes&, int) { return ++searches, 1; });
        RunModalWith(dialog, [&] {
            dialog.GetHexBox()->SetValue("zz");
            wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), ReadMessage(&text, &caption));
        });
    }
    EXPECT_EQ(searches, 0);
    // The refused hex text is still recorded: the first entry of the hex history is "zz".
    ASSERT_FALSE(settings.asFindHex.empty());
    EXPECT_EQ(settings.asFindHex[0], "zz");
}

TEST(FindDialog, FindPreviousStoresOptionsAndPatternAndSearchesBackward)
{
    AppSettings settings;
    Bytes searched;
    int searchFlags = -1;
    {
        FindDialog dialog(nullptr, settings, FindTextCodec());
        dialog.SetSearchHandler([&](const Bytes& pattern, int flags) {
            searched = pattern;
            searchFlags = flags;
            return 0;
        });
        int result = RunModalWith(dialog, [&] {
            dialog.GetTextBox()->SetValue("hi");
            dialog.GetMatchCaseBox()->SetValue(false);
            // With Match case off, find_bIgnoreCase is stored as true.
            dialog.GetAllRegionsBox()->SetValue(true);
            // 102 is the Find Previous button; the dialog ends with that id.
            ClickButton(&dialog, 102);
        });
        EXPECT_EQ(result, 102);
    }
    EXPECT_EQ(searched, (Bytes{'h', 'i'}));
    EXPECT_EQ(settings.findPattern, searched);
    EXPECT_TRUE(settings.find_bIgnoreCase);
    EXPECT_TRUE(settings.bFindAllRegions);
    // The handler gets the stored flags with bit 1 added; with these options, the low three bits
    // are all set.
    EXPECT_EQ(searchFlags, settings.GetSearchFlags() | 1);
    EXPECT_EQ(searchFlags & 7, 7);
    ASSERT_FALSE(settings.asFindText.empty());
    EXPECT_EQ(settings.asFindText[0], "hi");
    // A text search is recorded only in the text history, so the hex history stays empty.
    EXPECT_TRUE(settings.asFindHex.empty());
}

} // namespace
