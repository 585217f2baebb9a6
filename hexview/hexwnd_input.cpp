// The hex view's keys: cursor keys and commands; characters go to the typing part.
#include <wx/accel.h>

#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/keystate.h"
#include "util/scrollmath.h"

using ScrollMath::kScrollToCursor;

namespace {

// Tab brings the next pane's cell into view sideways only.
constexpr int kScrollSidewaysOnly =
    ScrollMath::ScrollFlags(ScrollMath::kLeastScrolling, ScrollMath::kCentreWhenOutOfView);

} // namespace

// ---- Keys ----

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
    if (event.AltDown()) {
        event.Skip();
        return;
    }
    int key = event.GetKeyCode();
    switch (key) {
    case WXK_TAB:
        // Plain Tab arrives as a command through the view's keys; Ctrl+Tab leaves the view.
        if (event.ControlDown() && GetParent()) {
            wxNavigationKeyEvent navigation;
            navigation.SetDirection(!event.ShiftDown());
            navigation.SetWindowChange(true);
            navigation.SetFromTab(true);
            navigation.SetEventObject(this);
            GetParent()->GetEventHandler()->ProcessEvent(navigation);
        }
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        FollowLink();
        return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        Navigate(NavigationKey::Left, event.ShiftDown());
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        Navigate(NavigationKey::Right, event.ShiftDown());
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        Navigate(NavigationKey::Up, event.ShiftDown());
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        Navigate(NavigationKey::Down, event.ShiftDown());
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        Navigate(NavigationKey::PageUp, event.ShiftDown());
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        Navigate(NavigationKey::PageDown, event.ShiftDown());
        return;
    default:
        event.Skip();
    }
}

void HexWnd::OnKeyUp(wxKeyEvent& event)
{
    // The release of F10 would open the menu bar.
    if (event.GetKeyCode() != WXK_F10)
        event.Skip();
}

void HexWnd::FollowLink()
{
    uint64_t cursor = GetCursor();
    if (cursor < m_nLinkStart || cursor - m_nLinkStart >= m_nLinkLength)
        return;
    SetHighlight(0, 0, nullptr);
    MoveCursor(m_nLinkTarget, false, 0, 0, kScrollToCursor);
}

void HexWnd::Navigate(NavigationKey key, bool shift)
{
    const CursorState state{GetAnchor(), GetCursor(), GetDigit(), IsDigitCursorMode()};
    const NavigationMove move = ::Navigate(*this, state, key, shift);
    if (move.scroll)
        ScrollTo(move.topLine, -1);
    if (move.select)
        Select(move.anchor, move.cursor, 0, move.digit, kScrollToCursor);
    else if (move.move)
        MoveCursor(move.cursor, move.extend, 0, move.digit, kScrollToCursor);
}

void HexWnd::StepPane(int direction)
{
    const int pane = ::StepPane(GetActivePane(), direction, kPaneCount, [this](int index) {
        const int type = m_panes[size_t(index)].m_type;
        return type != DisplayPane::Empty && type != DisplayPane::Address;
    });
    if (pane >= 0)
        Select(GetAnchor(), GetCursor(), pane, 0,
               direction > 0 ? kScrollSidewaysOnly : kScrollToCursor);
}

void HexWnd::OnLineStart(wxCommandEvent&)
{
    Navigate(NavigationKey::LineStart, IsShiftDown());
}

void HexWnd::OnLineEnd(wxCommandEvent&)
{
    Navigate(NavigationKey::LineEnd, IsShiftDown());
}

void HexWnd::OnDocStart(wxCommandEvent&)
{
    Navigate(NavigationKey::DocStart, IsShiftDown());
}

void HexWnd::OnDocEnd(wxCommandEvent&)
{
    Navigate(NavigationKey::DocEnd, IsShiftDown());
}

void HexWnd::OnNextPane(wxCommandEvent&)
{
    StepPane(1);
}

void HexWnd::OnPrevPane(wxCommandEvent&)
{
    StepPane(-1);
}

// ---- Typing ----

void HexWnd::OnChar(wxKeyEvent& event)
{
    if (!m_typing.OnChar(event))
        event.Skip();
}
