/*
 * Shows the paste modes as a one-column radio box with OK and Cancel, starting on the auto mode.
 * The caller runs it modally and reads GetMode, which is simply the selected radio index.
 */
#include "dialogs/pasteformatdialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "dialogs/dialogkeys.h"
#include "models/pasteinterpret.h"

PasteFormatDialog::PasteFormatDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Paste Format")
{
    // In the order of the paste modes.
    const wxString modes[kPasteModeCount] = {"&Auto",           "&Raw",       "&Locale-dependent",
                                             "UTF-&8",          "UTF-&16",    "UTF-&32",
                                             "&Escaped string", "&Hex string"};
    // The radio index is returned as the mode. The labels must therefore stay in the order of the
    // paste mode values, and kPasteModeCount must equal the number of labels.
    m_format = new wxRadioBox(this, wxID_ANY, "Format", wxDefaultPosition, wxDefaultSize,
                              kPasteModeCount, modes, 1, wxRA_SPECIFY_COLS);
    m_format->SetSelection(PasteAuto);
    ChooseByArrowKeys(*m_format);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_format, 0, wxEXPAND | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(sizer);
}

int PasteFormatDialog::GetMode() const
{
    return m_format->GetSelection();
}
