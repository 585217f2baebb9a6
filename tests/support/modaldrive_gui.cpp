/*
 * Drives dialogs from inside their own modal loops through CallAfter, and fakes clicks and toggles
 * by sending the events a user action would, handled synchronously.
 */
#include "support/modaldrive_gui.h"

#include <wx/button.h>

int RunModalWith(wxDialog& dialog, std::function<void()> drive)
{
    dialog.CallAfter([&dialog, drive] {
        drive();
        // Queued behind whatever `drive` posted, so those events are handled before the dialog is
        // ended with kModalLeftOpen.
        dialog.CallAfter([&dialog] {
            if (dialog.IsModal())
                dialog.EndModal(kModalLeftOpen);
        });
    });
    return dialog.ShowModal();
}

bool ClickButton(wxWindow* parent, int id)
{
    auto* button = wxDynamicCast(parent->FindWindow(id), wxButton);
    if (!button)
        return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void ToggleCheckBox(wxCheckBox* box, bool on)
{
    // SetValue alone sends no event, hence the explicit toggle.
    box->SetValue(on);
    wxCommandEvent toggled(wxEVT_CHECKBOX, box->GetId());
    toggled.SetInt(on);
    toggled.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(toggled);
}
