/*
 * Answers the hex view's prompts with modal dialogs, each returning false when the user cancels;
 * the installed instance is a static that lives for the whole process.
 */
#include "dialogs/dialogviewprompts.h"

#include "dialogs/pasteformatdialog.h"
#include "dialogs/recentchoice.h"

bool DialogViewPrompts::AskPasteMode(wxWindow* parent, int& mode)
{
    PasteFormatDialog dialog(parent);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    mode = dialog.GetMode();
    return true;
}

bool DialogViewPrompts::AskRecentEntry(wxWindow* parent, const wxString& title,
                                       const wxString& prompt, wxArrayString& history,
                                       int maximumCount, wxString& text)
{
    oxRecentChoiceDialog dialog(parent, title, prompt, history, maximumCount);
    if (dialog.ShowModal() != wxID_OK || history.empty())
        return false;
    // The answer is read from the history's first entry, not from the dialog; an empty history
    // counts as cancelled.
    text = history[0];
    return true;
}

void InstallDialogViewPrompts()
{
    static DialogViewPrompts prompts;
    InstallViewPrompts(&prompts);
}
