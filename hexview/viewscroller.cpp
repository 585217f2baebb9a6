// Scrolling the hex view: the top line and horizontal position, bringing a range into view,
// the scroll bars, the scroll commands, the mouse wheel, smooth scrolling by pixels and the
// middle-button autoscroll. Every scroll repaints through a refresh.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include <wx/event.h>
#include <wx/utils.h>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"

using namespace ScrollMath;

namespace {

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

void HexWnd::SetScrollbar64(int orientation, uint64_t position, int thumb, uint64_t range)
{
    if (orientation == wxVERTICAL)
        m_nScrollRange = range;
    BarSetting bar = LineToBar(position, thumb, range);
    SetScrollbar(orientation, bar.position, bar.thumb, bar.range);
}

void HexWnd::SetTopLine(uint64_t line)
{
    m_state.SetTopLine(line);
    m_nTopOffset = LineColToOffset(line, 0);
    SetScrollbar64(wxVERTICAL, GetTopLine(), GetVisibleLines(), m_nLineCount);
}

bool HexWnd::ScrollTo(uint64_t line, int horizontal)
{
    line = ClampTopLine(line, m_nLineCount, GetVisibleLines());
    horizontal = ClampHorizontalPosition(horizontal, GetHorizontalPosition(), GetLineWidth(),
                                         GetClientSize().x,
                                         GetSettings().bStickyAddr ? GetStickyWidth() : 0);
    // A jump lands on a whole line: a smooth scroll under way ends where it is.
    bool smooth = GetSubLineOffset() != 0 || m_autoscroller.GetFinisher().IsRunning();
    if (smooth) {
        m_autoscroller.GetFinisher().Cancel();
        m_state.SetSubLineOffset(0);
        EndSmoothFinish();
    }

    if (line == GetTopLine() && horizontal == GetHorizontalPosition() && !smooth)
        return false;
    if (line != GetTopLine())
        SetTopLine(line);
    if (horizontal != GetHorizontalPosition()) {
        m_state.SetHorizontalPosition(horizontal);
        SetScrollPos(wxHORIZONTAL, GetHorizontalPosition());
    }
    NotifyChange(CF_SCROLLED);
    m_marks.ForgetHover();
    Redraw();
    return true;
}

int HexWnd::RangeHorizontalPosition(uint64_t start, uint64_t end, uint64_t startLine,
                                    uint64_t endLine, int flags, int pane) const
{
    const DisplayPane& p = GetPane(pane);
    int bytesPerCell = std::max(1, p.m_bytesPerCell);
    LineGeometry lines = GetLineGeometry();
    int startCell = 0, endCell = 0;
    lines.OffsetToLineCell(start, bytesPerCell, &startCell);
    lines.OffsetToLineCell(end, bytesPerCell, &endCell);

    HorizontalRange range;
    int startWidth = 0;
    int startX = p.GetCellSpan(startCell, 1, startWidth);
    int endWidth = 0;
    range.endLeft = p.GetCellSpan(endCell, 1, endWidth);
    range.endRight = range.endLeft + endWidth;
    if (startLine == endLine) {
        range.spanLeft = std::min(startX, range.endLeft);
        range.spanRight = std::max(startX + startWidth, range.endRight);
    } else {
        range.spanLeft = p.m_contentLeft;
        range.spanRight = p.m_contentLeft + p.m_contentWidth;
    }
    range.lineWidth = GetLineWidth();
    range.clientWidth = GetClientSize().x;
    range.stickyWidth = GetSettings().bStickyAddr ? GetStickyWidth() : 0;
    range.cellWidth = m_fontState.GetTextCellWidth();
    range.current = GetHorizontalPosition();
    range.mode = HorizontalMode(flags);
    return ScrollMath::RangeHorizontalPosition(range);
}

void HexWnd::ScrollToRange(uint64_t start, uint64_t end, int flags, int pane)
{
    if (start < end)
        --end;
    // A pane without cells (none given, or the address column) means the active one.
    if (pane < 1 || pane >= kLaidOutPanes || GetPane(pane).m_bytesPerCell < 1)
        pane = GetActivePane();
    uint64_t startLine = OffsetToLine(start);
    uint64_t endLine = OffsetToLine(end);
    int horizontal = RangeHorizontalPosition(start, end, startLine, endLine, flags, pane);
    uint64_t top = RangeTopLine(startLine, endLine, VerticalMode(flags), GetTopLine(),
                                uint64_t(std::max(1, GetVisibleLines())));
    ScrollTo(top, horizontal);
}

void HexWnd::ScrollToCursor()
{
    ScrollToRange(GetCursor(), GetCursor(), kScrollToCursor, -1);
}

void HexWnd::ScrollToOffset(uint64_t offset)
{
    ScrollToRange(offset, offset, kCentreAlways, -1);
}

uint64_t HexWnd::GetFirstVisibleOffset() const
{
    uint64_t start = 0;
    int count = 0, gap = 0;
    GetLineSpan(GetTopLine(), start, count, gap);
    return start;
}

void HexWnd::OnScroll(wxScrollWinEvent& event)
{
    ScrollAction action = ActionOf(event);
    if (event.GetOrientation() == wxVERTICAL) {
        uint64_t line = VerticalScrollLine(action, GetTopLine(), m_nLineCount, GetVisibleLines(),
                                           event.GetPosition());
        if (action == kScrollThumbTrack && GetDocument())
            std::printf("Scroll to %" PRIX64 "\n", line * uint64_t(GetSettings().iLineBytes) +
                                                       GetDocument()->GetStartInSource());
        ScrollTo(line, -1);
    } else {
        int position =
            HorizontalScrollPosition(action, GetHorizontalPosition(), GetScrollRange(wxHORIZONTAL),
                                     GetScrollThumb(wxHORIZONTAL), event.GetPosition());
        ScrollTo(GetTopLine(), position);
    }
    UpdateCaret();
}

void HexWnd::ScrollVertically(ScrollAction action, bool keepCursor)
{
    ScrollTo(VerticalScrollLine(action, GetTopLine(), m_nLineCount, GetVisibleLines(), 0), -1);
    if (keepCursor)
        KeepCursorInView();
    UpdateCaret();
}

void HexWnd::KeepCursorInView()
{
    Selection selection = GetSelection();
    int column = 0;
    uint64_t line = OffsetToLine(selection.cursor, &column);
    uint64_t kept = KeepLineInView(line, GetTopLine(), GetVisibleLines());
    if (kept == line)
        return;
    uint64_t offset = std::min(LineColToOffset(kept, column), GetDocSize());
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
        int notches = m_horizontalWheel.Add(rotation, event.GetWheelDelta());
        if (notches != 0)
            ScrollTo(GetTopLine(), std::max(0, GetHorizontalPosition() +
                                                   notches * m_fontState.GetTextCellWidth()));
        return;
    }
    if (event.ControlDown()) {
        if (rotation != 0)
            StepFont(rotation > 0);
        return;
    }
    int perNotch =
        WheelLinesPerAction(event.GetLinesPerAction(), event.IsPageScroll(), GetVisibleLines());
    int lines = m_wheel.Add(rotation * perNotch, event.GetWheelDelta());
    if (lines == 0)
        return;
    uint64_t top = GetTopLine();
    if (lines > 0)
        top = top > uint64_t(lines) ? top - uint64_t(lines) : 0;
    else
        top += uint64_t(-int64_t(lines));
    ScrollTo(top, -1);
    UpdateCaret();
}

// ---- Smooth scrolling and autoscroll ----

void HexWnd::ScrollByPixels(int dx, int dy)
{
    if (dy != 0)
        m_nLastSmoothDy = dy;
    dx = ClampHorizontalDelta(GetHorizontalPosition(), dx, GetLineWidth(), GetClientSize().x);
    SmoothPosition position{GetTopLine(), GetSubLineOffset()};
    int moved = ApplySmoothScroll(position, dy, m_nLineCount, GetVisibleLines(), GetLineHeight());
    if (dx == 0 && moved == 0)
        return;
    HideCaret(CaretState::SmoothScroll);
    // The pointer stays where it was while the bytes move away under it.
    m_marks.ForgetHover();
    m_state.SetSubLineOffset(position.subLineOffset);
    if (position.topLine != GetTopLine()) {
        SetTopLine(position.topLine);
        NotifyChange(CF_SCROLLED);
    }
    if (dx != 0) {
        m_state.SetHorizontalPosition(GetHorizontalPosition() + dx);
        SetScrollPos(wxHORIZONTAL, GetHorizontalPosition());
    }
    Redraw();
}

void HexWnd::FinishSmoothScroll()
{
    m_autoscroller.GetFinisher().Start();
}

bool HexWnd::AutoScroll(int x, int y)
{
    return m_autoscroller.Start(wxPoint(x, y));
}

// GTK shows a bar only while its range exceeds its page.
bool HexWnd::CanScrollHorizontally()
{
    return GetScrollRange(wxHORIZONTAL) > GetScrollThumb(wxHORIZONTAL);
}

bool HexWnd::CanScrollVertically()
{
    return GetScrollRange(wxVERTICAL) > GetScrollThumb(wxVERTICAL);
}

int HexWnd::BeginSmoothFinish()
{
    ClearHover();
    return SmoothFinishDistance(m_nLastSmoothDy, GetSubLineOffset(), GetLineHeight());
}

void HexWnd::EndSmoothFinish()
{
    // A finish cut short by a jump, or by lines that went away in between, still ends on a
    // line.
    if (GetSubLineOffset() != 0) {
        m_state.SetSubLineOffset(0);
        Redraw();
    }
    // The hover comes back for the bytes now under the pointer (a drag's motion would move
    // the selection instead).
    if (!IsDragging()) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(ScreenToClient(wxGetMousePosition()));
        motion.SetEventObject(this);
        HandleWindowEvent(motion);
    }
    ShowCaret(CaretState::SmoothScroll);
    UpdateCaret();
}
