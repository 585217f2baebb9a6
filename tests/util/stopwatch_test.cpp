/*
 * Tests Stopwatch against a fake monotonic clock, so time moves only when a test adds nanoseconds
 * to g_fakeNow and no test has to wait. The fixture installs FakeClock in SetUp and puts the
 * previous clock back in TearDown, so other tests keep the real clock.
 */
#include <gtest/gtest.h>

#include "util/stopwatch.h"

namespace {

uint64_t g_fakeNow = 0;
uint64_t FakeClock()
{
    return g_fakeNow;
}

class StopwatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In Ticks mode, at 1000 counts a second, this reads back as a count of 5000.
        g_fakeNow = 5000000000; // 5 s
        m_previous = SetMonotonicClock(FakeClock);
    }
    void TearDown() override { SetMonotonicClock(m_previous); }

private:
    MonotonicClockFn m_previous = nullptr;
};

} // namespace

TEST_F(StopwatchTest, ModesGiveTheirFrequencyAndAnUnknownModeFails)
{
    Stopwatch watch;
    EXPECT_TRUE(watch.Init(Stopwatch::HighResolution, false));
    EXPECT_EQ(watch.GetFrequency(), 1000000000u);
    EXPECT_TRUE(watch.Init(Stopwatch::Ticks, false));
    EXPECT_EQ(watch.GetFrequency(), 1000u);
    EXPECT_EQ(watch.GetCount(), 5000u);
    // Mode 2 is neither known mode, so Init fails and the count reads 0.
    EXPECT_FALSE(watch.Init(2, false));
    EXPECT_EQ(watch.GetCount(), 0u);
}

TEST_F(StopwatchTest, MeasuresElapsedTimeInCounterUnits)
{
    Stopwatch watch(Stopwatch::Ticks, true);
    // 1.5 s pass, which is 1500 counts in Ticks mode.
    g_fakeNow += 1500000000;
    EXPECT_DOUBLE_EQ(watch.StopSeconds(), 1.5);
    EXPECT_EQ(watch.GetValue(), 1500u);
}

TEST_F(StopwatchTest, IntervalElapsesAfterItsLengthAndRestarts)
{
    Stopwatch watch(Stopwatch::Ticks, false);
    // An interval of 1000000 reads back as 1000 ticks, which is one second, so the interval is
    // given in microseconds.
    watch.SetInterval(1000000, true);
    EXPECT_EQ(watch.GetValue(), 1000u);
    g_fakeNow += 999000000;
    EXPECT_FALSE(watch.IntervalElapsed());
    g_fakeNow += 1000000;
    EXPECT_TRUE(watch.IntervalElapsed());
    // Setting the interval again restarts it from the current time.
    watch.SetInterval(1000000, true);
    EXPECT_FALSE(watch.IntervalElapsed());
}

TEST_F(StopwatchTest, LongIntervalDoesNotOverflowInNanoseconds)
{
    Stopwatch watch(Stopwatch::HighResolution, false);
    // A day in microseconds; in nanoseconds it is 8.64e13, far inside uint64_t.
    const uint64_t day = 86400ull * 1000000;
    watch.SetInterval(day, false);
    EXPECT_EQ(watch.GetValue(), day * 1000);
}
