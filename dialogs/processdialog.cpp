/*
 * Lists a snapshot of processes from a ProcessList in a report list showing name with icon, PID,
 * window title, description and path, next to a read-only box. Pressing OK or activating a row
 * ends the modal loop with wxID_OK. Rows are inserted in snapshot order and never sorted, so a
 * list row index is also the index into m_processes. GetPid and GetProcessName rely on that match.
 */
#include "dialogs/processdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(ProcessDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ProcessDialog::OnOK)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, ProcessDialog::OnActivated)
wxEND_EVENT_TABLE()

ProcessDialog::ProcessDialog(wxWindow* parent, const wxString& title, bool allowSeveral,
                             bool readOnly, const wxString& procRoot)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_processes(procRoot)
{
    // Without wxLC_SINGLE_SEL several rows can be selected at once, and GetSelections then returns
    // all of them.
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | (allowSeveral ? 0 : wxLC_SINGLE_SEL));
    // AssignImageList hands the image list to the list control, which deletes it later. The icon
    // indexes passed to InsertItem point into this list.
    m_list->AssignImageList(m_processes.CreateImageList(), wxIMAGE_LIST_SMALL);
    const char* const columns[] = {"Process", "PID", "Window", "Description", "Path"};
    for (int c = 0; c < 5; ++c)
        m_list->InsertColumn(c, columns[c]);
    for (size_t i = 0; i < m_processes.GetCount(); ++i) {
        long row = m_list->InsertItem(static_cast<long>(i), m_processes.GetName(i),
                                      m_processes.GetIconIndex(i));
        m_list->SetItem(row, 1, wxString::Format("%u", m_processes.GetPid(i)));
        m_list->SetItem(row, 2, m_processes.GetWindowTitle(i));
        m_list->SetItem(row, 3, m_processes.GetDescription(i));
        m_list->SetItem(row, 4, m_processes.GetPath(i));
    }
    // Only the name and PID columns are sized to fit both contents and header; the other three
    // keep the default width.
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    m_list->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
    m_list->SetMinSize(wxSize(200, 100));
    m_list->SetInitialSize(wxSize(400, 200));

    m_readOnly = new wxCheckBox(this, wxID_ANY, "&Read only");
    m_readOnly->SetValue(readOnly);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_readOnly, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 10);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
}

wxArrayInt ProcessDialog::GetSelections() const
{
    wxArrayInt rows;
    // GetNextItem from -1 yields each selected row in turn and -1 after the last one. For example,
    // rows 2 and 5 selected give {2, 5}.
    long item = -1;
    while ((item = m_list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1)
        rows.push_back(static_cast<int>(item));
    return rows;
}

int ProcessDialog::GetSelection() const
{
    return static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

bool ProcessDialog::IsRow(int row) const
{
    // The sign is tested before the cast, because the cast would turn -1 into the largest size_t.
    return row >= 0 && static_cast<size_t>(row) < m_processes.GetCount();
}

uint32_t ProcessDialog::GetPid(int row) const
{
    return IsRow(row) ? m_processes.GetPid(row) : 0;
}

wxString ProcessDialog::GetProcessName(int row) const
{
    return IsRow(row) ? m_processes.GetName(row) : wxString();
}

bool ProcessDialog::IsReadOnly() const
{
    return m_readOnly->GetValue();
}

void ProcessDialog::OnOK(wxCommandEvent&)
{
    // When the dialog runs without a modal loop, for example after Show, pressing OK or activating
    // a row does nothing.
    if (IsModal())
        EndModal(wxID_OK);
}

void ProcessDialog::OnActivated(wxListEvent&)
{
    if (IsModal())
        EndModal(wxID_OK);
}
