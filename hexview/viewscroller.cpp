// Scrolling the hex view: the top line and horizontal position, bringing a range into view,
// the scroll bars, the scroll commands, the mouse wheel, smooth scrolling by pixels and the
// middle-button autoscroll. Every scroll repaints through a refresh.
#include "hexview/viewscroller.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include <wx/event.h>
#include <wx/utils.h>

#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/viewstate.h"

using namespace ScrollMath;

namespace {

// Sorts a scroll-bar event into the action ScrollMath works with; any type not matched above, the
// thumb release among them, falls through to kScrollThumbRelease.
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

// The handlers are bound on the view itself, so its scroll events, wheel and the four scroll
// commands reach this object without an event table of its own.
ViewScroller::ViewScroller(HexWnd& view, ViewState& position)
    : m_view(view), m_state(view.State()), m_position(position)
{
    view.Bind(wxEVT_MOUSEWHEEL, &ViewScroller::OnMouseWheel, this);
    // All eight scroll-bar event types share one handler, which tells them apart through ActionOf.
    for (const auto& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        view.Bind(type, &ViewScroller::OnScroll, this);
    view.Bind(wxEVT_MENU, &ViewScroller::OnScrollLineUp, this, IDM_SCROLL_LINE_UP);
    view.Bind(wxEVT_MENU, &ViewScroller::OnScrollLineDown, this, IDM_SCROLL_LINE_DOWN);
    view.Bind(wxEVT_MENU, &ViewScroller::OnScrollPageUp, this, IDM_SCROLL_PAGE_UP);
    view.Bind(wxEVT_MENU, &ViewScroller::OnScrollPageDown, this, IDM_SCROLL_PAGE_DOWN);
}

// Puts offset 0 back as the byte layouts keep on top, and drops any part-notch rotation the two
// wheels had gathered so it cannot scroll after the reset.
void ViewScroller::Reset()
{
    m_nTopOffset = 0;
    m_wheel.Reset();
    m_horizontalWheel.Reset();
}

void ViewScroller::KeepTopOffset()
{
    // Column 0 of the top line gives the byte at the line's start.
    m_nTopOffset = m_state.LineColToOffset(m_state.GetTopLine(), 0);
}

void ViewScroller::SetScrollbar64(int orientation, uint64_t position, int thumb, uint64_t range)
{
    // LineToBar brings a 64-bit line position, thumb and range into values the toolkit's int-based
    // bar can hold.
    BarSetting bar = LineToBar(position, thumb, range);
    m_view.SetScrollbar(orientation, bar.position, bar.thumb, bar.range);
}

void ViewScroller::SetTopLine(uint64_t line)
{
    // The kept top offset comes from `line`, while the bar is given the top line read back from
    // the state after the store.
    m_position.SetTopLine(line);
    m_nTopOffset = m_state.LineColToOffset(line, 0);
    SetScrollbar64(wxVERTICAL, m_state.GetTopLine(), m_state.GetVisibleLines(),
                   m_state.GetScrollLineCount());
}

bool ViewScroller::ScrollTo(uint64_t line, int horizontal)
{
    // Both values are clamped before comparing, so a request past either end lands on the nearest
    // reachable position; the sticky address width only narrows the room when that setting is on.
    line = ClampTopLine(line, m_state.GetScrollLineCount(), m_state.GetVisibleLines());
    horizontal = ClampHorizontalPosition(
        horizontal, m_state.GetHorizontalPosition(), m_state.GetLineWidth(),
        m_view.GetClientSize().x, m_state.GetSettings().bStickyAddr ? m_state.GetStickyWidth() : 0);
    // A jump lands on a whole line: a smooth scroll under way ends where it is.
    bool smooth = m_state.GetSubLineOffset() != 0 || m_autoscroller.GetFinisher().IsRunning();
    if (smooth) {
        m_autoscroller.GetFinisher().Cancel();
        m_position.SetSubLineOffset(0);
        EndSmoothFinish();
    }

    // A cancelled smooth scroll has just reset the sub-line offset, so it still needs the notify
    // and redraw below even when line and position are unchanged.
    if (line == m_state.GetTopLine() && horizontal == m_state.GetHorizontalPosition() && !smooth)
        return false;
    // Only a real line change calls SetTopLine, so a sideways scroll leaves the kept top offset
    // and the vertical bar as they were.
    if (line != m_state.GetTopLine())
        SetTopLine(line);
    if (horizontal != m_state.GetHorizontalPosition()) {
        m_position.SetHorizontalPosition(horizontal);
        m_view.SetScrollPos(wxHORIZONTAL, m_state.GetHorizontalPosition());
    }
    // The hover is forgotten because other bytes now lie under the pointer; the redraw comes last
    // so it paints the new position.
    m_view.NotifyChange(CF_SCROLLED);
    m_view.ForgetHover();
    m_view.Redraw();
    return true;
}

// Finds the cells of both ends on their lines, measures them in the pane, and hands the spans to
// ScrollMath with the line, client, sticky and cell widths and the current position.
int ViewScroller::RangeHorizontalPosition(uint64_t start, uint64_t end, uint64_t startLine,
                                          uint64_t endLine, int flags, int pane) const
{
    const DisplayPane& p = m_state.GetPane(pane);
    // At least 1 byte per cell, so a pane reporting 0 still yields a cell index.
    int bytesPerCell = std::max(1, p.m_bytesPerCell);
    LineGeometry lines = m_state.GetLineGeometry();
    int startCell = 0, endCell = 0;
    lines.OffsetToLineCell(start, bytesPerCell, &startCell);
    lines.OffsetToLineCell(end, bytesPerCell, &endCell);

    HorizontalRange range;
    int startWidth = 0;
    int startX = p.GetCellSpan(startCell, 1, startWidth);
    int endWidth = 0;
    range.endLeft = p.GetCellSpan(endCell, 1, endWidth);
    range.endRight = range.endLeft + endWidth;
    // On one line the span runs from the leftmost to the rightmost edge of the two cells; across
    // lines any column may be covered, so the pane's whole content width is the span.
    if (startLine == endLine) {
        range.spanLeft = std::min(startX, range.endLeft);
        range.spanRight = std::max(startX + startWidth, range.endRight);
    } else {
        range.spanLeft = p.m_contentLeft;
        range.spanRight = p.m_contentLeft + p.m_contentWidth;
    }
    range.lineWidth = m_state.GetLineWidth();
    range.clientWidth = m_view.GetClientSize().x;
    range.stickyWidth = m_state.GetSettings().bStickyAddr ? m_state.GetStickyWidth() : 0;
    range.cellWidth = m_view.GetFontState().GetTextCellWidth();
    range.current = m_state.GetHorizontalPosition();
    range.mode = HorizontalMode(flags);
    return ScrollMath::RangeHorizontalPosition(range);
}

void ViewScroller::ScrollToRange(uint64_t start, uint64_t end, int flags, int pane)
{
    // The exclusive end becomes the last byte of the range, e.g. [0x10, 0x20) uses the cells of
    // 0x10 and 0x1F; an empty range keeps end equal to start and so brings that one offset into
    // view.
    if (start < end)
        --end;
    // A pane without cells (none given, or the address column) means the active one.
    if (pane < 1 || pane >= kLaidOutPanes || m_state.GetPane(pane).m_bytesPerCell < 1)
        pane = m_state.GetActivePane();
    uint64_t startLine = m_state.OffsetToLine(start);
    uint64_t endLine = m_state.OffsetToLine(end);
    int horizontal = RangeHorizontalPosition(start, end, startLine, endLine, flags, pane);
    // The visible line count is taken as at least 1, so a client shorter than a line still counts
    // as a page of one line.
    uint64_t top = RangeTopLine(startLine, endLine, VerticalMode(flags), m_state.GetTopLine(),
                                uint64_t(std::max(1, m_state.GetVisibleLines())));
    ScrollTo(top, horizontal);
}

void ViewScroller::ScrollToCursor()
{
    // The cursor serves as both ends, and pane -1 falls back to the active pane.
    ScrollToRange(m_state.GetCursor(), m_state.GetCursor(), kScrollToCursor, -1);
}

void ViewScroller::ScrollToOffset(uint64_t offset)
{
    ScrollToRange(offset, offset, kCentreAlways, -1);
}

uint64_t ViewScroller::GetFirstVisibleOffset() const
{
    // GetLineSpan also reports the top line's byte count and gap, which are not needed here.
    uint64_t start = 0;
    int count = 0, gap = 0;
    m_state.GetLineSpan(m_state.GetTopLine(), start, count, gap);
    return start;
}

void ViewScroller::OnScroll(wxScrollWinEvent& event)
{
    ScrollAction action = ActionOf(event);
    if (event.GetOrientation() == wxVERTICAL) {
        uint64_t line =
            VerticalScrollLine(action, m_state.GetTopLine(), m_state.GetScrollLineCount(),
                               m_state.GetVisibleLines(), event.GetPosition());
        // While the thumb is dragged, the target address (line times bytes per line, plus the
        // document's start in its source) is printed in hex to standard output.
        if (action == kScrollThumbTrack && m_state.GetDocument())
            std::printf("Scroll to %" PRIX64 "\n",
                        line * uint64_t(m_state.GetSettings().iLineBytes) +
                            m_state.GetDocument()->GetStartInSource());
        // -1 leaves the horizontal position where it is.
        ScrollTo(line, -1);
    } else {
        int position = HorizontalScrollPosition(
            action, m_state.GetHorizontalPosition(), m_view.GetScrollRange(wxHORIZONTAL),
            m_view.GetScrollThumb(wxHORIZONTAL), event.GetPosition());
        ScrollTo(m_state.GetTopLine(), position);
    }
    // The caret is repositioned after either bar moves, since its client position has changed.
    m_view.UpdateCaret();
}

void ViewScroller::ScrollVertically(ScrollAction action, bool keepCursor)
{
    // Commands carry no thumb position, so 0 is passed for it.
    ScrollTo(VerticalScrollLine(action, m_state.GetTopLine(), m_state.GetScrollLineCount(),
                                m_state.GetVisibleLines(), 0),
             -1);
    if (keepCursor)
        KeepCursorInView();
    m_view.UpdateCaret();
}

// Puts the cursor on the line KeepLineInView picks, in the same column, when the scroll has taken
// its line out of view.
void ViewScroller::KeepCursorInView()
{
    Selection selection = m_state.GetSelectionModel().GetSelection();
    int column = 0;
    uint64_t line = m_state.OffsetToLine(selection.cursor, &column);
    uint64_t kept = KeepLineInView(line, m_state.GetTopLine(), m_state.GetVisibleLines());
    if (kept == line)
        return;
    // The column can lie past the end of a short last line, so the offset is capped at the
    // document size.
    uint64_t offset = std::min(m_state.LineColToOffset(kept, column), m_state.GetDocSize());
    // The selection collapses to the new cursor and keeps its pane and digit.
    m_view.RestoreSelection(Selection(offset, offset, selection.pane, selection.digit));
}

void ViewScroller::OnScrollLineUp(wxCommandEvent&)
{
    // Line scrolls carry the cursor along with them; page scrolls leave it where it is.
    ScrollVertically(kScrollLineUp, true);
}

void ViewScroller::OnScrollLineDown(wxCommandEvent&)
{
    ScrollVertically(kScrollLineDown, true);
}

void ViewScroller::OnScrollPageUp(wxCommandEvent&)
{
    ScrollVertically(kScrollPageUp, false);
}

void ViewScroller::OnScrollPageDown(wxCommandEvent&)
{
    ScrollVertically(kScrollPageDown, false);
}

// Ctrl with the wheel steps the font size. Otherwise notches scroll lines (a page setting
// scrolls a page less one line); a horizontal wheel scrolls sideways only, a text cell a notch.
void ViewScroller::OnMouseWheel(wxMouseEvent& event)
{
    int rotation = event.GetWheelRotation();
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
        // The horizontal wheel keeps its own accumulator, so part notches on one axis never add to
        // the other; the left edge is clamped at 0 here and the right edge by ScrollTo.
        int notches = m_horizontalWheel.Add(rotation, event.GetWheelDelta());
        if (notches != 0)
            ScrollTo(m_state.GetTopLine(),
                     std::max(0, m_state.GetHorizontalPosition() +
                                     notches * m_view.GetFontState().GetTextCellWidth()));
        return;
    }
    if (event.ControlDown()) {
        // A zero rotation leaves the font alone; the sign of the rotation picks the step's
        // direction.
        if (rotation != 0)
            m_view.StepFont(rotation > 0);
        return;
    }
    int perNotch = WheelLinesPerAction(event.GetLinesPerAction(), event.IsPageScroll(),
                                       m_state.GetVisibleLines());
    // The accumulator is fed the rotation already scaled by lines per notch, so it reports lines
    // and keeps any remainder for the next event.
    int lines = m_wheel.Add(rotation * perNotch, event.GetWheelDelta());
    if (lines == 0)
        return;
    uint64_t top = m_state.GetTopLine();
    // Positive lines move toward the top, stopped at 0 so the unsigned line cannot wrap (top 2, 5
    // lines gives 0); downward moves are clamped by ScrollTo.
    if (lines > 0)
        top = top > uint64_t(lines) ? top - uint64_t(lines) : 0;
    else
        top += uint64_t(-int64_t(lines));
    ScrollTo(top, -1);
    m_view.UpdateCaret();
}

// ---- Smooth scrolling and autoscroll ----

void ViewScroller::ScrollByPixels(int dx, int dy)
{
    // Only a vertical move updates the remembered direction, so a sideways move in between does
    // not change how the finish runs.
    if (dy != 0)
        m_nLastSmoothDy = dy;
    dx = ClampHorizontalDelta(m_state.GetHorizontalPosition(), dx, m_state.GetLineWidth(),
                              m_view.GetClientSize().x);
    // ApplySmoothScroll moves the top line and sub-line offset in place and returns the pixels
    // actually moved, 0 at either end.
    SmoothPosition position{m_state.GetTopLine(), m_state.GetSubLineOffset()};
    int moved = ApplySmoothScroll(position, dy, m_state.GetScrollLineCount(),
                                  m_state.GetVisibleLines(), m_state.GetLineHeight());
    // When nothing moved the caret stays shown and nothing is redrawn.
    if (dx == 0 && moved == 0)
        return;
    // This hide is paired with the ShowCaret in EndSmoothFinish.
    m_view.HideCaret(CaretState::SmoothScroll);
    // The pointer stays where it was while the bytes move away under it.
    m_view.ForgetHover();
    m_position.SetSubLineOffset(position.subLineOffset);
    // The vertical bar and the scroll notice change only when a whole line boundary was crossed;
    // sub-line motion only redraws.
    if (position.topLine != m_state.GetTopLine()) {
        SetTopLine(position.topLine);
        m_view.NotifyChange(CF_SCROLLED);
    }
    if (dx != 0) {
        m_position.SetHorizontalPosition(m_state.GetHorizontalPosition() + dx);
        m_view.SetScrollPos(wxHORIZONTAL, m_state.GetHorizontalPosition());
    }
    m_view.Redraw();
}

void ViewScroller::FinishSmoothScroll()
{
    m_autoscroller.GetFinisher().Start();
}

bool ViewScroller::AutoScroll(int x, int y)
{
    return m_autoscroller.Start(wxPoint(x, y));
}

wxWindow* ViewScroller::GetScrollWindow()
{
    return &m_view;
}

// GTK shows a bar only while its range exceeds its page.
bool ViewScroller::CanScrollHorizontally()
{
    // False when the range does not exceed the thumb, since GTK then shows no bar.
    return m_view.GetScrollRange(wxHORIZONTAL) > m_view.GetScrollThumb(wxHORIZONTAL);
}

bool ViewScroller::CanScrollVertically()
{
    return m_view.GetScrollRange(wxVERTICAL) > m_view.GetScrollThumb(wxVERTICAL);
}

int ViewScroller::BeginSmoothFinish()
{
    m_view.ClearHover();
    // The distance left to a line boundary follows from the last vertical direction, the current
    // sub-line offset and the line height.
    return SmoothFinishDistance(m_nLastSmoothDy, m_state.GetSubLineOffset(),
                                m_state.GetLineHeight());
}

void ViewScroller::EndSmoothFinish()
{
    // A finish cut short by a jump, or by lines that went away in between, still ends on a
    // line.
    if (m_state.GetSubLineOffset() != 0) {
        m_position.SetSubLineOffset(0);
        m_view.Redraw();
    }
    // The hover comes back for the bytes now under the pointer (a drag's motion would move
    // the selection instead).
    if (!m_view.IsDragging()) {
        // A motion event made at the pointer's current client position and sent through the view's
        // handlers recomputes the hover for the bytes that have settled under it.
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(m_view.ScreenToClient(wxGetMousePosition()));
        motion.SetEventObject(&m_view);
        m_view.HandleWindowEvent(motion);
    }
    // Shown again only once the scroll is at rest, then moved to its new place.
    m_view.ShowCaret(CaretState::SmoothScroll);
    m_view.UpdateCaret();
}
