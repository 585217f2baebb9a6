/*
 * Keeps the one installed ViewPrompts behind a global pointer that starts at a static object
 * answering every question with false, as a Cancel would, so the view's commands can ask before
 * any dialogs exist. InstallViewPrompts swaps the pointer and returns the old one, mapping nullptr
 * back to that cancelling object, and AskRecent fixes the history length at twenty.
 */
#include "hexview/viewprompts.h"

namespace {

class CancellingPrompts : public ViewPrompts {
public:
    bool AskPasteMode(wxWindow*, int&) override { return false; }
    bool AskRecentEntry(wxWindow*, const wxString&, const wxString&, wxArrayString&, int,
                        wxString&) override
    {
        return false;
    }
};

CancellingPrompts g_cancellingPrompts;
ViewPrompts* g_viewPrompts = &g_cancellingPrompts;

} // namespace

ViewPrompts& GetViewPrompts()
{
    return *g_viewPrompts;
}

ViewPrompts* InstallViewPrompts(ViewPrompts* prompts)
{
    ViewPrompts* previous = g_viewPrompts;
    g_viewPrompts = prompts ? prompts : &g_cancellingPrompts;
    return previous;
}

bool AskRecent(wxWindow* parent, const wxString& title, const wxString& prompt,
               wxArrayString& history, wxString& text)
{
    constexpr int kHistoryCount = 20;
    return GetViewPrompts().AskRecentEntry(parent, title, prompt, history, kHistoryCount, text);
}
