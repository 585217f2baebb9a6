/*
 * Middle-button autoscroll works like this. Start makes a round marker window as a child of the
 * target's window at the click, gives it the focus and the mouse capture, and starts a timer whose
 * Step scrolls by the pointer's offset from the click through one speed object per axis. The
 * marker passes pointer motion to SetPointer and Step, and calls Stop on a click, a key, or a lost
 * capture or focus. An event filter, added only while running, calls Stop on window closes and
 * session end. Stop detaches and hides the marker, destroys it later, and starts
 * SmoothScrollFinisher, which covers the rest of the distance in precomputed steps, one per tick,
 * and then calls EndSmoothFinish.
 */
#include "hexview/autoscroll.h"

#include <cstdio>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/dcclient.h>

#include "hexview/autoscrollcursors.h"

using namespace ScrollMath;

namespace {

// 31 / 2 = 15, so a marker placed at the click minus (15, 15) has its middle pixel 15 exactly on
// the click.
constexpr int kMarkerHalf = kAutoScrollMarkerSize / 2;

} // namespace

// The round marker at the click: holds the mouse capture and the focus while autoscroll
// runs, and ends it on a click, a key, or the loss of either.
class AutoScrollMarker : public wxWindow {
public:
    AutoScrollMarker(Autoscroller& owner, AutoScrollCursor neutral)
        : m_pOwner(&owner), m_neutral(neutral)
    {
    }

    bool Make(wxWindow* parent, const wxPoint& topLeft)
    {
        // On failure Make returns false, and Start deletes the unparented object itself.
        if (!Create(parent, wxID_ANY, topLeft,
                    wxSize(kAutoScrollMarkerSize, kAutoScrollMarkerSize),
                    wxBORDER_NONE | wxWANTS_CHARS))
            return false;
        // The paint handler draws the whole window from the bitmap, so no background erase is
        // wanted.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // The bitmap is built once, with the parent's background colour filling the corners
        // outside the disc.
        m_bitmap = wxBitmap(MakeAutoScrollMarkerImage(m_neutral, parent->GetBackgroundColour()));
        Bind(wxEVT_PAINT, &AutoScrollMarker::OnPaint, this);
        Bind(wxEVT_MOTION, &AutoScrollMarker::OnMotion, this);
        Bind(wxEVT_LEFT_DOWN, &AutoScrollMarker::OnStopEvent<wxMouseEvent>, this);
        Bind(wxEVT_RIGHT_DOWN, &AutoScrollMarker::OnStopEvent<wxMouseEvent>, this);
        Bind(wxEVT_MIDDLE_DOWN, &AutoScrollMarker::OnStopEvent<wxMouseEvent>, this);
        Bind(wxEVT_MIDDLE_UP, &AutoScrollMarker::OnMiddleUp, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &AutoScrollMarker::OnStopEvent<wxMouseCaptureLostEvent>,
             this);
        Bind(wxEVT_KILL_FOCUS, &AutoScrollMarker::OnStopEvent<wxFocusEvent>, this);
        Bind(wxEVT_KEY_DOWN, &AutoScrollMarker::OnStopEvent<wxKeyEvent>, this);
        return true;
    }

    // After this the marker's events no longer reach autoscroll.
    void Detach() { m_pOwner = nullptr; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        dc.DrawBitmap(m_bitmap, 0, 0);
    }

    // With the capture held, motion anywhere arrives here in marker client coordinates. It is
    // converted to screen coordinates because Step compares it with the origin converted the same
    // way, and Step runs at once rather than waiting for the next tick.
    void OnMotion(wxMouseEvent& event)
    {
        if (m_pOwner) {
            m_pOwner->SetPointer(ClientToScreen(event.GetPosition()));
            m_pOwner->Step();
        }
    }

    // One template serves the mouse, capture-lost, focus and key events that all end the run.
    template <class Event> void OnStopEvent(Event&)
    {
        if (m_pOwner)
            m_pOwner->Stop();
    }

    // Releasing the button of the starting click leaves autoscroll running until something
    // has scrolled.
    void OnMiddleUp(wxMouseEvent&)
    {
        if (m_pOwner && m_pOwner->HasScrolled())
            m_pOwner->Stop();
    }

    // Null after Detach, which turns every handler into a no-op.
    Autoscroller* m_pOwner;
    AutoScrollCursor m_neutral;
    wxBitmap m_bitmap;
};

// ---- SmoothScrollFinisher ----

SmoothScrollFinisher::SmoothScrollFinisher(AutoScrollTarget& target)
    : m_target(target), m_timer(this)
{
    Bind(wxEVT_TIMER, &SmoothScrollFinisher::OnTimer, this, m_timer.GetId());
}

SmoothScrollFinisher::~SmoothScrollFinisher()
{
    m_timer.Stop();
}

void SmoothScrollFinisher::Start()
{
    // Cancelling first makes a second Start restart from the target's current distance. The sign
    // of that distance gives the direction and its size gives the steps.
    Cancel();
    int distance = m_target.BeginSmoothFinish();
    m_steps = SmoothFinishSteps(std::abs(distance));
    m_nNextStep = 0;
    m_nDirection = distance < 0 ? -1 : 1;
    m_bRunning = true;
    // With no steps, End still runs at once, so every BeginSmoothFinish is matched by an
    // EndSmoothFinish.
    if (m_steps.empty())
        End();
    else
        m_timer.Start(Autoscroller::kStepMs);
}

void SmoothScrollFinisher::Step()
{
    if (!m_bRunning)
        return;
    if (m_nNextStep < m_steps.size())
        m_target.ScrollByPixels(0, m_nDirection * m_steps[m_nNextStep++]);
    // The last step and End happen in the same tick.
    if (m_nNextStep >= m_steps.size())
        End();
}

void SmoothScrollFinisher::Cancel()
{
    m_timer.Stop();
    m_bRunning = false;
}

void SmoothScrollFinisher::OnTimer(wxTimerEvent&)
{
    Step();
}

void SmoothScrollFinisher::End()
{
    Cancel();
    // Unlike Cancel, End tells the target the finish is over.
    m_target.EndSmoothFinish();
}

// ---- Autoscroller ----

Autoscroller::Autoscroller(AutoScrollTarget& target)
    : m_target(target), m_timer(this), m_finisher(target)
{
    Bind(wxEVT_TIMER, &Autoscroller::OnTimer, this, m_timer.GetId());
}

Autoscroller::~Autoscroller()
{
    // No CallAfter can run after destruction, so the marker is destroyed here directly, and the
    // finisher is cancelled without calling back into the target.
    m_timer.Stop();
    m_finisher.Cancel();
    WatchCloses(false);
    ReleaseMarker();
    DestroyMarker();
}

bool Autoscroller::Start(const wxPoint& clientPoint)
{
    // A click during the smooth finish counts as active, so it neither restarts autoscroll nor
    // reports a failure.
    if (IsActive())
        return true;
    // A marker from an earlier Stop whose deferred destroy has not run yet is destroyed here.
    DestroyMarker();
    wxWindow* window = m_target.GetScrollWindow();
    m_bHorizontal = m_target.CanScrollHorizontally();
    m_bVertical = m_target.CanScrollVertically();
    if (!window || (!m_bHorizontal && !m_bVertical))
        return true;

    m_cursor = AutoScrollCursorFor(0, 0, m_bHorizontal, m_bVertical);
    auto* marker = new AutoScrollMarker(*this, m_cursor);
    if (!marker->Make(window, clientPoint - wxPoint(kMarkerHalf, kMarkerHalf))) {
        std::fprintf(stderr, "Cannot make the autoscroll origin marker.\n");
        delete marker;
        return false;
    }
    m_marker = marker;
    m_origin = clientPoint;
    // The pointer starts on the origin, so the first tick sees zero offset.
    m_pointer = window->ClientToScreen(clientPoint);
    m_hSpeed = AutoScrollSpeed();
    m_vSpeed = AutoScrollSpeed();
    m_bScrolled = false;
    m_bRunning = true;
    marker->SetCursor(GetAutoScrollCursor(m_cursor));
    marker->Show();
    marker->SetFocus();
    marker->CaptureMouse();
    // The filter is added only for the run and removed in Stop.
    WatchCloses(true);
    m_timer.Start(kStepMs);
    return true;
}

void Autoscroller::Stop()
{
    if (!m_bRunning)
        return;
    m_bRunning = false;
    m_timer.Stop();
    WatchCloses(false);
    // Ended by a click or a key, the marker hands the keyboard back to the window; a focus
    // that went elsewhere stays there.
    bool hadFocus = m_marker && m_marker->HasFocus();
    ReleaseMarker();
    if (wxWindow* window = m_target.GetScrollWindow()) {
        if (hadFocus)
            window->SetFocus();
        // The hidden marker leaves its square unpainted, so that area is repainted without
        // erasing.
        window->RefreshRect(wxRect(m_origin - wxPoint(kMarkerHalf, kMarkerHalf),
                                   wxSize(kAutoScrollMarkerSize, kAutoScrollMarkerSize)),
                            false);
    }
    // Stop may run inside one of the marker's own handlers: it goes later.
    CallAfter([this] { DestroyMarker(); });
    // Every Stop starts the finish, even when nothing scrolled.
    m_finisher.Start();
}

void Autoscroller::Step()
{
    wxWindow* window = m_target.GetScrollWindow();
    if (!m_bRunning || !window)
        return;
    // The origin is converted again on every step, so a window moved during the run keeps the
    // centre under the marker.
    wxPoint centre = window->ClientToScreen(m_origin);
    int dx = m_bHorizontal ? AutoScrollDistance(m_pointer.x - centre.x) : 0;
    int dy = m_bVertical ? AutoScrollDistance(m_pointer.y - centre.y) : 0;
    AutoScrollCursor cursor = AutoScrollCursorFor(dx, dy, m_bHorizontal, m_bVertical);
    if (cursor != m_cursor) {
        m_cursor = cursor;
        if (m_marker)
            m_marker->SetCursor(GetAutoScrollCursor(cursor));
    }
    // At zero offset nothing scrolls and m_bScrolled stays false.
    if (dx == 0 && dy == 0)
        return;
    int pixelsX = m_hSpeed.Step(dx);
    int pixelsY = m_vSpeed.Step(dy);
    // A speed may give 0 pixels on a tick, and such a tick does not count as having scrolled.
    if (pixelsX == 0 && pixelsY == 0)
        return;
    m_target.ScrollByPixels(pixelsX, pixelsY);
    m_bScrolled = true;
}

void Autoscroller::SetPointer(const wxPoint& screenPoint)
{
    m_pointer = screenPoint;
}

wxWindow* Autoscroller::GetMarker() const
{
    // After Stop this is null, although the window lives on until its deferred destroy.
    return m_bRunning ? m_marker.get() : nullptr;
}

void Autoscroller::OnTimer(wxTimerEvent&)
{
    Step();
}

int Autoscroller::FilterEvent(wxEvent& event)
{
    wxEventType type = event.GetEventType();
    if (type == wxEVT_CLOSE_WINDOW || type == wxEVT_QUERY_END_SESSION || type == wxEVT_END_SESSION)
        Stop();
    // Event_Skip lets the close go on to its usual handlers after the run has ended.
    return Event_Skip;
}

void Autoscroller::WatchCloses(bool watch)
{
    // Guarding on the current state keeps the filter from being added twice or removed when it was
    // never added.
    if (watch == m_bWatchingCloses)
        return;
    if (watch)
        wxEvtHandler::AddFilter(this);
    else
        wxEvtHandler::RemoveFilter(this);
    m_bWatchingCloses = watch;
}

void Autoscroller::ReleaseMarker()
{
    // m_marker is only ever set in Start, to an AutoScrollMarker.
    auto* marker = static_cast<AutoScrollMarker*>(m_marker.get());
    if (!marker)
        return;
    // Detaching first keeps the focus and capture events that releasing and hiding may raise from
    // calling back into Stop.
    marker->Detach();
    if (marker->HasCapture())
        marker->ReleaseMouse();
    marker->Hide();
}

void Autoscroller::DestroyMarker()
{
    // The weak reference is already null if the marker was destroyed along with its parent.
    if (wxWindow* marker = m_marker.get())
        marker->Destroy();
    m_marker = nullptr;
}
