/*
 * Turns keys and navigation menu commands into cursor moves in the hex view. Navigate hands the
 * cursor state and this object's forwarding queries to the free function ::Navigate and then
 * applies the move it returns through the view. Pane stepping, link following and Ctrl+Tab focus
 * changes are handled beside it. The object holds no state of its own beyond the view and its
 * state.
 */
#include "hexview/navigationinput.h"

#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/viewstate.h"
#include "models/keystate.h"
#include "util/scrollmath.h"

using ScrollMath::kScrollToCursor;

namespace {

// Tab brings the next pane's cell into view sideways only.
constexpr int kScrollSidewaysOnly =
    ScrollMath::ScrollFlags(ScrollMath::kLeastScrolling, ScrollMath::kCentreWhenOutOfView);

} // namespace

wxBEGIN_EVENT_TABLE(NavigationInput, wxEvtHandler)
    EVT_MENU(IDM_LINE_START, NavigationInput::OnLineStart)
    EVT_MENU(IDM_LINE_END, NavigationInput::OnLineEnd)
    EVT_MENU(IDM_DOC_START, NavigationInput::OnDocStart)
    EVT_MENU(IDM_DOC_END, NavigationInput::OnDocEnd)
    EVT_MENU(IDM_NEXT_PANE, NavigationInput::OnNextPane)
    EVT_MENU(IDM_PREV_PANE, NavigationInput::OnPrevPane)
wxEND_EVENT_TABLE()

NavigationInput::NavigationInput(HexWnd& view) : m_view(view), m_state(view.State()) {}

bool NavigationInput::OnKeyDown(const wxKeyEvent& event)
{
    const bool shift = event.ShiftDown();
    switch (event.GetKeyCode()) {
    case WXK_TAB:
        // Plain Tab arrives as a command through the view's keys; Ctrl+Tab leaves the view.
        if (event.ControlDown() && m_view.GetParent()) {
            wxNavigationKeyEvent navigation;
            // Ctrl+Tab moves focus forward and Ctrl+Shift+Tab backward, to another window, through
            // an event sent to the parent.
            navigation.SetDirection(!shift);
            navigation.SetWindowChange(true);
            navigation.SetFromTab(true);
            navigation.SetEventObject(&m_view);
            m_view.GetParent()->GetEventHandler()->ProcessEvent(navigation);
        }
        // Every Tab counts as handled here, with or without Ctrl.
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        FollowLink();
        return true;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        Navigate(NavigationKey::Left, shift);
        return true;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        Navigate(NavigationKey::Right, shift);
        return true;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        Navigate(NavigationKey::Up, shift);
        return true;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        Navigate(NavigationKey::Down, shift);
        return true;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        Navigate(NavigationKey::PageUp, shift);
        return true;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        Navigate(NavigationKey::PageDown, shift);
        return true;
    default:
        // Keys other than Tab, Enter and the arrow and page keys are not handled here.
        return false;
    }
}

uint64_t NavigationInput::GetDocSize() const
{
    return m_state.GetDocSize();
}

int NavigationInput::GetLineBytes() const
{
    // The line length comes from the settings, not from the line geometry's kept value.
    return m_state.GetSettings().iLineBytes;
}

uint64_t NavigationInput::OffsetToLine(uint64_t offset, int* column) const
{
    return m_state.OffsetToLine(offset, column);
}

uint64_t NavigationInput::LineColToOffset(uint64_t line, int column) const
{
    return m_state.LineColToOffset(line, column);
}

uint64_t NavigationInput::StepCell(int direction, uint64_t offset, int* digitCounter) const
{
    return m_state.StepCell(direction, offset, digitCounter);
}

uint64_t NavigationInput::GetTopLine() const
{
    return m_state.GetTopLine();
}

int NavigationInput::GetVisibleLines() const
{
    return m_state.GetVisibleLines();
}

void NavigationInput::Navigate(NavigationKey key, bool shift)
{
    const CursorState state{m_state.GetAnchor(), m_state.GetCursor(), m_state.GetDigit(),
                            m_state.IsDigitCursorMode()};
    // The whole move is computed first from the cursor state and these queries; the view changes
    // only afterwards.
    const NavigationMove move = ::Navigate(*this, state, key, shift);
    // The scroll is applied before the cursor change, and a selection takes precedence over a
    // plain move when both are set.
    if (move.scroll)
        m_view.ScrollTo(move.topLine, -1);
    if (move.select)
        m_view.Select(move.anchor, move.cursor, 0, move.digit, kScrollToCursor);
    else if (move.move)
        m_view.MoveCursor(move.cursor, move.extend, 0, move.digit, kScrollToCursor);
}

void NavigationInput::StepPane(int direction)
{
    // Empty and address panes are skipped, so the cursor lands only in panes that show data; a
    // negative result leaves the active pane and the selection untouched.
    const int pane = ::StepPane(m_state.GetActivePane(), direction, kPaneCount, [this](int index) {
        const int type = m_state.GetPane(index).m_type;
        return type != DisplayPane::Empty && type != DisplayPane::Address;
    });
    if (pane >= 0)
        m_view.Select(m_state.GetAnchor(), m_state.GetCursor(), pane, 0,
                      direction > 0 ? kScrollSidewaysOnly : kScrollToCursor);
}

void NavigationInput::FollowLink()
{
    const uint64_t cursor = m_state.GetCursor();
    const uint64_t linkStart = m_view.GetMarks().GetLinkStart();
    // The test uses the difference from the link start rather than a sum, and a link of length 0
    // matches no cursor.
    if (cursor < linkStart || cursor - linkStart >= m_view.GetMarks().GetLinkLength())
        return;
    // The highlight is cleared first; the cursor then jumps to the link target without extending.
    m_view.SetHighlight(0, 0, nullptr);
    m_view.MoveCursor(m_view.GetMarks().GetLinkTarget(), false, 0, 0, kScrollToCursor);
}

void NavigationInput::OnLineStart(wxCommandEvent&)
{
    // A menu command carries no modifier keys, so Shift is read separately and passed on as the
    // arrow keys pass theirs.
    Navigate(NavigationKey::LineStart, IsShiftDown());
}

void NavigationInput::OnLineEnd(wxCommandEvent&)
{
    Navigate(NavigationKey::LineEnd, IsShiftDown());
}

void NavigationInput::OnDocStart(wxCommandEvent&)
{
    Navigate(NavigationKey::DocStart, IsShiftDown());
}

void NavigationInput::OnDocEnd(wxCommandEvent&)
{
    Navigate(NavigationKey::DocEnd, IsShiftDown());
}

void NavigationInput::OnNextPane(wxCommandEvent&)
{
    StepPane(1);
}

void NavigationInput::OnPrevPane(wxCommandEvent&)
{
    StepPane(-1);
}
