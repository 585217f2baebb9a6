// The question before closing with unsaved changes: which documents have them, and whether to
// save them all, close without saving, or keep everything open. "Save State" closes without
// saving as well: the settings, the program's state, are written at every close.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class ExitSaveDialog : public wxDialog {
public:
    // Results of ShowModal. Cancel is 0, so that any other result lets the close go on.
    enum Choice { kCancel = 0, kSaveNone = 1, kSaveAll = 2, kSaveState = 3 };

    // `documents`: the titles of the modified documents.
    ExitSaveDialog(wxWindow* parent, const wxArrayString& documents);

private:
    void OnSaveNone(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSaveState(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
};
