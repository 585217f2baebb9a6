// The UserPrompts of the running program: message boxes, the "Save File" chooser, a small
// properties dialog and the progress dialog, all on wx.
#pragma once

#include "util/userprompts.h"

class wxWindow;

// The window that a box or question asked now goes over, so that it cannot hide behind the
// window it came from: the innermost progress window or modal dialog that is up, else the
// top-level window of `asker` when one is given, else the window the user is in (the frame or
// a tool window), else the main window.
wxWindow* DialogParent(wxWindow* asker = nullptr);

// A message box of `style` (its buttons and icon) over DialogParent(asker), its text fitted to
// the screen; the id of the button pressed.
int ShowMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* asker);

class WxPrompts : public UserPrompts {
public:
    void ShowMessage(const wxString& text, const wxString& caption) override;
    bool AskYesNo(const wxString& question, const wxString& caption) override;
    bool AskYesNoWithIcon(const wxString& question, const wxString& caption,
                          PromptIcon icon) override;
    YesNoCancel AskYesNoCancel(const wxString& question, const wxString& caption) override;
    bool AskSaveFileName(const wxString& title, const wxString& defaultPath,
                         wxString& path) override;
    void ShowFileProperties(const wxString& path) override;
    std::unique_ptr<ProgressSink> StartProgress(uint64_t maximum, const wxString& message,
                                                const wxString& title,
                                                unsigned intervalMs) override;
};

// Installs the wx prompts for the rest of the process; called once at start-up.
void InstallWxPrompts();
