#include "dialogs/exitsavedialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

enum ButtonId { ID_SAVE_NONE = 0, ID_SAVE_ALL = 1, ID_SAVE_STATE = 2 };

} // namespace

ExitSaveDialog::ExitSaveDialog(wxWindow* parent, const wxArrayString& documents)
    : wxDialog(parent, wxID_ANY, "need a title")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Need some text"), 0, wxALL, 10);
    wxString names;
    for (const wxString& title : documents)
        names += (names.empty() ? "" : "\n") + title;
    sizer->Add(new wxStaticText(this, wxID_ANY, names), 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(new wxButton(this, ID_SAVE_NONE, "Save &None"), 0, wxALL, 10);
    sizer->Add(new wxButton(this, ID_SAVE_ALL, "Save &All"), 0, wxALL, 10);
    sizer->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 10);
    sizer->Add(new wxButton(this, ID_SAVE_STATE, "Save &State"), 0, wxALL, 10);
    SetSizerAndFit(sizer);
    Centre();

    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnSaveNone, this, ID_SAVE_NONE);
    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnSaveAll, this, ID_SAVE_ALL);
    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &ExitSaveDialog::OnSaveState, this, ID_SAVE_STATE);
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
