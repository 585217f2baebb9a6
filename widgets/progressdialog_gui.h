// The progress dialog of long operations: a 64-bit range shown as 1000 gauge steps, a text
// that changes at most once per update interval, and an optional transfer-rate line.
#pragma once

#include <cstdint>

#include <wx/progdlg.h>

#include "util/stopwatch.h"
#include "widgets/focusreturn_gui.h"

// Modal while it is up, though it runs no modal loop: it disables the other windows.
class oxProgressDialog : private ModalWindowMark, public wxProgressDialog {
public:
    oxProgressDialog(uint64_t maximum, wxWindow* parent, const wxString& message,
                     const wxString& title, unsigned updateIntervalMs);

    // Moves the gauge to `position` and, once the update interval has passed, shows the
    // message with the rate line (`withRate`) and `extra`. False when the user asked to stop.
    // Calling it again after a stop means the operation goes on: the dialog resumes.
    bool UpdateProgress(uint64_t position, bool withRate = false,
                        const wxString& extra = wxString());
    void SetUpdateInterval(unsigned milliseconds);

    // After a stop: asks whether to abort. True to abort; on No the dialog resumes.
    bool AskAbort();

private:
    int GaugeStep(uint64_t position) const;
    wxString RateLine(uint64_t position, uint64_t now) const;

    uint64_t m_maximum;
    uint64_t m_previousPosition = 0;
    uint64_t m_lastPosition = 0;
    uint64_t m_createdTick;
    uint64_t m_previousTick;
    uint64_t m_lastTick;
    unsigned m_updateIntervalMs = 0;
    Stopwatch m_textThrottle;
    wxString m_message;
    bool m_stopped = false;
};
