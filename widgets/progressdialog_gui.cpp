#include "widgets/progressdialog_gui.h"

#include <chrono>
#include <cinttypes>
#include <thread>

#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

const int kGaugeSteps = 1000;
// How long a new window may take to be drawn before the operation goes on without it: only a
// display that never shows it (or a badly loaded one) waits this long.
const std::chrono::milliseconds kFirstPaintLimit(2000);

const char kUnknownTime[] = "unknown";

// "H:MM:SS" of whole seconds.
wxString TimeText(uint64_t milliseconds)
{
    const uint64_t seconds = milliseconds / 1000;
    return wxString::Format("%" PRIu64 ":%02u:%02u", seconds / 3600, unsigned(seconds / 60 % 60),
                            unsigned(seconds % 60));
}

void SetIfChanged(wxStaticText* label, const wxString& text)
{
    if (label->GetLabel() != text)
        label->SetLabel(text);
}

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
    // The toolkit's own times count whole seconds of the wall clock, stand still while the
    // gauge is at 0 (as it stays for an operation of unknown length) and take a window opened
    // part way through for one that saw the whole operation: the dialog keeps its own.
    : wxProgressDialog(title, message + "\n ", kGaugeSteps, parent,
                       wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_SMOOTH),
      m_maximum(maximum),
      m_textThrottle(Stopwatch::Ticks, true),
      m_message(message)
{
    m_createdTick = m_previousTick = m_lastTick = MonotonicTickCount();
    SetUpdateInterval(updateIntervalMs);
    AddTimeRows();
    // The toolkit marks its progress window as one that may vanish at any time and so refuses
    // it as the parent of a box; the boxes of the run would go over the main frame, which this
    // window disables, and could hide behind it. It outlives the boxes its run asks.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_TRANSIENT);
    Bind(wxEVT_PAINT, &oxProgressDialog::OnPaint, this);
    WaitUntilPainted();
}

void oxProgressDialog::AddTimeRows()
{
    wxSizer* top = GetSizer();
    if (!top)
        return;
    auto* rows = new wxFlexGridSizer(2);
    const auto addRow = [this, rows](const wxString& caption, const wxString& time) {
        rows->Add(new wxStaticText(this, wxID_ANY, caption), 1, wxALIGN_RIGHT | wxTOP | wxRIGHT, 5);
        auto* value = new wxStaticText(this, wxID_ANY, time);
        rows->Add(value, 1, wxALIGN_LEFT | wxTOP, 5);
        return value;
    };
    m_pElapsed = addRow("Elapsed time:", TimeText(0));
    m_pEstimated = addRow("Estimated time:", kUnknownTime);
    m_pRemaining = addRow("Remaining time:", kUnknownTime);
    // Below the gauge, above the buttons.
    size_t at = 0;
    for (wxSizerItem* item : top->GetChildren()) {
        ++at;
        if (wxDynamicCast(item->GetWindow(), wxGauge))
            break;
    }
    top->Insert(at, rows, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 5);
    top->SetSizeHints(this);
    Layout();
    Centre(wxCENTER_FRAME | wxBOTH);
}

void oxProgressDialog::ShowTimes(uint64_t position, uint64_t now)
{
    if (!m_pElapsed)
        return;
    const uint64_t elapsed = now - m_createdTick;
    SetIfChanged(m_pElapsed, TimeText(elapsed));
    if (m_maximum == 0 || position <= m_firstPosition || now <= m_firstTick)
        return;
    const double msPerUnit = double(now - m_firstTick) / double(position - m_firstPosition);
    const uint64_t remaining =
        position >= m_maximum ? 0 : uint64_t(double(m_maximum - position) * msPerUnit);
    SetIfChanged(m_pEstimated, TimeText(elapsed + remaining));
    SetIfChanged(m_pRemaining, TimeText(remaining));
}

void oxProgressDialog::OnPaint(wxPaintEvent& event)
{
    m_painted = true;
    event.Skip();
}

void oxProgressDialog::WaitUntilPainted()
{
    // GTK draws a window only once the X server (and the window manager, if any) has mapped
    // it; until then the toolkit's update draws nothing. The operation that follows keeps the
    // program busy, so the window is drawn here, before the first block.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || !IsShown())
        return;
    const auto limit = std::chrono::steady_clock::now() + kFirstPaintLimit;
    while (!m_painted && std::chrono::steady_clock::now() < limit) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (m_painted)
            break;
        // Draws it as soon as it is mapped, not at the next tick of GTK's frame clock; the
        // round trip to the server brings the map in.
        wxDialog::Update();
        if (!m_painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The window it goes over (a dialog just shown, a frame that disabling changed) is drawn
    // now too rather than at the first redraw; and the drawing goes to the X server now.
    if (wxWindow* parent = GetParent())
        wxGetTopLevelParent(parent)->Update();
    wxDialog::Update();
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
    const uint64_t now = MonotonicTickCount();
    wxString text;
    if (m_textThrottle.IntervalElapsed()) {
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
    // The toolkit's update moves the gauge, sets the text and the times, handles the pending
    // events and draws: the costly part, done once per redraw interval (and for a new text,
    // which the update interval limits), not once per block.
    if (!m_redrawn || !text.empty() || now - m_redrawTick >= kRedrawIntervalMs) {
        if (!m_redrawn) {
            m_firstPosition = position;
            m_firstTick = now;
        }
        m_redrawn = true;
        m_redrawTick = now;
        ShowTimes(position, now);
        Update(GaugeStep(position), text);
    }
    // Only the handling of events in a redraw (or in a box asked meanwhile) can press Cancel.
    m_stopped = WasCancelled();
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
