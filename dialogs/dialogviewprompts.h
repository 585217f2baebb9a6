// The hex view's questions answered by the program's dialogs: "Paste Format" and the
// recent-entry prompt.
#pragma once

#include "hexview/viewprompts.h"

class DialogViewPrompts : public ViewPrompts {
public:
    bool AskPasteMode(wxWindow* parent, int& mode) override;
    bool AskRecentEntry(wxWindow* parent, const wxString& title, const wxString& prompt,
                        wxArrayString& history, int maximumCount, wxString& text) override;
};

// Installs the dialogs for the rest of the process; the main frame does as it starts.
void InstallDialogViewPrompts();
