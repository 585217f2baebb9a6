// The progress dialog of long operations: a 64-bit range shown as 1000 gauge steps, a text
// that changes at most once per update interval, an optional transfer-rate line, and the
// elapsed, estimated and remaining times.
#pragma once

#include <cstdint>

#include <wx/progdlg.h>

#include "util/stopwatch.h"
#include "widgets/focusreturn_gui.h"

class wxPaintEvent;
class wxStaticText;

// Modal while it is up, though it runs no modal loop: it disables the other windows.
// Its cost does not depend on how often it is told the position: the window redraws and
// handles its events (Cancel, repaints, the window manager) at most once per redraw interval
// of elapsed time, and the updates in between only record where the operation is.
class oxProgressDialog : private ModalWindowMark, public wxProgressDialog {
public:
    // The least time between two redraws; a new text is drawn at once.
    static constexpr unsigned kRedrawIntervalMs = 50;

    // Shows the window and waits until it has been drawn, so that it is never left blank
    // while the operation keeps the program busy.
    oxProgressDialog(uint64_t maximum, wxWindow* parent, const wxString& message,
                     const wxString& title, unsigned updateIntervalMs);

    // Records `position` and, once the update interval has passed, makes the message with the
    // rate line (`withRate`) and `extra`; redraws the window when either is due. False when
    // the user asked to stop. Calling it again after a stop means the operation goes on: the
    // dialog resumes.
    bool UpdateProgress(uint64_t position, bool withRate = false,
                        const wxString& extra = wxString());
    void SetUpdateInterval(unsigned milliseconds);

    // After a stop: asks whether to abort. True to abort; on No the dialog resumes.
    bool AskAbort();

private:
    int GaugeStep(uint64_t position) const;
    wxString RateLine(uint64_t position, uint64_t now) const;
    // The rows of the three times below the gauge.
    void AddTimeRows();
    // Elapsed time since the window opened; with a maximum, the estimated and remaining times
    // from the rate since the first update (unknown until the position has moved).
    void ShowTimes(uint64_t position, uint64_t now);
    void WaitUntilPainted();
    void OnPaint(wxPaintEvent& event);

    uint64_t m_maximum;
    uint64_t m_previousPosition = 0;
    uint64_t m_lastPosition = 0;
    uint64_t m_createdTick;
    uint64_t m_previousTick;
    uint64_t m_lastTick;
    unsigned m_updateIntervalMs = 0;
    Stopwatch m_textThrottle;
    wxString m_message;
    wxStaticText* m_pElapsed = nullptr;
    wxStaticText* m_pEstimated = nullptr;
    wxStaticText* m_pRemaining = nullptr;
    // The first update's position and tick count, from which the rate is measured: a window
    // opened part way through an operation estimates from what it has seen.
    uint64_t m_firstPosition = 0;
    uint64_t m_firstTick = 0;
    // The tick count of the last redraw; none before the first update.
    uint64_t m_redrawTick = 0;
    bool m_redrawn = false;
    bool m_painted = false;
    bool m_stopped = false;
};
