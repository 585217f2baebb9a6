// The mouse over a hex view: a press places the cursor (with Shift it extends the selection),
// a drag selects and scrolls the view while the pointer is outside it, the pointer's
// motion moves the hover, and the middle button starts the autoscroll. Pushed on the view,
// it takes the view's mouse events; it reads what the parts share of the view from its
// state (hexview/viewstate.h) and works on the view through its public interface only.
#pragma once

#include <cstdint>

#include <wx/event.h>
#include <wx/timer.h>

class HexWnd;
class ViewState;

class MouseInput : public wxEvtHandler {
public:
    explicit MouseInput(HexWnd& view);

    // A left-button drag is selecting (the mouse is captured).
    bool IsDragging() const { return m_dragging; }
    // Ends a drag: lets go of the mouse and stops its autoscroll.
    void EndDrag();
    // A new layout puts other cells under the pointer: the hover follows them.
    void RehitHover();

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseCaptureChanged(wxMouseCaptureChangedEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    void OnScrollTimer(wxTimerEvent& event);
    // The hover and the pointer's shape for the pointer at a window point; true when the
    // hover changed.
    bool HoverAt(const wxPoint& point);
    void DragTo(uint64_t line, int cell, int half, bool shift);
    bool IsLineShown(uint64_t line) const;

    HexWnd& m_view;
    const ViewState& m_state;
    bool m_dragging = false;
    wxTimer m_dragTimer;
    // Where the drag began (the anchor for Shift+click), its digit, and 1 when the press hit
    // the right half of its cell.
    uint64_t m_dragStart = 0;
    int m_dragStartDigit = 0;
    int m_dragStartHalf = 0;

    wxDECLARE_EVENT_TABLE();
};
