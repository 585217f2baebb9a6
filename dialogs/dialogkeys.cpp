/*
 * Adjusts dialog keys: the first two functions forward to toolkit helpers, and ReturnClicksAtOnce
 * hooks the dialog's keys to turn Return into an immediate click.
 */
#include "dialogs/dialogkeys.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>

#include "toolkit/combofocus_gui.h"

void ChooseByArrowKeys(wxRadioBox& box)
{
    ChooseRadioItemsOnFocus(box);
}

void ReturnPressesDefault(wxWindow& list)
{
    ReturnPressesDefaultButton(list);
}

void ReturnClicksAtOnce(wxDialog& dialog)
{
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        auto* button = wxDynamicCast(wxWindow::FindFocus(), wxButton);
        // A focused button in another top-level window is ignored and the default button is used.
        if (!button || wxGetTopLevelParent(button) != &dialog)
            button = wxDynamicCast(dialog.GetDefaultItem(), wxButton);
        if (!button || !button->IsEnabled() || !button->IsShownOnScreen()) {
            event.Skip();
            return;
        }
        // The click is processed at once; without Skip the Return key goes no further.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
}
