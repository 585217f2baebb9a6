/*
 * Builds the copy-format panel: a two-column grid of labelled choices and editable combo boxes, a
 * disabled preview and OK and Cancel. GetCopyFormat reads the format index and the leading
 * integers of the base, word-size and words-per-line boxes into a CopyFormat. OK checks that
 * record with CopyFormatProblem; when a problem text comes back it is shown and the dialog stays
 * open. The dialog only wraps the panel in a sizer so that it can be resized.
 */
#include "dialogs/copyformatdialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/dialogkeys.h"
#include "models/copyformatcheck.h"
#include "widgets/wxprompts_gui.h"

namespace {

// Each helper adds a label and then its control, filling one row of the two-column grid, so the
// order of calls is the order of rows.
wxChoice* AddChoice(wxWindow* parent, wxSizer* grid, const wxString& label,
                    const wxArrayString& items)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items);
    grid->Add(choice, 0, wxEXPAND);
    return choice;
}

wxComboBox* AddComboBox(wxWindow* parent, wxSizer* grid, const wxString& label,
                        const wxArrayString& items)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    // The combo boxes are editable drop-downs: the user may type any text, not only a listed item.
    auto* box = new wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               items, wxCB_DROPDOWN);
    grid->Add(box, 0, wxEXPAND);
    return box;
}

// Converts the literals into a wxArrayString, keeping their order.
wxArrayString Items(std::initializer_list<const char*> texts)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}

} // namespace

wxBEGIN_EVENT_TABLE(CopyFormatPanel, wxPanel)
    EVT_BUTTON(wxID_OK, CopyFormatPanel::OnOK)
wxEND_EVENT_TABLE()

CopyFormatPanel::CopyFormatPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // Two columns with 10-pixel gaps; the control column grows when the dialog is resized.
    auto* grid = new wxFlexGridSizer(2, 10, 10);
    grid->AddGrowableCol(1);
    // The selected index is passed straight to CopyFormat, so the order of these items fixes the
    // number each format gets.
    m_format = AddChoice(this, grid, "&Format",
                         Items({"Raw string", "Integers", "Floats", "C code", "Escaped string",
                                "As shown on screen", "Same as current pane"}));
    // The integer rendering has digits up to base 16.
    m_base = AddComboBox(
        this, grid, "Number &base",
        Items({"2  binary", "8  octal", "10 decimal", "12 duodecimal", "16 hexadecimal"}));
    m_wordSize = AddComboBox(this, grid, "&Word size (Bytes)", Items({"1", "2", "4", "8"}));
    m_wordsPerLine =
        AddComboBox(this, grid, "Words per &line", Items({"1", "2", "4", "8", "10", "16", "20"}));
    // Nothing reads these yet: they are shown, but cannot be changed.
    AddChoice(this, grid, "Endian mode", Items({"Little (Native)", "Big"}))->Disable();
    AddChoice(this, grid, "File format", Items({"HTML", "RTF", "Plain text"}))->Disable();
    AddChoice(this, grid, "Character set", Items({"8-bit", "UTF-8", "UTF-16", "UTF-32"}))
        ->Disable();

    auto* preview = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(100, 100),
                                   wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    // Nothing in this panel fills the preview.
    preview->Disable();

    // Return on the format list presses OK instead of opening the list again.
    ReturnPressesDefault(*m_format);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxTOP | wxRIGHT | wxBOTTOM, 10);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 10);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Preview"), 0, wxTOP | wxLEFT, 5);
    sizer->Add(preview, 1, wxEXPAND | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(sizer);
}

CopyFormat CopyFormatPanel::GetCopyFormat() const
{
    // The selection is -1 when no format is chosen.
    CopyFormat format(m_format->GetSelection());
    // Only the leading number of the text counts, so "16 hexadecimal" gives 16 and a typed "12"
    // gives 12.
    format.base = LeadingInteger(m_base->GetValue());
    format.wordSize = LeadingInteger(m_wordSize->GetValue());
    format.wordsPerLine = LeadingInteger(m_wordsPerLine->GetValue());
    return format;
}

void CopyFormatPanel::OnOK(wxCommandEvent& event)
{
    const wxString problem = CopyFormatProblem(GetCopyFormat());
    // Without Skip the OK event stops here and the dialog stays open; the message box is parented
    // to the panel.
    if (!problem.empty()) {
        ShowMessageBox(problem, "Copy Format", wxOK | wxCENTRE, this);
        return;
    }
    event.Skip(); // the dialog's own OK handling ends it
}

CopyFormatDialog::CopyFormatDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Copy Format", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // Proportion 1 with wxEXPAND lets the panel fill the resizable dialog.
    m_panel = new CopyFormatPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);
}
