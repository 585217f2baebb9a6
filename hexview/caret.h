// The hex view's caret: where it stands, why it is hidden and its blink phase. The view draws
// it itself while painting (a toolkit caret would draw over the back buffer); the caret part
// places it on the cursor and toggles the blink phase from a timer.
#pragma once

#include <cstdint>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

class HexWnd;
class ViewState;
struct ViewGeometry;

class CaretState {
public:
    enum HideReason {
        NoFocus = 1,
        SmoothScroll = 2,
        OutOfView = 4,
        Dragging = 8,
    };

    // Sets a reason bit; true when the caret was shown and is now hidden.
    bool Hide(int reason);
    // Clears a reason bit; true when no reason is left and the caret shows again.
    bool Show(int reason);
    int GetHiddenReasons() const { return m_nHidden; }
    // Clears every reason and forgets the placement.
    void Reset();

    // Places the caret and starts a blink phase with the caret on.
    void Place(const wxRect& rect);
    bool IsPlaced() const { return m_bPlaced; }
    const wxRect& GetRect() const { return m_rect; }
    // Placed and no reason to hide it.
    bool IsShown() const { return m_bPlaced && m_nHidden == 0; }
    // Shown and in the on phase of its blinking: painting draws it.
    bool IsDrawn() const { return IsShown() && m_bBlinkOn; }
    // The next blink phase; true when that changes what is drawn.
    bool Blink();

private:
    wxRect m_rect;
    int m_nHidden = 0;
    bool m_bPlaced = false;
    bool m_bBlinkOn = true;
};

// Where the caret stands for the cursor's byte in the active pane: one character wide on the
// cursor's digit (2 pixels wide on digit 0 in insert mode), kept right of the sticky address
// strip. False when that byte is out of view or under the strip.
bool PlaceCaret(const ViewGeometry& geometry, uint64_t cursor, int digit, bool insertMode,
                wxRect& caret);

// The view's caret: follows the cursor, hides and shows for its reasons and blinks. It reads
// the cursor from the view's state and redraws the caret's rectangle through the view.
class ViewCaret : public wxEvtHandler {
public:
    explicit ViewCaret(HexWnd& view);

    // Places the caret on the cursor's digit, or hides it while the cursor is out of view.
    void Update();
    void Hide(int reason);
    void Show(int reason);
    const CaretState& GetState() const { return m_caret; }
    // Clears every reason and forgets the placement.
    void Reset() { m_caret.Reset(); }

private:
    void Refresh();
    void OnTimer(wxTimerEvent& event);

    HexWnd& m_view;
    const ViewState& m_state;
    CaretState m_caret;
    wxTimer m_timer;
};
