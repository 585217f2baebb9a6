// Runs a dialog's real modal loop under a test's control, without ever blocking.
#pragma once

#include <functional>
#include <utility>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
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

// While alive, runs `drive` inside the modal loop of the first dialog of class `Dialog` that
// shows; a dialog it leaves open is then cancelled, so no test waits on one.
template <class Dialog>
class DriveWhenShown : public wxModalDialogHook {
public:
    explicit DriveWhenShown(std::function<void(Dialog&)> drive) : m_drive(std::move(drive))
    {
        Register();
    }
    ~DriveWhenShown() override { Unregister(); }

    bool shown = false;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* target = dynamic_cast<Dialog*>(dialog);
        if (!target || shown)
            return wxID_NONE;
        shown = true;
        target->CallAfter([this, target] {
            m_drive(*target);
            if (target->IsModal())
                target->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(Dialog&)> m_drive;
};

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
