// The hex view's keys: its own keys become their commands, and every other key goes down
// the chain of its key parts.
#include <wx/accel.h>

#include "hexview/hexwnd.h"
#include "models/keystate.h"

void HexWnd::OnCharHook(wxKeyEvent& event)
{
    // The view's own keys become their commands here, before wxGTK would look them up, so
    // that the command runs with the Shift state of its key.
    const int command = GetAcceleratorTable()->GetCommand(event);
    if (command == -1) {
        event.Skip();
        return;
    }
    CommandShiftState shift(event.ShiftDown());
    wxCommandEvent commandEvent(wxEVT_MENU, command);
    commandEvent.SetEventObject(this);
    HandleWindowEvent(commandEvent);
}

void HexWnd::OnKeyDown(wxKeyEvent& event)
{
    // Keys with Alt go on to the menus.
    if (!event.AltDown())
        for (KeyPart* part : m_keyChain)
            if (part->OnKeyDown(event))
                return;
    event.Skip();
}

void HexWnd::OnKeyUp(wxKeyEvent& event)
{
    // The release of F10 would open the menu bar.
    if (event.GetKeyCode() != WXK_F10)
        event.Skip();
}

void HexWnd::OnChar(wxKeyEvent& event)
{
    for (KeyPart* part : m_keyChain)
        if (part->OnChar(event))
            return;
    event.Skip();
}
