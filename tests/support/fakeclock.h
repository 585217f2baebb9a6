// A monotonic clock that a test moves by hand: while one lives, each reading gives `now` and
// then moves it on by `step`.
#pragma once

#include <cstdint>

#include "util/stopwatch.h"

class FakeClock {
public:
    explicit FakeClock(uint64_t stepNanoseconds = 0) : m_previous(SetMonotonicClock(Read))
    {
        now = 1000000000;
        step = stepNanoseconds;
    }
    ~FakeClock() { SetMonotonicClock(m_previous); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    static inline uint64_t now = 0;
    static inline uint64_t step = 0;

private:
    static uint64_t Read()
    {
        const uint64_t reading = now;
        now += step;
        return reading;
    }

    MonotonicClockFn m_previous;
};
