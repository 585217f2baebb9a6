#include "widgets/progressdialog_gui.h"

#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

const int kGaugeSteps = 1000;

// Bytes per second over `ticks` milliseconds; no time passed gives no rate rather than a
// division by zero.
uint64_t BytesPerSecond(uint64_t bytes, uint64_t ticks)
{
    if (ticks == 0)
        return 0;
    return uint64_t(double(bytes) * 1000.0 / double(ticks));
}

} // namespace

oxProgressDialog::oxProgressDialog(uint64_t maximum, wxWindow* parent, const wxString& message,
                                   const wxString& title, unsigned updateIntervalMs)
    : wxProgressDialog(title, message + "\n ", kGaugeSteps, parent,
                       wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_ELAPSED_TIME |
                           wxPD_ESTIMATED_TIME | wxPD_SMOOTH | wxPD_REMAINING_TIME),
      m_maximum(maximum),
      m_textThrottle(Stopwatch::Ticks, true),
      m_message(message)
{
    m_createdTick = m_previousTick = m_lastTick = MonotonicTickCount();
    SetUpdateInterval(updateIntervalMs);
    // The toolkit marks its progress window as one that may vanish at any time and so refuses
    // it as the parent of a box; the boxes of the run would go over the main frame, which this
    // window disables, and could hide behind it. It outlives the boxes its run asks.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_TRANSIENT);
}

void oxProgressDialog::SetUpdateInterval(unsigned milliseconds)
{
    m_updateIntervalMs = milliseconds;
    m_textThrottle.SetInterval(uint64_t(milliseconds) * 1000, true);
}

int oxProgressDialog::GaugeStep(uint64_t position) const
{
    // The toolkit's dialog stops and waits for the user once its gauge reaches the last
    // step, so while work remains the gauge stays below it.
    if (m_maximum == 0)
        return 0;
    double step = double(position) * kGaugeSteps / double(m_maximum);
    return step >= kGaugeSteps - 1 ? kGaugeSteps - 1 : int(step);
}

wxString oxProgressDialog::RateLine(uint64_t position, uint64_t now) const
{
    uint64_t recentBytes = position > m_previousPosition ? position - m_previousPosition : 0;
    return FormatByteSize(BytesPerSecond(recentBytes, now - m_previousTick)) + "/s, avg. " +
           FormatByteSize(BytesPerSecond(position, now - m_createdTick)) + "/s";
}

bool oxProgressDialog::UpdateProgress(uint64_t position, bool withRate, const wxString& extra)
{
    if (m_stopped) {
        Resume();
        m_stopped = false;
    }
    wxString text;
    if (m_textThrottle.IntervalElapsed()) {
        uint64_t now = MonotonicTickCount();
        text = m_message;
        if (withRate || !extra.empty())
            text += "\n";
        if (withRate)
            text += RateLine(position, now);
        text += extra;
        m_previousPosition = m_lastPosition;
        m_previousTick = m_lastTick;
        m_lastPosition = position;
        m_lastTick = now;
        m_textThrottle.Start();
    }
    m_stopped = !Update(GaugeStep(position), text);
    return !m_stopped;
}

bool oxProgressDialog::AskAbort()
{
    if (::AskAbort())
        return true;
    Resume();
    m_stopped = false;
    return false;
}
