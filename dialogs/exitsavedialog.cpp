/*
 * Builds the unsaved-changes question: a sentence, singular or plural by the number of titles, the
 * titles one per line, and four buttons in a column. Each button, and the title bar's close box,
 * ends the modal loop with a Choice value, so ShowModal returns a Choice and not a button id.
 */
#include "dialogs/exitsavedialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// These ids only route the buttons to their handlers; they are not the Choice values that
// ShowModal returns.
enum ButtonId { ID_SAVE_NONE = 0, ID_SAVE_ALL = 1, ID_SAVE_STATE = 2 };

} // namespace

ExitSaveDialog::ExitSaveDialog(wxWindow* parent, const wxArrayString& documents)
    : wxDialog(parent, wxID_ANY, "Unsaved changes")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                documents.size() == 1
                                    ? "Save the changes to this document before closing?"
                                    : "Save the changes to these documents before closing?"),
               0, wxALL, 10);
    wxString names;
    for (const wxString& title : documents)
        names += (names.empty() ? "" : "\n") + title;
    sizer->Add(new wxStaticText(this, wxID_ANY, names), 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(new wxButton(this, ID_SAVE_NONE, "Save &None"), 0, wxALL, 10);
    auto* saveAll = new wxButton(this, ID_SAVE_ALL, "Save &All");
    sizer->Add(saveAll, 0, wxALL, 10);
    sizer->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 10);
    sizer->Add(new wxButton(this, ID_SAVE_STATE, "Save &State"), 0, wxALL, 10);
    SetSizerAndFit(sizer);
    Centre();
    // Return keeps the work: it saves, never discards.
    saveAll->SetDefault();
    saveAll->SetFocus();

    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnSaveNone, this, ID_SAVE_NONE);
    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnSaveAll, this, ID_SAVE_ALL);
    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnSaveState, this, ID_SAVE_STATE);
    // Closing from the title bar counts as Cancel; the close event is not skipped, so no default
    // close handling runs.
    Bind(wxEVT_CLOSE_WINDOW, &ExitSaveDialog::OnCloseBox, this);
}

void ExitSaveDialog::OnSaveNone(wxCommandEvent&)
{
    EndModal(kSaveNone);
}

void ExitSaveDialog::OnSaveAll(wxCommandEvent&)
{
    EndModal(kSaveAll);
}

void ExitSaveDialog::OnCancel(wxCommandEvent&)
{
    EndModal(kCancel);
}

void ExitSaveDialog::OnSaveState(wxCommandEvent&)
{
    EndModal(kSaveState);
}

void ExitSaveDialog::OnCloseBox(wxCloseEvent&)
{
    EndModal(kCancel);
}
