/*
 * Measures elapsed time and paces repeated work on one replaceable monotonic clock. Each Stopwatch
 * reads that clock in nanoseconds or milliseconds according to its mode. Start records a count,
 * and Measure stores the elapsed count less a calibrated overhead in m_value. SetInterval reuses
 * m_value as the interval that IntervalElapsed compares against, so measuring and interval checks
 * on one object overwrite each other.
 */
#include "util/stopwatch.h"

#include <chrono>

namespace {

uint64_t SystemMonotonicNanoseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

MonotonicClockFn g_clock = SystemMonotonicNanoseconds;

} // namespace

MonotonicClockFn SetMonotonicClock(MonotonicClockFn clock)
{
    MonotonicClockFn previous = g_clock;
    // nullptr puts the system clock back, so g_clock is never null.
    g_clock = clock ? clock : SystemMonotonicNanoseconds;
    return previous;
}

uint64_t MonotonicNanoseconds()
{
    return g_clock();
}

uint64_t MonotonicTickCount()
{
    return g_clock() / 1000000;
}

Stopwatch::Stopwatch(int mode, bool calibrate)
{
    Init(mode, calibrate);
}

bool Stopwatch::Init(int mode, bool calibrate)
{
    m_value = m_frequency = m_startCount = m_accumulated = 0;
    m_overhead = 0;
    m_mode = mode;
    m_calibrated = false;
    if (mode == HighResolution)
        m_frequency = 1000000000;
    else if (mode == Ticks)
        m_frequency = 1000;
    else
        return false;
    // Calibration times an empty Start-Measure pair and keeps it as the overhead that Measure
    // takes off later.
    if (calibrate) {
        Start();
        Measure();
        m_overhead = uint32_t(m_value);
        m_calibrated = true;
    }
    Start();
    return true;
}

uint64_t Stopwatch::GetCount() const
{
    switch (m_mode) {
    case HighResolution:
        return MonotonicNanoseconds();
    case Ticks:
        return MonotonicTickCount();
    default:
        return 0;
    }
}

void Stopwatch::Start()
{
    m_startCount = GetCount();
    m_accumulated = 0;
}

void Stopwatch::Measure()
{
    uint64_t elapsed = GetCount() - m_startCount + m_accumulated;
    // A run shorter than the calibrated overhead measures 0, not a wrapped-around huge time.
    m_value = elapsed > m_overhead ? elapsed - m_overhead : 0;
}

double Stopwatch::GetSeconds() const
{
    return m_frequency ? double(m_value) / double(m_frequency) : 0.0;
}

double Stopwatch::StopSeconds()
{
    Measure();
    return GetSeconds();
}

void Stopwatch::SetInterval(uint64_t microseconds, bool restart)
{
    // Whole seconds and the rest apart, so that long intervals cannot overflow.
    m_value = microseconds / 1000000 * m_frequency + microseconds % 1000000 * m_frequency / 1000000;
    if (restart)
        Start();
}

bool Stopwatch::IntervalElapsed() const
{
    // The raw elapsed count, without the overhead taken off, is compared.
    return GetCount() - m_startCount >= m_value;
}
