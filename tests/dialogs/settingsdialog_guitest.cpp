// The display settings dialog over a record of its own: what OK writes, what it keeps, and
// the palette's entry list.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "dialogs/recentchoice.h"
#include "dialogs/settingsdialog.h"
#include "settings/settingslogic.h"
#include "settings/viewsettings.h"
#include "support/config_fixtures.h"
#include "support/doc_fixtures.h"
#include "support/modaldrive_gui.h"

namespace {

// Ids of the palette buttons, which ClickButton and FindWindow look up in the dialog.
enum { kNew = 126, kDelete = 127, kMoveUp = 128, kMoveDown = 129, kSetAll = 130 };

// Three entries, each a single index with its colour, separated by "; ".
const char kThreeEntries[] = "1 (1 1 1); 2 (2 2 2); 3 (3 3 3)";

// Answers the "Set All..." prompt with `answer`, remembering what it asked.
class AnswerText : public wxExpectModalBase<wxTextEntryDialog, AnswerText> {
public:
    // Used through wxTEST_DIALOG: when the dialog would show its text entry prompt modally,
    // OnInvoked runs in its place. The three pointers belong to the test and must outlive the
    // call.
    AnswerText(const wxString& answer, wxString* caption, wxString* prefilled, bool* prompted)
        : m_answer(answer), m_caption(caption), m_prefilled(prefilled), m_prompted(prompted)
    {}

protected:
    // Records the prompt's title, its prefilled text and whether it has a "Palette definition:"
    // label, then puts the answer in the box and returns OK as if the user had typed it.
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        *m_caption = dialog->GetTitle();
        *m_prefilled = dialog->GetValue();
        *m_prompted = wxWindow::FindWindowByLabel("Palette definition:", dialog) != nullptr;
        dialog->SetValue(m_answer);
        return wxID_OK;
    }

private:
    wxString m_answer;
    wxString* m_caption;
    wxString* m_prefilled;
    bool* m_prompted;
};

// A record whose text palette is set from the given definition.
ViewSettings WithPalette(const wxString& definition)
{
    ViewSettings settings;
    settings.SetTextPalette(definition);
    return settings;
}

// Converts to std::string so rows can be compared with plain vector literals.
std::vector<std::string> Rows(const wxArrayString& rows)
{
    std::vector<std::string> texts;
    for (const wxString& row : rows)
        texts.push_back(row.ToStdString());
    return texts;
}

std::vector<std::string> ListRows(SettingsDialog& dialog)
{
    return Rows(dialog.GetEntryList()->GetStrings());
}

std::vector<std::string> RampRows(SettingsDialog& dialog)
{
    // The ramp's palette as row texts, used to tell whether an action rebuilt the ramp or left it
    // as it was.
    return Rows(PaletteRows(dialog.GetRamp()->GetPalette()));
}

// Selects a row as a click in the list does.
void SelectRow(wxListBox* list, int row)
{
    // SetSelection on its own raises no event, so the wxEVT_LISTBOX event is sent by hand, with
    // the row in its int, to reach the dialog's handler.
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetInt(row);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

// Real mouse and keyboard input to the shown dialog. Without a window manager the keys go to
// the window under the pointer, so every key follows a click into its control.
void ClickAt(wxWindow* window, const wxPoint& client)
{
    // Events are pumped after the move so the pointer position is handled before the press, and
    // again after the click so its effects land before the caller continues.
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(client));
    PumpEvents();
    sim.MouseClick();
    PumpEvents();
}

void ClickOn(wxWindow* window)
{
    ClickAt(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
}

void ClickDialogButton(SettingsDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    // The ASSERT returns from this helper early when the button is missing, so nothing is clicked.
    ASSERT_TRUE(button);
    ClickOn(button);
}

// Scans down the list at x = 10 for the first pixel row that hits the wanted row, then clicks 3
// pixels lower to land inside it rather than on its top edge. Fails if the row is scrolled out of
// sight.
void ClickListRow(wxListBox* list, int row)
{
    const wxSize size = list->GetClientSize();
    for (int y = 0; y < size.y; ++y)
        if (list->HitTest(wxPoint(10, y)) == row) {
            ClickAt(list, wxPoint(10, y + 3));
            ASSERT_TRUE(WaitUntil([&] { return list->GetSelection() == row; }));
            return;
        }
    FAIL() << "row " << row << " is not on the screen";
}

// Clicks into the entry edit box and types `text`, after the box's text or over it.
void TypeIntoEntry(SettingsDialog& dialog, const wxString& text, bool over)
{
    ClickOn(dialog.GetEntryEditBox());
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == dialog.GetEntryEditBox(); }));
    // The text the box should hold once typing ends, used to wait for the last key.
    const wxString typed = over ? text : dialog.GetEntryEditBox()->GetValue() + text;
    wxUIActionSimulator sim;
    // Ctrl+A selects all so the typed text replaces the box's text; End moves the caret past the
    // text so it is appended.
    if (over)
        sim.Char('A', wxMOD_CONTROL);
    else
        sim.Char(WXK_END);
    sim.Text(text.utf8_str());
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetEntryEditBox()->GetValue() == typed; }));
}

// Runs the dialog modally, clicks OK, and returns the result of the modal run.
int PressOK(SettingsDialog& dialog)
{
    return RunModalWith(dialog, [&] { ClickButton(&dialog, wxID_OK); });
}

// The fields of the table, shown from one record and written as the other's.
struct Fields {
    // byteOrder counts as big-endian when nonzero; codePage 0 stands for an empty code page box;
    // quality is mapped to a choice index by FontQualityChoice.
    int lineBytes;
    bool adjust;
    int byteOrder;
    bool pretty;
    bool absolute;
    bool ruler;
    bool grid;
    bool highlight;
    bool fontCharsOnly;
    int codePage;
    int quality;
};

void SetFields(ViewSettings& settings, const Fields& f)
{
    settings.iLineBytes = f.lineBytes;
    settings.bAdjustLineBytes = f.adjust;
    settings.iByteOrder = f.byteOrder;
    settings.bPrettyAddress = f.pretty;
    settings.bAbsoluteAddresses = f.absolute;
    settings.bShowRuler = f.ruler;
    settings.bGridLines = f.grid;
    settings.bHighlightModified = f.highlight;
    settings.bFontCharsOnly = f.fontCharsOnly;
    settings.iCodePage = f.codePage;
    settings.iFontQuality = f.quality;
}

// Relative addresses are shown as the opposite of absolute, and the two endian buttons as the two
// sides of byteOrder != 0.
void ExpectShown(SettingsDialog& d, const Fields& f)
{
    EXPECT_EQ(d.GetLineBytesBox()->GetValue(), f.lineBytes);
    EXPECT_EQ(d.GetAdjustLineBytesBox()->GetValue(), f.adjust);
    EXPECT_EQ(d.GetBigEndianButton()->GetValue(), f.byteOrder != 0);
    EXPECT_EQ(d.GetLittleEndianButton()->GetValue(), f.byteOrder == 0);
    EXPECT_EQ(d.GetPrettyAddressBox()->GetValue(), f.pretty);
    EXPECT_EQ(d.GetRelativeAddressBox()->GetValue(), !f.absolute);
    EXPECT_EQ(d.GetRulerBox()->GetValue(), f.ruler);
    EXPECT_EQ(d.GetGridLinesBox()->GetValue(), f.grid);
    EXPECT_EQ(d.GetHighlightModifiedBox()->GetValue(), f.highlight);
    EXPECT_EQ(d.GetFontCharsOnlyBox()->GetValue(), f.fontCharsOnly);
    EXPECT_EQ(d.GetCodePageBox()->GetValue(),
              f.codePage ? wxString::Format("%d", f.codePage) : wxString());
    EXPECT_EQ(d.GetFontQualityChoice()->GetSelection(), FontQualityChoice(f.quality));
}

void Enter(SettingsDialog& d, const Fields& f)
{
    d.GetLineBytesBox()->SetValue(f.lineBytes);
    // The adjust box goes through ToggleCheckBox, while the other boxes below are set directly.
    ToggleCheckBox(d.GetAdjustLineBytesBox(), f.adjust);
    (f.byteOrder ? d.GetBigEndianButton() : d.GetLittleEndianButton())->SetValue(true);
    d.GetPrettyAddressBox()->SetValue(f.pretty);
    d.GetRelativeAddressBox()->SetValue(!f.absolute);
    d.GetRulerBox()->SetValue(f.ruler);
    d.GetGridLinesBox()->SetValue(f.grid);
    d.GetHighlightModifiedBox()->SetValue(f.highlight);
    d.GetFontCharsOnlyBox()->SetValue(f.fontCharsOnly);
    d.GetCodePageBox()->SetValue(f.codePage ? wxString::Format("%d", f.codePage) : wxString());
    d.GetFontQualityChoice()->SetSelection(FontQualityChoice(f.quality));
}

// The written quality is compared after a trip to a choice index and back, so the expected value
// is what the choice maps back to, not necessarily the value the case set.
void ExpectWritten(const ViewSettings& s, const Fields& f)
{
    EXPECT_EQ(s.iLineBytes, f.lineBytes);
    EXPECT_EQ(s.bAdjustLineBytes, f.adjust);
    EXPECT_EQ(s.iByteOrder, f.byteOrder);
    EXPECT_EQ(s.bPrettyAddress, f.pretty);
    EXPECT_EQ(s.bAbsoluteAddresses, f.absolute);
    EXPECT_EQ(s.bShowRuler, f.ruler);
    EXPECT_EQ(s.bGridLines, f.grid);
    EXPECT_EQ(s.bHighlightModified, f.highlight);
    EXPECT_EQ(s.bFontCharsOnly, f.fontCharsOnly);
    EXPECT_EQ(s.iCodePage, f.codePage);
    EXPECT_EQ(s.iFontQuality, FontQualityOfChoice(FontQualityChoice(f.quality)));
}

TEST(SettingsDialog, OkWritesEveryFieldOfTheTable)
{
    // In every case below, each field of from differs from the same field of to, so a field the
    // dialog fails to show or to write makes that case fail.
    const Fields defaults{16, false, 0, false, true, true, false, true, true, 0, 1};
    const Fields others{48, true, 1, true, false, false, true, false, false, 437, 3};
    const Fields more{7, false, 0, false, true, true, false, true, true, 65001, 5};
    const struct {
        Fields from, to;
    } cases[] = {{defaults, others}, {others, defaults}, {others, more}, {more, others}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.codePage);
        ViewSettings settings;
        SetFields(settings, c.from);
        SettingsDialog dialog(nullptr, settings);
        ExpectShown(dialog, c.from);
        Enter(dialog, c.to);
        EXPECT_EQ(PressOK(dialog), wxID_OK);
        ExpectWritten(settings, c.to);
    }
}

TEST(SettingsDialog, AdjustToFitDisablesTheSpinButItsValueIsWritten)
{
    ViewSettings settings;
    settings.bAdjustLineBytes = true;
    {
        SettingsDialog dialog(nullptr, settings);
        EXPECT_FALSE(dialog.GetLineBytesBox()->IsEnabled());
        ToggleCheckBox(dialog.GetAdjustLineBytesBox(), false);
        EXPECT_TRUE(dialog.GetLineBytesBox()->IsEnabled());
    }
    settings.bAdjustLineBytes = false;
    SettingsDialog dialog(nullptr, settings);
    EXPECT_TRUE(dialog.GetLineBytesBox()->IsEnabled());
    dialog.GetLineBytesBox()->SetValue(24);
    // The spin is disabled after this, yet the 24 entered before is still written on OK.
    ToggleCheckBox(dialog.GetAdjustLineBytesBox(), true);
    EXPECT_FALSE(dialog.GetLineBytesBox()->IsEnabled());
    EXPECT_EQ(PressOK(dialog), wxID_OK);
    EXPECT_TRUE(settings.bAdjustLineBytes);
    EXPECT_EQ(settings.iLineBytes, 24);
}

// The code-page history is not stored: its first entry is another view's, or nothing at all.
TEST(SettingsDialog, CodePageBoxStartsWithTheRecordsCodePage)
{
    // Once with a code page set and once with 0, which shows as an empty box.
    for (int codePage : {437, 0}) {
        ViewSettings settings;
        settings.iCodePage = codePage;
        // The box lists the two history entries, but its text comes from the record, not from the
        // first entry.
        settings.asCodePageHistory.Add("1250");
        settings.asCodePageHistory.Add("866");
        {
            SettingsDialog dialog(nullptr, settings);
            oxRecentChoice* box = dialog.GetCodePageBox();
            EXPECT_EQ(box->GetValue(), codePage ? "437" : "");
            ASSERT_EQ(box->GetCount(), 2u);
            EXPECT_EQ(box->GetString(0), "1250");
            EXPECT_EQ(PressOK(dialog), wxID_OK);
        }
        EXPECT_EQ(settings.iCodePage, codePage);
        // After OK, the history's first entry is the box's text: "437", or empty for code page 0.
        EXPECT_EQ(settings.asCodePageHistory[0], codePage ? "437" : "");
    }
}

TEST(SettingsDialog, UnknownCodePageKeepsTheDialogOpenWithItsMessage)
{
    ViewSettings settings;
    settings.iCodePage = 850;
    SettingsDialog dialog(nullptr, settings);
    wxString text, caption;
    bool stayedOpen = false;
    // The line bytes change is made first so the last check can show that the refused OK wrote
    // nothing at all.
    int result = RunModalWith(dialog, [&] {
        dialog.GetLineBytesBox()->SetValue(8);
        dialog.GetCodePageBox()->SetValue("99999");
        // wxTEST_DIALOG catches the message box that OK raises and reads its text and caption
        // instead of showing it.
        wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), ReadMessage(&text, &caption));
        stayedOpen = dialog.IsModal();
    });
    EXPECT_TRUE(stayedOpen);
    // kModalLeftOpen is the result when the callback ends with the dialog still modal.
    EXPECT_EQ(result, kModalLeftOpen);
    EXPECT_EQ(text, "99999 is not a valid code page.");
    EXPECT_EQ(caption, "O.Hex");
    EXPECT_EQ(settings.iCodePage, 850);
    // The record keeps 16, its line count before the 8 was typed, because the refused OK wrote
    // nothing.
    EXPECT_EQ(settings.iLineBytes, 16);
}

TEST(SettingsDialog, PaletteFilesPathSurvivesOkWithoutEdits)
{
    TempFolder folder;
    const std::string path = folder.File("colours.pal");
    // A palette file with the JASC-PAL header, 0100, an entry count of 2 and two RGB lines; the
    // list numbers its rows 0 and 1.
    const std::string content = "JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n";
    WriteWholeFile(path, std::vector<uint8_t>(content.begin(), content.end()));
    ViewSettings settings;
    settings.Load(*ConfigFrom({{"TextPalette", wxString::FromUTF8(path)}}));
    ASSERT_EQ(settings.palText.GetColour(1), MakeRgb(4, 5, 6));
    {
        SettingsDialog dialog(nullptr, settings);
        EXPECT_EQ(ListRows(dialog), (std::vector<std::string>{"0 (1 2 3)", "1 (4 5 6)"}));
        EXPECT_EQ(PressOK(dialog), wxID_OK);
    }
    // OK without edits keeps the file path as the palette text rather than the entries read from
    // the file.
    EXPECT_EQ(settings.TextPalette, wxString::FromUTF8(path));
    EXPECT_EQ(settings.palText.GetColour(1), MakeRgb(4, 5, 6));
}

TEST(SettingsDialog, EditedEntryRebuildsTheRampAndOkWritesIt)
{
    ViewSettings settings = WithPalette(kThreeEntries);
    SettingsDialog dialog(nullptr, settings);
    SelectRow(dialog.GetEntryList(), 1);
    EXPECT_EQ(dialog.GetEntryEditBox()->GetValue(), "2 (2 2 2)");

    // Incomplete text puts the parser's message on the info line; the completed text clears it and
    // updates both the row and the ramp at once.
    dialog.GetEntryEditBox()->SetValue("2 (200 0");
    EXPECT_NE(dialog.GetInfoLine()->GetValue(), "") << "the parser's error";
    dialog.GetEntryEditBox()->SetValue("2 (200 0 0)");
    EXPECT_EQ(dialog.GetInfoLine()->GetValue(), "");
    EXPECT_EQ(ListRows(dialog),
              (std::vector<std::string>{"1 (1 1 1)", "2 (200 0 0)", "3 (3 3 3)"}));
    EXPECT_EQ(dialog.GetRamp()->GetPalette().GetColour(2), MakeRgb(200, 0, 0));
    EXPECT_EQ(settings.palText.GetColour(2), MakeRgb(2, 2, 2)) << "the record waits for OK";

    EXPECT_EQ(PressOK(dialog), wxID_OK);
    // OK writes the rows joined with "; ".
    EXPECT_EQ(settings.TextPalette, "1 (1 1 1); 2 (200 0 0); 3 (3 3 3)");
    EXPECT_EQ(settings.palText.GetColour(2), MakeRgb(200, 0, 0));
}

TEST(SettingsDialog, CancelAfterEditsLeavesTheTextPalette)
{
    ViewSettings settings = WithPalette(ViewSettings::kDefaultTextPalette);
    SettingsDialog dialog(nullptr, settings);
    int result = RunModalWith(dialog, [&] {
        SelectRow(dialog.GetEntryList(), 0);
        // A range edit followed by Delete, both thrown away by Cancel.
        dialog.GetEntryEditBox()->SetValue("0 (255 0 0) - 128 (0 156 30)");
        ClickButton(&dialog, kDelete);
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(settings.TextPalette, ViewSettings::kDefaultTextPalette);
    // The record still holds the default palette, whose colour 0 is (0 93 30).
    EXPECT_EQ(settings.palText.GetColour(0), MakeRgb(0, 93, 30));
}

TEST(SettingsDialog, ClickOnBar65SelectsTheLastEntryCoveringIt)
{
    // Value 65 is covered by the 0 to 255 gradient, by the single entry 65 and by the range 60 to
    // 70; the later entries take priority, so 65 shows (9 8 7) from the range, row 2.
    ViewSettings settings = WithPalette(
        "0 (0 0 0) - 255 (255 255 255); 65 (255 0 0); 60 (9 8 7) - 70 (9 8 7); 100 (3 3 3)");
    SettingsDialog dialog(nullptr, settings);
    oxColorRampCtrl* ramp = dialog.GetRamp();
    RunModalWith(dialog, [&] {
        // Waits until the plot is at least 256 pixels wide before working out where bar 65 lies.
        ASSERT_TRUE(WaitUntil([&] { return ramp->GetPlotRect().width >= 256; }));
        int width = 0;
        // GetBarX returns the bar's left edge and puts its width in the argument.
        const int left = ramp->GetBarX(65, width);
        // One pixel below the plot's top, at the middle of bar 65.
        const wxPoint at(ramp->GetBarMiddle(left, width), ramp->GetPlotRect().y + 1);
        // A motion and then a left press, sent straight to the ramp's handler, stand in for a real
        // click.
        for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN}) {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.SetEventObject(ramp);
            ramp->GetEventHandler()->ProcessEvent(event);
        }
    });
    EXPECT_EQ(ramp->GetSelection(), 65);
    // The info line shows the value in decimal, in hex, as a character, and then its colour.
    EXPECT_EQ(dialog.GetInfoLine()->GetValue(), "65 0x41 'A' (9 8 7)");
    EXPECT_EQ(dialog.GetEntryList()->GetSelection(), 2);
    EXPECT_EQ(dialog.GetEntryEditBox()->GetValue(), "60 (9 8 7) - 70 (9 8 7)");
    // Showing the selected entry in the edit box must not write it back into the row.
    EXPECT_EQ(ListRows(dialog)[2], "60 (9 8 7) - 70 (9 8 7)") << "filling the box edits nothing";
}

TEST(SettingsDialog, NewDeleteAndMoveAsATable)
{
    // New inserts this empty range entry. Delete with no row, Move Up on the first row and Move
    // Down on the last or with no row change nothing. Only Delete and real moves rebuild the ramp
    // and change what OK writes; after New both stay as they were.
    const std::vector<std::string> rows{"1 (1 1 1)", "2 (2 2 2)", "3 (3 3 3)"};
    const std::string added = "0 (0 0 0) - 0 (0 0 0)";
    struct Case {
        int selected;
        int button;
        std::vector<std::string> list;
        int selectedAfter;
        bool rebuilt;
    } cases[] = {
        {-1, kNew, {added, rows[0], rows[1], rows[2]}, 0, false},
        {1, kNew, {rows[0], rows[1], added, rows[2]}, 2, false},
        {1, kDelete, {rows[0], rows[2]}, -1, true},
        {-1, kDelete, rows, -1, false},
        {0, kMoveUp, rows, 0, false},
        {1, kMoveUp, {rows[1], rows[0], rows[2]}, 0, true},
        {2, kMoveDown, rows, 2, false},
        {-1, kMoveDown, rows, -1, false},
        {0, kMoveDown, {rows[1], rows[0], rows[2]}, 1, true},
    };
    for (const Case& c : cases) {
        // Every case builds a fresh dialog from the same three entries.
        SCOPED_TRACE(testing::Message() << "row " << c.selected << ", button " << c.button);
        ViewSettings settings = WithPalette(kThreeEntries);
        SettingsDialog dialog(nullptr, settings);
        if (c.selected >= 0)
            SelectRow(dialog.GetEntryList(), c.selected);
        // The button must be found and clicked for every case, including those that change
        // nothing.
        ASSERT_TRUE(ClickButton(&dialog, c.button));
        EXPECT_EQ(ListRows(dialog), c.list);
        // -1 here means the selection after the click is not checked.
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(dialog.GetEntryList()->GetSelection(), c.selectedAfter);
        }
        if (c.button == kNew) {
            EXPECT_EQ(dialog.GetEntryEditBox()->GetValue(), added);
        }
        EXPECT_EQ(RampRows(dialog), c.rebuilt ? c.list : rows);
        EXPECT_EQ(PressOK(dialog), wxID_OK);
        // When the ramp was rebuilt, OK writes its definition text; otherwise the record keeps the
        // original three entries.
        EXPECT_EQ(settings.TextPalette, c.rebuilt
                                            ? dialog.GetRamp()->GetPalette().GetDefinitionText()
                                            : wxString(kThreeEntries));
    }
}

// The moved row stays selected: the next edit in the box changes that row, no other.
TEST(SettingsDialog, EditAfterAMoveChangesTheMovedRow)
{
    const std::string first = "0 (0 93 30) - 128 (0 156 30)";
    const std::string second = "128 (0 156 30) - 255 (127 210 157)";
    struct Case {
        // clicked is the row picked before the move, movedTo the row it lands on; list is what the
        // rows should read once a space has been typed.
        int clicked, button, movedTo;
        std::vector<std::string> list;
    } cases[] = {
        {1, kMoveUp, 0, {second + " ", first}},
        {0, kMoveDown, 1, {second, first + " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The default palette has two range entries, first and then second, and either move swaps
        // them.
        ViewSettings settings = WithPalette(ViewSettings::kDefaultTextPalette);
        SettingsDialog dialog(nullptr, settings);
        std::vector<std::string> rows;
        int selected = -1;
        wxString boxText;
        RunModalWith(dialog, [&] {
            ClickListRow(dialog.GetEntryList(), c.clicked);
            ClickDialogButton(dialog, c.button);
            // The move is done once second is on top, in both cases.
            ASSERT_TRUE(WaitUntil([&] { return ListRows(dialog)[0] == second; }));
            // A space appended in the edit box must land on the moved row, which is still
            // selected.
            TypeIntoEntry(dialog, " ", false);
            rows = ListRows(dialog);
            selected = dialog.GetEntryList()->GetSelection();
            boxText = dialog.GetEntryEditBox()->GetValue();
        });
        EXPECT_EQ(rows, c.list);
        EXPECT_EQ(selected, c.movedTo);
        // The box shows the same text as the moved row.
        EXPECT_EQ(boxText, c.list[size_t(c.movedTo)]);
    }
}

// "New" and "x" typed over its row: OK is refused, naming that row, until the row reads.
TEST(SettingsDialog, OkIsRefusedWhileARowDoesNotParse)
{
    ViewSettings settings = WithPalette(kThreeEntries);
    SettingsDialog dialog(nullptr, settings);
    bool refusedOpen = false;
    wxString info;
    int selected = -1;
    const int result = RunModalWith(dialog, [&] {
        // New inserts after the selected row 0, so the new row is row 1 and the list has four
        // rows.
        ClickListRow(dialog.GetEntryList(), 0);
        ClickDialogButton(dialog, kNew);
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetEntryList()->GetCount() == 4; }));
        TypeIntoEntry(dialog, "x", true);
        ASSERT_EQ(ListRows(dialog)[1], "x");
        // Row 3 is picked before OK to show that the refusal selects the bad row again.
        ClickListRow(dialog.GetEntryList(), 3);
        ClickDialogButton(dialog, wxID_OK);
        refusedOpen = dialog.IsModal();
        info = dialog.GetInfoLine()->GetValue();
        selected = dialog.GetEntryList()->GetSelection();
        // The refusal put row 1 back in the box, so this text replaces the "x".
        TypeIntoEntry(dialog, "4 (9 9 9)", true);
        ClickDialogButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(refusedOpen);
    // The message numbers entries from 1, so row 1 is "Entry 2".
    EXPECT_EQ(info, "Entry 2 \"x\": Couldn't read list of values.");
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(result, wxID_OK);
    // New went in after the first entry, so the mended row sits second in the written text.
    EXPECT_EQ(settings.TextPalette, "1 (1 1 1); 4 (9 9 9); 2 (2 2 2); 3 (3 3 3)");
    EXPECT_EQ(settings.palText.GetColour(3), MakeRgb(3, 3, 3));
}

// A "Set All..." text that does not parse leaves nothing of its own in the list to mend: OK
// is refused with the parser's error until the palette parses again.
TEST(SettingsDialog, OkIsRefusedAfterASetAllTextThatDoesNotParse)
{
    ViewSettings settings = WithPalette(kThreeEntries);
    SettingsDialog dialog(nullptr, settings);
    wxString caption, prefilled;
    bool prompted = false, refusedOpen = false;
    wxString info;
    const int result = RunModalWith(dialog, [&] {
        // AnswerText answers the Set All prompt with text that does not parse past its first
        // entry.
        wxTEST_DIALOG(ClickButton(&dialog, kSetAll),
                      AnswerText("1 (7 7 7); x", &caption, &prefilled, &prompted));
        ClickButton(&dialog, wxID_OK);
        refusedOpen = dialog.IsModal();
        info = dialog.GetInfoLine()->GetValue();
    });
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(result, kModalLeftOpen);
    // The parser's message names no entry, since no single row in the list is to blame.
    EXPECT_EQ(info, "Couldn't read list of values.");
    // The refused OK leaves the record as it was.
    EXPECT_EQ(settings.TextPalette, kThreeEntries);
}

TEST(SettingsDialog, SetAllReplacesThePalette)
{
    ViewSettings settings = WithPalette(kThreeEntries);
    SettingsDialog dialog(nullptr, settings);
    wxString caption, prefilled;
    bool prompted = false;
    wxTEST_DIALOG(ClickButton(&dialog, kSetAll),
                  AnswerText("5 6 (5 5 5)", &caption, &prefilled, &prompted));
    EXPECT_EQ(caption, "Set All");
    EXPECT_TRUE(prompted);
    EXPECT_EQ(prefilled, kThreeEntries);
    // They become two rows, one per index, each with the shared colour.
    EXPECT_EQ(ListRows(dialog), (std::vector<std::string>{"5 (5 5 5)", "6 (5 5 5)"}));
    EXPECT_EQ(dialog.GetRamp()->GetPalette().GetColour(6), MakeRgb(5, 5, 5));
    EXPECT_EQ(PressOK(dialog), wxID_OK);
    // The record keeps the text exactly as typed, not the expanded rows.
    EXPECT_EQ(settings.TextPalette, "5 6 (5 5 5)");
}

} // namespace
