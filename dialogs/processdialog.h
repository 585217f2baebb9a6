// "Open Process": the running processes in a list, for opening a process's memory or a file
// that a process holds open.
#pragma once

#include <cstdint>

#include <wx/dialog.h>
#include <wx/dynarray.h>

#include "util/processlist.h"

class wxCheckBox;
class wxListCtrl;
class wxListEvent;

class ProcessDialog : public wxDialog {
public:
    // Takes a snapshot of the processes under `procRoot`. `readOnly` is the read-only box's
    // first state.
    ProcessDialog(wxWindow* parent, const wxString& title, bool allowSeveral, bool readOnly,
                  const wxString& procRoot = "/proc");

    // The selected rows in list order; empty when none is.
    wxArrayInt GetSelections() const;
    // The first selected row, -1 when none is.
    int GetSelection() const;
    // A row's process id and name; 0 and empty for a row that does not exist (-1 included).
    uint32_t GetPid(int row) const;
    wxString GetProcessName(int row) const;
    bool IsReadOnly() const;

    wxListCtrl* GetList() const { return m_list; }

private:
    void OnOK(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);
    bool IsRow(int row) const;

    ProcessList m_processes;
    wxListCtrl* m_list;
    wxCheckBox* m_readOnly;

    wxDECLARE_EVENT_TABLE();
};
