// The scroll bars, the scroll commands and the mouse wheel.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include <wx/event.h>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"

using namespace ScrollMath;

namespace {

// Any event type not tested here, thumb release included, maps to kScrollThumbRelease, so it is
// the fallback for every other scroll event.
ScrollAction ActionOf(const wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP)
        return kScrollToStart;
    if (type == wxEVT_SCROLLWIN_BOTTOM)
        return kScrollToEnd;
    if (type == wxEVT_SCROLLWIN_LINEUP)
        return kScrollLineUp;
    if (type == wxEVT_SCROLLWIN_LINEDOWN)
        return kScrollLineDown;
    if (type == wxEVT_SCROLLWIN_PAGEUP)
        return kScrollPageUp;
    if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        return kScrollPageDown;
    if (type == wxEVT_SCROLLWIN_THUMBTRACK)
        return kScrollThumbTrack;
    return kScrollThumbRelease;
}

} // namespace

void HexWnd::OnScroll(wxScrollWinEvent& event)
{
    ScrollAction action = ActionOf(event);
    // A vertical event replaces the top line and leaves the horizontal position to ScrollTo. A
    // horizontal event keeps m_nTopLine and moves only sideways. Both end with UpdateCaret so the
    // caret follows the new view.
    if (event.GetOrientation() == wxVERTICAL) {
        uint64_t line = VerticalScrollLine(action, m_nTopLine, m_nLineCount, m_nVisibleLines,
                                           event.GetPosition());
        if (action == kScrollThumbTrack && m_pDoc)
            std::printf("Scroll to %" PRIX64 "\n",
                        line * uint64_t(m_settings.iLineBytes) + m_pDoc->GetStartInSource());
        ScrollTo(line, -1);
    } else {
        int position = HorizontalScrollPosition(action, m_nHorizontalPos,
                                                GetScrollRange(wxHORIZONTAL),
                                                GetScrollThumb(wxHORIZONTAL), event.GetPosition());
        ScrollTo(m_nTopLine, position);
    }
    UpdateCaret();
}

void HexWnd::ScrollVertically(ScrollAction action, bool keepCursor)
{
    // Menu and key commands have no thumb position, so 0 is passed. The position only matters for
    // thumb actions.
    ScrollTo(VerticalScrollLine(action, m_nTopLine, m_nLineCount, m_nVisibleLines, 0), -1);
    // Line steps pass true, so the cursor is dragged along. Page steps pass false and leave the
    // cursor where it was, even off screen.
    if (keepCursor)
        KeepCursorInView();
    UpdateCaret();
}

void HexWnd::KeepCursorInView()
{
    // If KeepLineInView leaves the cursor's line unchanged, nothing is done. Otherwise the cursor
    // moves to the same column on the line that stays in view.
    Selection selection = GetSelection();
    int column = 0;
    uint64_t line = OffsetToLine(selection.cursor, &column);
    uint64_t kept = KeepLineInView(line, m_nTopLine, m_nVisibleLines);
    if (kept == line)
        return;
    // The kept line may be the short last line, so the offset is capped at the document size. For
    // example, column 5 on a last line of 3 bytes lands at the end of the document.
    uint64_t offset = std::min(LineColToOffset(kept, column), GetDocSize());
    // The selection collapses to the new cursor (anchor equals cursor) and keeps its pane and
    // digit.
    RestoreSelection(Selection(offset, offset, selection.pane, selection.digit));
}

void HexWnd::OnScrollLineUp(wxCommandEvent&)
{
    ScrollVertically(kScrollLineUp, true);
}

void HexWnd::OnScrollLineDown(wxCommandEvent&)
{
    ScrollVertically(kScrollLineDown, true);
}

void HexWnd::OnScrollPageUp(wxCommandEvent&)
{
    ScrollVertically(kScrollPageUp, false);
}

void HexWnd::OnScrollPageDown(wxCommandEvent&)
{
    ScrollVertically(kScrollPageDown, false);
}

// Ctrl with the wheel steps the font size. Otherwise notches scroll lines (a page setting
// scrolls a page less one line); a horizontal wheel scrolls sideways only, a text cell a notch.
void HexWnd::OnMouseWheel(wxMouseEvent& event)
{
    int rotation = event.GetWheelRotation();
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
        // m_horizontalWheel turns rotation into whole notches and returns 0 until one is complete.
        // Each notch moves one text cell, never left of position 0. The early return means a
        // horizontal wheel never scrolls lines.
        int notches = m_horizontalWheel.Add(rotation, event.GetWheelDelta());
        if (notches != 0)
            ScrollTo(m_nTopLine,
                     std::max(0, m_nHorizontalPos + notches * m_fontState.GetTextCellWidth()));
        return;
    }
    if (event.ControlDown()) {
        // Only the sign of the rotation picks the font step. A zero rotation with Ctrl held does
        // nothing, and also never scrolls.
        if (rotation != 0)
            StepFont(rotation > 0);
        return;
    }
    int perNotch =
        WheelLinesPerAction(event.GetLinesPerAction(), event.IsPageScroll(), m_nVisibleLines);
    // The rotation is scaled to lines before accumulating, so m_wheel returns whole lines against
    // the wheel delta. A result of 0 means no full line yet.
    int lines = m_wheel.Add(rotation * perNotch, event.GetWheelDelta());
    if (lines == 0)
        return;
    uint64_t top = m_nTopLine;
    // A positive rotation moves the top line up, stopping at 0 instead of wrapping. A negative
    // count is negated in 64 bits before being added, so the most negative int negates without
    // overflow.
    if (lines > 0)
        top = top > uint64_t(lines) ? top - uint64_t(lines) : 0;
    else
        top += uint64_t(-int64_t(lines));
    ScrollTo(top, -1);
    UpdateCaret();
}
