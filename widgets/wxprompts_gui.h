// The UserPrompts of the running program: message boxes, the "Save File" chooser, a small
// properties dialog and the progress dialog, all on wx.
#pragma once

#include "util/userprompts.h"

class wxWindow;

// A message box with Yes and No; true for Yes.
bool AskYesNo(const wxString& question, const wxString& caption, wxWindow* parent);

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
