/*
 * Wraps a caller-owned string history in an editable combo box: the history's entries become the
 * items, and SaveHistory pushes the typed text to the front of the history. The destructor does
 * the same push unless auto-save was switched off. The dialog class places one such box under a
 * prompt and saves its text on OK before closing.
 */
#include "dialogs/recentchoice.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "settings/recenthistory.h"
#include "toolkit/combofocus_gui.h"

wxBEGIN_EVENT_TABLE(oxRecentChoice, wxComboBox)
    // Enter must not press the dialog's default button behind the caller's back.
    EVT_COMMAND_ENTER(wxID_ANY, oxRecentChoice::OnEnter)
wxEND_EVENT_TABLE()

oxRecentChoice::oxRecentChoice(wxWindow* parent, wxWindowID id, wxArrayString& history,
                               const wxString& initialText, int maximumCount, const wxPoint& pos,
                               const wxSize& size, const wxValidator& validator)
    : wxComboBox(parent, id, initialText, pos, size, history, wxCB_DROPDOWN, validator, "comboBox"),
      m_history(history), m_maximumCount(maximumCount)
{
    // An empty history gets one empty item in the box only; nothing is added to the history
    // itself.
    if (history.empty())
        Append(wxString());
    KeepTabOffDropDownButton(*this);
}

oxRecentChoice::oxRecentChoice(wxWindow* parent, wxWindowID id, wxArrayString& history,
                               int initialItem, int maximumCount, const wxPoint& pos,
                               const wxSize& size, const wxValidator& validator)
    : oxRecentChoice(parent, id, history, wxString(), maximumCount, pos, size, validator)
{
    // An index outside the items leaves the text empty instead of selecting anything.
    if (initialItem >= 0 && static_cast<unsigned>(initialItem) < GetCount())
        SetSelection(initialItem);
}

oxRecentChoice::~oxRecentChoice()
{
    if (m_autoSave)
        SaveHistory();
}

void oxRecentChoice::SaveHistory()
{
    // m_maximumCount is passed on to trim the history. The box's items are not rebuilt from the
    // new history.
    PushRecentEntry(m_history, GetValue(), m_maximumCount);
}

// Handling the event without calling Skip stops Enter here, so it never reaches the dialog.
void oxRecentChoice::OnEnter(wxCommandEvent&)
{
}

wxBEGIN_EVENT_TABLE(oxRecentChoiceDialog, wxDialog)
    EVT_BUTTON(wxID_OK, oxRecentChoiceDialog::OnOK)
wxEND_EVENT_TABLE()

oxRecentChoiceDialog::oxRecentChoiceDialog(wxWindow* parent, const wxString& title,
                                           const wxString& prompt, wxArrayString& history,
                                           int maximumCount)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // The box is made wide enough for this sample text in the dialog's font.
    const int width = GetTextExtent("0x0123456789ABCDEF mmm").GetWidth();
    m_choice = new oxRecentChoice(this, wxID_ANY, history, wxString(), maximumCount,
                                  wxDefaultPosition, wxSize(width, -1));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, prompt), 0, wxALL, 10);
    sizer->Add(m_choice, 0, wxEXPAND | wxALL, 10);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    m_choice->SetFocus();
}

void oxRecentChoiceDialog::OnOK(wxCommandEvent&)
{
    // The text is saved before the modal loop ends, and the box's destructor saves it again unless
    // auto-save is off. On Cancel, that destructor save is the only one.
    m_choice->SaveHistory();
    EndModal(wxID_OK);
}
