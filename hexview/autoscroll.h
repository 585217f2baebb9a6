// Middle-button autoscroll and the smooth finish of a pixel scroll. Both are driven by a
// 10 ms timer while the rest of the program keeps running in the normal event loop, so a
// close or quit during autoscroll takes its usual path.
#pragma once

#include <vector>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "util/scrollmath.h"

// What a scrolling window offers to autoscroll and to the smooth finish.
class AutoScrollTarget {
public:
    virtual ~AutoScrollTarget() = default;
    // The window scrolled; the marker is made its child.
    virtual wxWindow* GetScrollWindow() = 0;
    // Whether the window shows a horizontal and a vertical scroll bar.
    virtual bool CanScrollHorizontally() = 0;
    virtual bool CanScrollVertically() = 0;
    // Moves the contents by pixels (negative up or left), sub-line offset and all.
    virtual void ScrollByPixels(int dx, int dy) = 0;
    // Starts bringing a smooth scroll to rest (hover off, caret hidden); the signed pixels
    // left to the next line boundary, 0 when it is at rest already.
    virtual int BeginSmoothFinish() = 0;
    // The smooth scroll is at rest: hover and caret come back.
    virtual void EndSmoothFinish() = 0;
};

// Covers the rest of a smooth scroll in decaying steps, one per timer tick.
class SmoothScrollFinisher : public wxEvtHandler {
public:
    explicit SmoothScrollFinisher(AutoScrollTarget& target);
    ~SmoothScrollFinisher() override;

    void Start();
    bool IsRunning() const { return m_bRunning; }
    // One step (the timer's); the last one ends the finish.
    void Step();
    // Ends at once where it stands, without telling the target.
    void Cancel();

private:
    void OnTimer(wxTimerEvent& event);
    void End();

    AutoScrollTarget& m_target;
    wxTimer m_timer;
    std::vector<int> m_steps;
    size_t m_nNextStep = 0;
    int m_nDirection = 0;
    bool m_bRunning = false;
};

class Autoscroller : public wxEvtHandler, private wxEventFilter {
public:
    static constexpr int kStepMs = 10;

    explicit Autoscroller(AutoScrollTarget& target);
    // Ends quietly: the target may be going away.
    ~Autoscroller() override;

    // Runs autoscroll from a middle click at a client point of the target's window. True
    // when it runs or there is nothing to scroll, false when the marker cannot be made.
    bool Start(const wxPoint& clientPoint);
    // From the start until the smooth finish is done.
    bool IsActive() const { return m_bRunning || m_finisher.IsRunning(); }
    // Marker shown and mouse captured.
    bool IsRunning() const { return m_bRunning; }
    // Ends autoscroll and starts the smooth finish.
    void Stop();

    // One step (the timer's): scrolls by the pointer's distance from the origin.
    void Step();
    // The pointer in screen coordinates, as the marker's motion events report it.
    void SetPointer(const wxPoint& screenPoint);
    bool HasScrolled() const { return m_bScrolled; }
    ScrollMath::AutoScrollCursor GetCursorShape() const { return m_cursor; }
    // The marker window while running (tests drive its events).
    wxWindow* GetMarker() const;
    SmoothScrollFinisher& GetFinisher() { return m_finisher; }

private:
    void OnTimer(wxTimerEvent& event);
    // Any window's close ends autoscroll first and then goes on as usual.
    int FilterEvent(wxEvent& event) override;
    void WatchCloses(bool watch);
    void ReleaseMarker();
    void DestroyMarker();

    AutoScrollTarget& m_target;
    wxTimer m_timer;
    SmoothScrollFinisher m_finisher;
    wxWeakRef<wxWindow> m_marker;
    bool m_bWatchingCloses = false;
    wxPoint m_origin;  // the click, in the target window's client coordinates
    wxPoint m_pointer; // screen coordinates
    bool m_bHorizontal = false;
    bool m_bVertical = false;
    bool m_bRunning = false;
    bool m_bScrolled = false;
    ScrollMath::AutoScrollSpeed m_hSpeed;
    ScrollMath::AutoScrollSpeed m_vSpeed;
    ScrollMath::AutoScrollCursor m_cursor = ScrollMath::kCursorBoth;
};
