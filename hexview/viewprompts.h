// The questions of the hex view's commands that a dialog of dialogs/, a floor above the view,
// answers. The view never opens those dialogs itself: it calls the installed ViewPrompts, as
// the model calls the installed UserPrompts. The main frame installs the dialogs.
#pragma once

class wxArrayString;
class wxString;
class wxWindow;

class ViewPrompts {
public:
    virtual ~ViewPrompts() = default;

    // "Paste Format" over `parent`: true with the chosen paste mode (models/pasteinterpret.h)
    // in `mode`, false on Cancel.
    virtual bool AskPasteMode(wxWindow* parent, int& mode) = 0;
    // A one-line prompt over `history`, most recent first and cut to `maximumCount` entries:
    // true with the entered text, which is then the history's first entry; false on Cancel.
    virtual bool AskRecentEntry(wxWindow* parent, const wxString& title, const wxString& prompt,
                                wxArrayString& history, int maximumCount, wxString& text) = 0;
};

// The installed view prompts. Until something is installed, every question is cancelled.
ViewPrompts& GetViewPrompts();
// Installs `prompts` (not owned; nullptr restores the stand-in that cancels) and returns the
// previous one.
ViewPrompts* InstallViewPrompts(ViewPrompts* prompts);
// The recent-entry prompt of the view's commands, keeping the 20 most recent entries.
bool AskRecent(wxWindow* parent, const wxString& title, const wxString& prompt,
               wxArrayString& history, wxString& text);
