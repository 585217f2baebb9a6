// Measures operations and throttles progress text, on the monotonic clock.
#pragma once

#include <cstdint>

// The clock behind every Stopwatch and MonotonicTickCount: nanoseconds of a monotonic
// clock. Tests replace it to step time by hand.
using MonotonicClockFn = uint64_t (*)();
// Installs `clock` (nullptr restores the system's monotonic clock) and returns the previous.
MonotonicClockFn SetMonotonicClock(MonotonicClockFn clock);
uint64_t MonotonicNanoseconds();
// Milliseconds of the same clock; it does not wrap.
uint64_t MonotonicTickCount();

class Stopwatch {
public:
    enum Mode {
        HighResolution = 0, // nanoseconds
        Ticks = 1           // milliseconds
    };

    explicit Stopwatch(int mode = HighResolution, bool calibrate = false);

    // Clears the state, takes the mode's frequency, measures the overhead of one Start and
    // Measure when asked to, then starts. False for an unknown mode: then it measures nothing.
    bool Init(int mode, bool calibrate);

    uint64_t GetCount() const;
    void Start();
    void Measure();
    double GetSeconds() const;
    double StopSeconds();

    void SetInterval(uint64_t microseconds, bool restart);
    void SetValue(uint64_t value) { m_value = value; }
    uint64_t GetValue() const { return m_value; }
    uint64_t GetFrequency() const { return m_frequency; }
    bool IntervalElapsed() const;

private:
    uint64_t m_value = 0;
    uint64_t m_frequency = 0;
    uint64_t m_startCount = 0;
    uint64_t m_accumulated = 0;
    int m_mode = HighResolution;
    bool m_calibrated = false;
    uint32_t m_overhead = 0;
};
