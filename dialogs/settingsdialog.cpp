/*
 * Builds the view settings dialog over a ViewSettings record owned by the caller. It covers line
 * width, byte order, address and display flags, font quality and code page, plus a palette editor
 * whose list rows, edit box and colour ramp are kept in step. LoadValues copies the record into
 * the controls. OnOK calls SaveValues, which checks the code page and, if it was edited, the
 * palette before writing anything, and keeps the dialog open when either check fails. Each palette
 * edit rejoins the list rows, reparses them into the ramp's palette and sets m_bPaletteEdited, so
 * the palette is written back only once touched. The pane's colour-by controls are built disabled.
 */
#include "dialogs/settingsdialog.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "dialogs/recentchoice.h"
#include "hexview/paintrules.h"
#include "settings/settingslogic.h"
#include "settings/viewsettings.h"
#include "widgets/wxprompts_gui.h"

namespace {

// Only some of these ids have handlers; the colour ids go to controls that are created disabled.
enum {
    ID_CODE_PAGE = 101,
    ID_LINE_BYTES = 103,
    ID_ADJUST_LINE_BYTES = 104,
    ID_COLUMN_COLOURS = 117,
    ID_ROW_COLOURS = 119,
    ID_CHANGE_COLUMN_COLOURS = 120,
    ID_CHANGE_ROW_COLOURS = 121,
    ID_ENTRY_LIST = 124,
    ID_ENTRY_EDIT = 125,
    ID_NEW = 126,
    ID_DELETE = 127,
    ID_MOVE_UP = 128,
    ID_MOVE_DOWN = 129,
    ID_SET_ALL = 130
};

const char kNewEntry[] = "0 (0 0 0) - 0 (0 0 0)";

// A colour choice's item picture: 16 by 8, outlined in black.
wxBitmap Swatch(const wxColour& colour)
{
    // The memory DC is scoped so that it releases the bitmap before the bitmap is returned.
    wxBitmap bitmap(16, 8);
    {
        wxMemoryDC dc(bitmap);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(0, 0, 16, 8);
    }
    return bitmap;
}

wxBitmapComboBox* ColourChoice(wxWindow* parent, wxWindowID id)
{
    static const wxColour kColours[] = {
        {0, 0, 128}, {0, 0, 255}, {128, 0, 0}, {255, 0, 0}, {128, 128, 128}};
    auto* choice = new wxBitmapComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        0, nullptr, wxCB_READONLY);
    // Each item is labelled with its index, "0" to "4", beside its swatch.
    for (size_t i = 0; i < WXSIZEOF(kColours); ++i)
        choice->Append(wxString::Format("%d", int(i)), Swatch(kColours[i]));
    return choice;
}

// The controls the dialog shows without acting on them yet.
template <class Control>
Control* Inert(Control* control)
{
    // Returning the same pointer lets the call wrap a new control directly inside an Add.
    control->Disable();
    return control;
}

} // namespace

oxColorRampCtrl::oxColorRampCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size)
    : oxBarViewCtrl(parent, id, pos, size)
{}

int oxColorRampCtrl::GetBarHeight(int) const
{
    // Every bar is as tall as the plot area, so the bars together form a solid band of colour.
    return m_plotRect.height;
}

wxColour oxColorRampCtrl::GetBarColour(int bar) const
{
    // Bars 0 to 255 take the palette's colour for that byte value; any other index is drawn black.
    return bar >= 0 && bar < 256 ? ToColour(m_palette.GetColour(unsigned(bar))) : *wxBLACK;
}

wxBEGIN_EVENT_TABLE(SettingsDialog, wxDialog)
    EVT_BUTTON(wxID_OK, SettingsDialog::OnOK)
    EVT_COMMAND(wxID_ANY, oxEVT_BAR_SELECTED, SettingsDialog::OnBarSelected)
    EVT_CHECKBOX(ID_ADJUST_LINE_BYTES, SettingsDialog::OnAdjustLineBytes)
    EVT_LISTBOX(ID_ENTRY_LIST, SettingsDialog::OnEntrySelected)
    EVT_TEXT(ID_ENTRY_EDIT, SettingsDialog::OnEntryEdited)
    EVT_BUTTON(ID_NEW, SettingsDialog::OnNew)
    EVT_BUTTON(ID_DELETE, SettingsDialog::OnDelete)
    EVT_BUTTON(ID_MOVE_UP, SettingsDialog::OnMoveUp)
    EVT_BUTTON(ID_MOVE_DOWN, SettingsDialog::OnMoveDown)
    EVT_BUTTON(ID_SET_ALL, SettingsDialog::OnSetAll)
wxEND_EVENT_TABLE()

SettingsDialog::SettingsDialog(wxWindow* parent, ViewSettings& settings)
    : wxDialog(parent, wxID_ANY, "Settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pSettings(&settings)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 10);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    // Return takes the settings: the keys start on OK, though Cancel stands first.
    ok->SetFocus();
    buttons->Add(ok, 0, wxALL, 10);
    sizer->Add(buttons);

    auto* lineBytes = new wxBoxSizer(wxHORIZONTAL);
    // The allowed range is 1 to 65536, starting at the stored value, which LoadValues sets again.
    m_lineBytes = new wxSpinCtrl(this, ID_LINE_BYTES, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxSP_ARROW_KEYS, 1, 65536, settings.iLineBytes);
    m_adjustLineBytes = new wxCheckBox(this, ID_ADJUST_LINE_BYTES, "Adjust to fit window?");
    lineBytes->Add(new wxStaticText(this, wxID_ANY, "Bytes per line"), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    lineBytes->Add(m_lineBytes, 0, wxALL, 5);
    lineBytes->Add(m_adjustLineBytes, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(lineBytes);

    auto* byteOrder = new wxBoxSizer(wxHORIZONTAL);
    m_littleEndian = new wxRadioButton(this, wxID_ANY, "Little-endian", wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_bigEndian = new wxRadioButton(this, wxID_ANY, "Big-endian");
    byteOrder->Add(new wxStaticText(this, wxID_ANY, "Byte order"), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    byteOrder->Add(m_littleEndian, 0, wxALL, 5);
    byteOrder->Add(m_bigEndian, 0, wxALL, 5);
    sizer->Add(byteOrder);

    auto* flags = new wxFlexGridSizer(2, 5, 5);
    m_prettyAddress = new wxCheckBox(this, wxID_ANY, "Pretty addresses");
    m_relativeAddress = new wxCheckBox(this, wxID_ANY, "Relative addresses");
    m_ruler = new wxCheckBox(this, wxID_ANY, "Ruler");
    m_gridLines = new wxCheckBox(this, wxID_ANY, "Grid lines");
    m_highlightModified = new wxCheckBox(this, wxID_ANY, "Highlight modified data");
    m_fontCharsOnly = new wxCheckBox(this, wxID_ANY, "Restrict characters to font");
    // The flex grid has two columns, so the six boxes fill three rows in the order listed.
    for (wxCheckBox* box : {m_prettyAddress, m_relativeAddress, m_ruler, m_gridLines,
                            m_highlightModified, m_fontCharsOnly})
        flags->Add(box);
    sizer->Add(flags, 0, wxALL, 5);

    auto* font = new wxBoxSizer(wxHORIZONTAL);
    m_fontQuality = new wxChoice(this, wxID_ANY);
    for (const char* item : kFontQualityChoices)
        m_fontQuality->Append(item);
    // The record's own code page, not the history's latest: the history is not stored, and
    // its first entry would write another code page (0 on first use) on every OK.
    const wxString codePage =
        settings.iCodePage != 0 ? wxString::Format("%d", settings.iCodePage) : wxString();
    // A maximum count of 0 never cuts the code page history.
    m_codePage = new oxRecentChoice(this, ID_CODE_PAGE, settings.asCodePageHistory, codePage, 0,
                                    wxDefaultPosition, wxSize(200, -1));
    font->Add(new wxStaticText(this, wxID_ANY, "Font style"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    font->Add(m_fontQuality, 0, wxALL, 5);
    font->Add(Inert(new wxButton(this, wxID_ANY, "Set font...")), 0, wxALL, 5);
    font->AddSpacer(20);
    font->Add(new wxStaticText(this, wxID_ANY, "Code Page"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    font->Add(m_codePage, 0, wxALL, 5);
    sizer->Add(font, 0, wxALL, 10);

    auto* pane = new wxStaticBoxSizer(wxVERTICAL, this, "Pane");
    wxStaticBox* box = pane->GetStaticBox();
    pane->Add(Inert(new wxButton(box, wxID_ANY, "Background color")));
    auto* colourBy = new wxFlexGridSizer(4, 5, 5);
    colourBy->Add(Inert(new wxRadioButton(box, wxID_ANY, "Color by columns", wxDefaultPosition,
                                          wxDefaultSize, wxRB_GROUP)));
    colourBy->Add(Inert(new wxSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxSP_ARROW_KEYS, 1, 256, 2)));
    colourBy->Add(Inert(ColourChoice(box, ID_COLUMN_COLOURS)));
    colourBy->Add(Inert(new wxButton(box, ID_CHANGE_COLUMN_COLOURS, "Change")));
    colourBy->Add(Inert(new wxRadioButton(box, wxID_ANY, "Color by rows")));
    colourBy->Add(Inert(new wxSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxSP_ARROW_KEYS, 1, 256, 2)));
    colourBy->Add(Inert(ColourChoice(box, ID_ROW_COLOURS)));
    colourBy->Add(Inert(new wxButton(box, ID_CHANGE_ROW_COLOURS, "Change")));
    pane->Add(colourBy, 0, wxALL, 5);
    pane->Add(Inert(new wxRadioButton(box, wxID_ANY, "Color by values")), 0, wxALL, 5);

    m_ramp = new oxColorRampCtrl(box, wxID_ANY, wxDefaultPosition, wxSize(268, 22));
    m_ramp->SetBackgroundColour(ToColour(settings.clrWndBack));
    // The ramp keeps its own palette, so edits change settings only through SaveValues.
    m_ramp->GetPalette() = settings.palText;
    pane->Add(m_ramp, 1, wxEXPAND);
    m_info = new wxTextCtrl(box, wxID_ANY);
    pane->Add(m_info, 0, wxEXPAND);
    m_entryEdit = new wxTextCtrl(box, ID_ENTRY_EDIT);
    pane->Add(m_entryEdit, 0, wxEXPAND | wxALL, 5);

    auto* entries = new wxBoxSizer(wxHORIZONTAL);
    m_entryList =
        new wxListBox(box, ID_ENTRY_LIST, wxDefaultPosition, wxSize(30 * GetCharWidth(), 100));
    entries->Add(m_entryList, 0, wxALL, 5);
    auto* entryButtons = new wxFlexGridSizer(2, 10, 5);
    entryButtons->Add(new wxButton(box, ID_NEW, "New"), 0, wxEXPAND);
    entryButtons->Add(new wxButton(box, ID_MOVE_UP, "Move Up"), 0, wxEXPAND);
    entryButtons->Add(new wxButton(box, ID_DELETE, "Delete"), 0, wxEXPAND);
    entryButtons->Add(new wxButton(box, ID_MOVE_DOWN, "Move Down"), 0, wxEXPAND);
    entryButtons->Add(new wxButton(box, ID_SET_ALL, "Set All..."), 0, wxEXPAND);
    entries->Add(entryButtons);
    pane->Add(entries);
    sizer->Add(pane, 1, wxEXPAND);

    // LoadValues needs every control already built, and it fills the palette list before the sizer
    // fits the dialog.
    LoadValues();
    SetSizerAndFit(sizer);
    Centre();
}

void SettingsDialog::LoadValues()
{
    const ViewSettings& settings = *m_pSettings;
    m_lineBytes->SetValue(settings.iLineBytes);
    m_adjustLineBytes->SetValue(settings.bAdjustLineBytes);
    (settings.iByteOrder == 0 ? m_littleEndian : m_bigEndian)->SetValue(true);
    m_prettyAddress->SetValue(settings.bPrettyAddress);
    // The relative box is the inverse of bAbsoluteAddresses, and SaveValues inverts it back.
    m_relativeAddress->SetValue(!settings.bAbsoluteAddresses);
    m_ruler->SetValue(settings.bShowRuler);
    m_gridLines->SetValue(settings.bGridLines);
    m_highlightModified->SetValue(settings.bHighlightModified);
    m_fontCharsOnly->SetValue(settings.bFontCharsOnly);
    // The spin box stays disabled while the line width adjusts to the window, as OnAdjustLineBytes
    // keeps it.
    m_lineBytes->Enable(!settings.bAdjustLineBytes);
    FillPaletteList();
    m_fontQuality->SetSelection(FontQualityChoice(settings.iFontQuality));
}

void SettingsDialog::FillPaletteList()
{
    UpdateGuard guard(*this);
    // The rows come from the ramp's palette, not from settings, so the list shows what the ramp
    // draws.
    m_entryList->Set(PaletteRows(m_ramp->GetPalette()));
}

bool SettingsDialog::SaveValues()
{
    const wxString codePageText = m_codePage->GetValue();
    int codePage = 0;
    // A failing code page stops the save before any field is written, so the record stays exactly
    // as it was.
    if (!ParseCodePageText(codePageText, codePage)) {
        ShowMessageBox(codePageText + " is not a valid code page.", "O.Hex",
                       wxOK | wxICON_ERROR, this);
        return false;
    }
    // A palette that does not parse would be stored as what the parser built of it, often
    // nothing at all: every byte drawn black.
    if (m_bPaletteEdited && !m_ramp->GetPalette().GetError().empty()) {
        ShowUnreadablePalette();
        return false;
    }
    ViewSettings& settings = *m_pSettings;
    settings.iCodePage = codePage;
    // The history is pushed only after the text has parsed.
    m_codePage->SaveHistory();
    settings.bAdjustLineBytes = m_adjustLineBytes->GetValue();
    settings.iLineBytes = m_lineBytes->GetValue();
    // Only little-endian is stored as 0; LoadValues shows every other value as big-endian.
    settings.iByteOrder = m_littleEndian->GetValue() ? 0 : 1;
    settings.bPrettyAddress = m_prettyAddress->GetValue();
    settings.bAbsoluteAddresses = !m_relativeAddress->GetValue();
    settings.bShowRuler = m_ruler->GetValue();
    settings.bGridLines = m_gridLines->GetValue();
    settings.bHighlightModified = m_highlightModified->GetValue();
    settings.bFontCharsOnly = m_fontCharsOnly->GetValue();
    // An unedited palette is not rewritten, so its stored definition text stays as it was.
    if (m_bPaletteEdited)
        settings.SetTextPalette(m_ramp->GetPalette().GetDefinitionText());
    settings.iFontQuality = FontQualityOfChoice(m_fontQuality->GetSelection());
    return true;
}

bool SettingsDialog::FontQualityChanged(const ViewSettings& other) const
{
    // Only the smoothing each quality maps to is compared, so two qualities that share a smoothing
    // count as unchanged.
    return SmoothingOfFontQuality(m_pSettings->iFontQuality) !=
           SmoothingOfFontQuality(other.iFontQuality);
}

void SettingsDialog::RebuildPalette()
{
    oxPalette& palette = m_ramp->GetPalette();
    // The text SetDefinition returns goes straight into the info line. The edited flag is set even
    // when that parse failed, and SaveValues then refuses the palette.
    m_info->ChangeValue(palette.SetDefinition(JoinPaletteRows(m_entryList->GetStrings())));
    m_bPaletteEdited = true;
    m_ramp->Redraw(true);
}

void SettingsDialog::ShowUnreadablePalette()
{
    wxString error;
    // A negative row means no single list row fails to read; otherwise error holds that row's
    // message.
    const int row = FirstUnreadablePaletteRow(m_entryList->GetStrings(), error);
    if (row < 0) { // what "Set All..." parsed: its text is not in the list
        m_info->ChangeValue(m_ramp->GetPalette().GetError());
        return;
    }
    // The bad row is selected and copied into the edit box, and focus moves there so it can be
    // corrected at once.
    SelectEntry(row);
    m_info->ChangeValue(
        UnreadablePaletteRowText(row, m_entryList->GetString(unsigned(row)), error));
    m_entryEdit->SetFocus();
}

void SettingsDialog::SelectEntry(int row)
{
    // SetValue below raises a text event, and OnEntryEdited returns while m_nUpdating is set. The
    // guard therefore keeps the copied text from being written back and the palette from being
    // rebuilt.
    UpdateGuard guard(*this);
    m_entryList->SetSelection(row);
    m_entryEdit->SetValue(m_entryList->GetString(unsigned(row)));
}

void SettingsDialog::OnOK(wxCommandEvent& event)
{
    // A failed save leaves the dialog open; otherwise the event id, wxID_OK, becomes the return
    // code.
    if (SaveValues())
        EndModal(event.GetId());
}

void SettingsDialog::OnBarSelected(wxCommandEvent& event)
{
    UpdateGuard guard(*this);
    const int value = event.GetInt();
    // A negative value names no bar, so the info line is only cleared.
    if (value < 0) {
        m_info->ChangeValue(wxString());
        return;
    }
    const oxPalette& palette = m_ramp->GetPalette();
    m_info->ChangeValue(BarInfoText(value, palette.GetColour(unsigned(value))));
    // The row that defines this value is selected unless it already is, and an entry beyond the
    // list is ignored. For example, a value found in entry 2 while row 0 is selected makes
    // SelectEntry(2) copy row 2 into the edit box.
    const int entry = palette.FindEntry(value);
    if (entry >= 0 && unsigned(entry) < m_entryList->GetCount() &&
        m_entryList->GetSelection() != entry)
        SelectEntry(entry);
}

void SettingsDialog::OnAdjustLineBytes(wxCommandEvent&)
{
    m_lineBytes->Enable(!m_adjustLineBytes->GetValue());
}

void SettingsDialog::OnEntrySelected(wxCommandEvent&)
{
    const int row = m_entryList->GetSelection();
    if (row != wxNOT_FOUND)
        SelectEntry(row);
}

void SettingsDialog::OnEntryEdited(wxCommandEvent&)
{
    // The null test covers a text event that arrives before m_entryList exists, since m_entryEdit
    // is created first.
    const int row = m_entryList ? m_entryList->GetSelection() : wxNOT_FOUND;
    // With no selected row there is nothing to write the text into.
    if (m_nUpdating || row == wxNOT_FOUND)
        return;
    m_entryList->SetString(unsigned(row), m_entryEdit->GetValue());
    RebuildPalette();
}

void SettingsDialog::OnNew(wxCommandEvent&)
{
    UpdateGuard guard(*this);
    const int selected = m_entryList->GetSelection();
    // A new row goes just below the selection, or at the top when nothing is selected. For
    // example, row 3 selected puts the new row at 4.
    const int row = selected == wxNOT_FOUND ? 0 : selected + 1;
    // No rebuild happens here, so the new row joins the palette only once it is edited.
    m_entryList->Insert(kNewEntry, unsigned(row));
    SelectEntry(row);
    m_entryEdit->SetFocus();
}

void SettingsDialog::OnDelete(wxCommandEvent&)
{
    const int row = m_entryList->GetSelection();
    // Focus returns to the list whether or not a row is deleted.
    m_entryList->SetFocus();
    if (row == wxNOT_FOUND)
        return;
    m_entryList->Delete(unsigned(row));
    RebuildPalette();
}

void SettingsDialog::MoveEntry(int step)
{
    const int row = m_entryList->GetSelection();
    const int target = row + step;
    m_entryList->SetFocus();
    // For example, rows A, B, C with B (row 1) selected and a step of -1 give a target of 0. B is
    // deleted and reinserted at 0, giving B, A, C, and row 0 is selected. Moving the first row up
    // or the last row down returns without change.
    if (row == wxNOT_FOUND || target < 0 || unsigned(target) >= m_entryList->GetCount())
        return;
    const wxString text = m_entryList->GetString(unsigned(row));
    m_entryList->Delete(unsigned(row));
    m_entryList->Insert(text, unsigned(target));
    // The toolkit would keep the old index selected, so the next edit would overwrite the
    // row that took this one's place.
    SelectEntry(target);
    RebuildPalette();
}

void SettingsDialog::OnMoveUp(wxCommandEvent&)
{
    MoveEntry(-1);
}

void SettingsDialog::OnMoveDown(wxCommandEvent&)
{
    MoveEntry(1);
}

void SettingsDialog::OnSetAll(wxCommandEvent&)
{
    oxPalette& palette = m_ramp->GetPalette();
    const wxString current = palette.GetDefinitionText();
    const wxString text = wxGetTextFromUser("Palette definition:", "Set All", current, this);
    // An empty result, which is also what Cancel returns, leaves the palette as it was.
    if (text.empty())
        return;
    m_info->ChangeValue(palette.SetDefinition(text));
    // Once set, the edited flag stays set; text identical to the current definition does not set
    // it.
    m_bPaletteEdited = m_bPaletteEdited || text != current;
    // The list is refilled from the parsed palette, so it shows the parser's rows rather than the
    // typed text.
    FillPaletteList();
    m_ramp->Redraw(true);
}
