// The hex view's mouse: clicks and drags, the drag's autoscroll, the hover.
#include "hexview/mouseinput.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include <wx/utils.h>

#include "hexview/hexwnd.h"
#include "hexview/viewstate.h"
#include "models/panecells.h"
#include "util/scrollmath.h"

using ScrollMath::kScrollToCursor;

namespace {

constexpr int kDragTimerId = 1;
constexpr int kDragTimerMs = 100;

} // namespace

wxBEGIN_EVENT_TABLE(MouseInput, wxEvtHandler)
    EVT_LEFT_DOWN(MouseInput::OnLeftDown)
    EVT_LEFT_UP(MouseInput::OnLeftUp)
    EVT_MOUSE_CAPTURE_CHANGED(MouseInput::OnMouseCaptureChanged)
    EVT_MOUSE_CAPTURE_LOST(MouseInput::OnMouseCaptureLost)
    EVT_MOTION(MouseInput::OnMouseMove)
    EVT_ENTER_WINDOW(MouseInput::OnEnterWindow)
    EVT_LEAVE_WINDOW(MouseInput::OnLeaveWindow)
    EVT_MIDDLE_DOWN(MouseInput::OnMiddleDown)
    EVT_TIMER(kDragTimerId, MouseInput::OnScrollTimer)
wxEND_EVENT_TABLE()

MouseInput::MouseInput(HexWnd& view)
    : m_view(view), m_state(view.State()), m_dragTimer(this, kDragTimerId)
{}

void MouseInput::OnLeftDown(wxMouseEvent& event)
{
    uint64_t offset = 0, line = 0;
    int digit = 0, half = 0;
    const int pane = m_state.HitTest(event.GetPosition(), offset, line, digit, half);
    m_view.SetFocus();
    if (pane < ViewGeometry::HitAddress) // outside, or on the ruler
        return;
    if (pane == ViewGeometry::HitAddress) {
        m_view.ToggleAddressBase();
        return;
    }
    m_dragging = true;
    m_view.HideCaret(CaretState::Dragging);
    if (!m_view.HasCapture())
        m_view.CaptureMouse();
    m_view.ClearHover();
    digit =
        m_state.IsDigitCursorMode() ? std::clamp(digit, 0, m_state.GetDigitsPerCell(pane) - 1) : 0;

    const bool shift = event.ShiftDown();
    if (shift) {
        m_dragStart = m_state.GetAnchor();
        m_dragStartDigit = 0;
        m_dragStartHalf = 0;
        // The right half of a cell takes the whole cell in, as a drag does.
        if (half)
            offset = std::min(m_state.GetPaneCells(pane).CellEnd(offset), m_state.GetDocSize());
    } else {
        m_dragStart = offset;
        m_dragStartDigit = digit;
        m_dragStartHalf = half;
        std::printf("byte %" PRIX64 ", half %d, digit %d\n", offset, half, digit);
    }
    m_view.MoveCursor(offset, shift, pane, digit, kScrollToCursor);
}

void MouseInput::OnLeftUp(wxMouseEvent&)
{
    // GTK sends no capture-changed event, so the release itself ends the drag.
    EndDrag();
}

void MouseInput::OnMouseCaptureChanged(wxMouseCaptureChangedEvent&)
{
    EndDrag();
}

void MouseInput::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    EndDrag();
}

void MouseInput::EndDrag()
{
    m_view.ShowCaret(CaretState::Dragging);
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_view.HasCapture())
        m_view.ReleaseMouse();
    m_dragTimer.Stop();
}

bool MouseInput::IsLineShown(uint64_t line) const
{
    const uint64_t top = m_state.GetTopLine();
    return line >= top && line < top + uint64_t(m_state.GetVisibleLines());
}

void MouseInput::DragTo(uint64_t line, int cell, int half, bool shift)
{
    uint64_t offset = m_state.LineCellToOffset(line, cell);
    if (offset == m_dragStart && half == m_dragStartHalf) {
        m_view.MoveCursor(offset, shift, 0, m_dragStartDigit, kScrollToCursor);
        return;
    }
    const PaneCells cells = m_state.GetPaneCells(m_state.GetActivePane());
    // The right half of a cell selects up to and including it.
    if (half)
        offset = std::min(cells.CellEnd(offset), m_state.GetDocSize());
    if (m_dragStartHalf) {
        // A press on a cell's right half anchors after that cell once the drag leaves it.
        m_dragStart = std::min(cells.CellEnd(m_dragStart), m_state.GetDocSize());
        m_view.SetSelection(m_dragStart, offset, 0, 0);
        m_dragStartHalf = 0;
    }
    if (!IsLineShown(line) && !m_dragTimer.IsRunning())
        m_dragTimer.Start(kDragTimerMs);
    m_view.ExtendSelection(offset, 0);
}

void MouseInput::OnScrollTimer(wxTimerEvent&)
{
    if (!m_dragging) {
        m_dragTimer.Stop();
        return;
    }
    const wxPoint point = m_view.ScreenToClient(wxGetMousePosition());
    std::printf("OnScrollTimer(%d, %d)\n", point.x, point.y);
    uint64_t line = 0;
    int cell = 0, digit = 0, half = 0;
    m_state.HitTestActivePane(point, line, cell, digit, half);
    // Under a grab GTK may send no enter event: back among the lines, the autoscroll ends.
    if (IsLineShown(line))
        m_dragTimer.Stop();
    const uint64_t offset = m_state.LineCellToOffset(line, cell);
    m_view.ScrollToRange(offset, offset + 1, ScrollMath::kLeastScrolling, m_state.GetActivePane());
    // A tick has no event of its own: the pointer and its modifiers are read as they are.
    DragTo(line, cell, half, wxGetMouseState().ShiftDown());
}

void MouseInput::OnMouseMove(wxMouseEvent& event)
{
    if (m_dragging) {
        uint64_t line = 0;
        int cell = 0, digit = 0, half = 0;
        m_state.HitTestActivePane(event.GetPosition(), line, cell, digit, half);
        DragTo(line, cell, half, event.ShiftDown());
        return;
    }
    if (HoverAt(event.GetPosition()))
        m_view.Update();
}

bool MouseInput::HoverAt(const wxPoint& point)
{
    uint64_t offset = 0, line = 0;
    int digit = 0, half = 0;
    const int pane = m_state.HitTest(point, offset, line, digit, half);
    const bool inData = pane > ViewGeometry::HitAddress;
    m_view.SetCursor(wxCursor(inData ? wxCURSOR_IBEAM : wxCURSOR_ARROW));
    if (!inData) {
        const bool wasHovering = m_view.GetMarks().IsHovering();
        m_view.HoverNothing(line);
        return wasHovering;
    }
    const ViewMarks& marks = m_view.GetMarks();
    if (marks.IsHovering() && offset == marks.GetHoverOffset() && line == marks.GetHoverLine())
        return false;
    m_view.SetHover(offset, uint64_t(m_state.GetPane(pane).m_bytesPerCell), line, pane);
    return true;
}

void MouseInput::RehitHover()
{
    if (m_view.GetMarks().IsHovering())
        HoverAt(m_view.ScreenToClient(wxGetMousePosition()));
}

void MouseInput::OnEnterWindow(wxMouseEvent& event)
{
    m_dragTimer.Stop();
    event.Skip();
}

void MouseInput::OnLeaveWindow(wxMouseEvent& event)
{
    if (m_view.GetMarks().IsHovering()) {
        m_view.ClearHover();
        m_view.Update();
    }
    event.Skip();
}

void MouseInput::OnMiddleDown(wxMouseEvent& event)
{
    // The marker takes the mouse: a selecting drag ends here rather than resume afterwards.
    EndDrag();
    m_view.AutoScroll(event.GetX(), event.GetY());
}
