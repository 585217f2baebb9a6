// Scrolling a hex view: the top line and horizontal position, bringing a range into view, the
// scroll bars, the scroll commands, the mouse wheel, smooth scrolling by pixels and the
// middle-button autoscroll. It is bound on the view itself, where the view's own event table
// would take the scroll bars' events, the wheel and the scroll commands: behind the handlers
// pushed on the view and behind whatever is bound on it later. It reads the view's state
// (hexview/viewstate.h) and writes only the scroll position in it: the top line, the
// horizontal position and the sub-line offset. Every scroll repaints through a refresh.
#pragma once

#include <cstdint>

#include <wx/event.h>

#include "hexview/autoscroll.h"
#include "util/scrollmath.h"

class HexWnd;
class ViewState;

class ViewScroller : public wxEvtHandler, private AutoScrollTarget {
public:
    // `position` is the view's own state, which the scroller writes the scroll position to.
    ViewScroller(HexWnd& view, ViewState& position);

    // Forgets the byte kept on top and what the wheels gathered.
    void Reset();

    // Sets the top line and the horizontal position (-1 keeps it); true when either moved.
    bool ScrollTo(uint64_t line, int horizontal);
    // Brings [start, end) into view; flags bits 0-3 the vertical mode, 4-7 the horizontal
    // (ScrollMath::ScrollFlags).
    void ScrollToRange(uint64_t start, uint64_t end, int flags, int pane);
    void ScrollToCursor();
    // Brings one offset into view, its line centred, in the active pane.
    void ScrollToOffset(uint64_t offset);
    // The offset at the start of the top line.
    uint64_t GetFirstVisibleOffset() const;
    // Moves the contents by pixels (negative up or left); vertically the lines are then drawn
    // up to a line height higher until FinishSmoothScroll brings them to rest on a line.
    void ScrollByPixels(int dx, int dy) override;
    // Covers what is left to the next line boundary in decaying steps, one per timer tick.
    void FinishSmoothScroll();
    // Runs the middle-button autoscroll from a click at a client point; true when it runs
    // or there is nothing to scroll.
    bool AutoScroll(int x, int y);
    Autoscroller& GetAutoscroller() { return m_autoscroller; }

    // Sets a scroll bar for a position and a range in lines, which may pass what the
    // toolkit's bar holds.
    void SetScrollbar64(int orientation, uint64_t position, int thumb, uint64_t range);
    // The byte that was at the start of the top line when the view last scrolled: a layout
    // keeps it on the top line.
    uint64_t GetTopOffset() const { return m_nTopOffset; }
    // The byte at the start of the top line as it stands becomes the one layouts keep.
    void KeepTopOffset();

private:
    // Stores a new top line and gives it to the scroll bar.
    void SetTopLine(uint64_t line);
    // The horizontal position that brings the cells of start and end (lines given) into view.
    int RangeHorizontalPosition(uint64_t start, uint64_t end, uint64_t startLine, uint64_t endLine,
                                int flags, int pane) const;

    // What autoscroll and the smooth finish ask of the view.
    wxWindow* GetScrollWindow() override;
    bool CanScrollHorizontally() override;
    bool CanScrollVertically() override;
    int BeginSmoothFinish() override;
    void EndSmoothFinish() override;

    void OnMouseWheel(wxMouseEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnScrollLineUp(wxCommandEvent& event);
    void OnScrollLineDown(wxCommandEvent& event);
    void OnScrollPageUp(wxCommandEvent& event);
    void OnScrollPageDown(wxCommandEvent& event);
    // Scrolls as the action asks, keeping the horizontal position; with `keepCursor` the
    // cursor is then moved onto the view.
    void ScrollVertically(ScrollMath::ScrollAction action, bool keepCursor);
    void KeepCursorInView();

    HexWnd& m_view;
    const ViewState& m_state;
    // The same state as m_state, for the writes of the scroll position only.
    ViewState& m_position;

    uint64_t m_nTopOffset = 0;
    // The last vertical pixel scroll: its sign is the way a smooth scroll is finished.
    int m_nLastSmoothDy = 0;
    ScrollMath::WheelAccumulator m_wheel;
    ScrollMath::WheelAccumulator m_horizontalWheel;

    // Last, so it ends (and lets go of the mouse) before anything it scrolls goes.
    Autoscroller m_autoscroller{*this};
};
