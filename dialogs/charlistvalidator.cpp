/*
 * Filters a text box's keys: a key reaches the box only when it is a command key or its character
 * is in the allowed list; any other key is dropped, with a bell unless the validator is silent.
 */
#include "dialogs/charlistvalidator.h"

#include <wx/event.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(CharListValidator, wxValidator)
    EVT_CHAR(CharListValidator::OnChar)
wxEND_EVENT_TABLE()

CharListValidator::CharListValidator(const wxString& allowed) : m_allowed(allowed) {}

void CharListValidator::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Editing and moving keys, and the toolkit's mnemonics and shortcuts, go on.
    const bool command = key < WXK_SPACE || key == WXK_DELETE || key >= WXK_START ||
                         event.AltDown() || event.ControlDown();
    const wxChar typed = event.GetUnicodeKey();
    // Skip passes the key on; returning without it swallows the key.
    if (command || (typed != WXK_NONE && m_allowed.Find(typed) != wxNOT_FOUND))
        event.Skip();
    else if (!IsSilent())
        wxBell();
}
