// The hex view's event table and its keys: its own keys become their commands, and every
// other key goes down the chain of its key parts.
#include <wx/accel.h>

#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "models/keystate.h"

wxBEGIN_EVENT_TABLE(HexWnd, wxWindow)
    EVT_PAINT(HexWnd::OnPaint)
    EVT_CHAR_HOOK(HexWnd::OnCharHook)
    EVT_KEY_DOWN(HexWnd::OnKeyDown)
    EVT_KEY_UP(HexWnd::OnKeyUp)
    EVT_CHAR(HexWnd::OnChar)
    EVT_SIZE(HexWnd::OnSize)
    EVT_SET_FOCUS(HexWnd::OnSetFocus)
    EVT_KILL_FOCUS(HexWnd::OnKillFocus)
wxEND_EVENT_TABLE()

void HexWnd::InstallAccelerators()
{
    // The plain and the Shift form send one id; the handlers read Shift themselves.
    // The view's char hook turns these keys into commands while the view has the focus,
    // so no other window loses them.
    wxAcceleratorEntry entries[] = {
        {wxACCEL_NORMAL, WXK_HOME, IDM_LINE_START},
        {wxACCEL_NORMAL, WXK_END, IDM_LINE_END},
        {wxACCEL_CTRL, WXK_HOME, IDM_DOC_START},
        {wxACCEL_CTRL, WXK_END, IDM_DOC_END},
        {wxACCEL_NORMAL, WXK_TAB, IDM_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_TAB, IDM_PREV_PANE},
        {wxACCEL_SHIFT, WXK_HOME, IDM_LINE_START},
        {wxACCEL_SHIFT, WXK_END, IDM_LINE_END},
        {wxACCEL_CTRL | wxACCEL_SHIFT, WXK_HOME, IDM_DOC_START},
        {wxACCEL_CTRL | wxACCEL_SHIFT, WXK_END, IDM_DOC_END},
        {wxACCEL_ALT | wxACCEL_SHIFT, WXK_LEFT, IDM_LINE_SHIFT_LEFT},
        {wxACCEL_ALT | wxACCEL_SHIFT, WXK_RIGHT, IDM_LINE_SHIFT_RIGHT},
        {wxACCEL_ALT, WXK_LEFT, IDM_FAT_PREV_IN_CHAIN},
        {wxACCEL_ALT, WXK_RIGHT, IDM_FAT_NEXT_IN_CHAIN},
        {wxACCEL_CTRL, WXK_LEFT, IDM_FAT_PREV},
        {wxACCEL_CTRL, WXK_RIGHT, IDM_FAT_NEXT},
        {wxACCEL_CTRL | wxACCEL_SHIFT, WXK_LEFT, IDM_FAT_PREV},
        {wxACCEL_CTRL | wxACCEL_SHIFT, WXK_RIGHT, IDM_FAT_NEXT},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(sizeof entries / sizeof entries[0]), entries));
}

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
