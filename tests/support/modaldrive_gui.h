// Runs a dialog's real modal loop under a test's control, without ever blocking.
#pragma once

#include <functional>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

// What RunModalWith returns when `drive` left the dialog open: the helper then ends it.
constexpr int kModalLeftOpen = -12345;

// Shows `dialog` modally, runs `drive` inside its loop and returns the code the loop ended
// with. Whatever `drive` posts is handled before the dialog is closed for it.
int RunModalWith(wxDialog& dialog, std::function<void()> drive);

// Sends a button click of `id` to the button of that id inside `parent`, handled at once.
// False when there is no such button.
bool ClickButton(wxWindow* parent, int id);

// Ticks or clears `box` and sends the toggle event a click would send, handled at once.
void ToggleCheckBox(wxCheckBox* box, bool on);

// For wxTEST_DIALOG: answers a message box with OK and remembers its text and caption.
class ReadMessage : public wxExpectModalBase<wxMessageDialog, ReadMessage> {
public:
    ReadMessage(wxString* text, wxString* caption) : m_text(text), m_caption(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage();
        *m_caption = dialog->GetTitle();
        return wxID_OK;
    }

private:
    wxString* m_text;
    wxString* m_caption;
};
