// The hex view's event table and its own keys.
#include <wx/accel.h>

#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"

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
