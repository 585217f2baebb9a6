#include <cstdint>
#include <numeric>

#include <gtest/gtest.h>

#include "util/scrollmath.h"

using namespace ScrollMath;

namespace {

constexpr uint64_t k2p31 = uint64_t(1) << 31;

TEST(ScrollMath, LineToBarTable)
{
    struct Case {
        uint64_t range;
        uint64_t line;
        int visible;
        BarSetting bar;
    };
    const Case cases[] = {
        {1000, 0, 40, {0, 40, 1000}},
        {1000, 960, 40, {960, 40, 1000}},
        {1000, 480, 40, {480, 40, 1000}},
        {10, 0, 40, {0, 40, 10}},                       // smaller than a page
        {k2p31 - 1, k2p31 - 41, 40, {int(k2p31 - 41), 40, int(k2p31 - 1)}},
        {k2p31, 0, 40, {0, 40, 0x8000}},
        {k2p31, k2p31 / 2, 40, {0x4000, 40, 0x8000}},
        {k2p31, k2p31 - 40, 40, {0x8000 - 40, 40, 0x8000}},
        {k2p31 + 65535, k2p31 + 65495, 40, {0x8000 - 40, 40, 0x8000}}, // never past the end
        {uint64_t(1) << 40, 0, 40, {0, 40, 0x8000}},
        {uint64_t(1) << 40, (uint64_t(1) << 39), 40, {0x4000, 40, 0x8000}},
        {uint64_t(1) << 40, (uint64_t(1) << 40) - 40, 40, {0x8000 - 40, 40, 0x8000}},
    };
    for (const Case& c : cases) {
        BarSetting bar = LineToBar(c.line, c.visible, c.range);
        EXPECT_EQ(bar.position, c.bar.position) << c.range << " " << c.line;
        EXPECT_EQ(bar.thumb, c.bar.thumb) << c.range;
        EXPECT_EQ(bar.range, c.bar.range) << c.range;
    }
}

TEST(ScrollMath, BarToLineTable)
{
    struct Case {
        uint64_t range;
        int bar;
        int visible;
        uint64_t line;
    };
    const uint64_t big = 3000000000ull;
    const Case cases[] = {
        {1000, 0, 40, 0},
        {1000, 960, 40, 960},
        {1000, 2000, 40, 960},          // never past the last page
        {10, 5, 40, 0},                 // smaller than a page
        {k2p31 - 1, 12345, 40, 12345},
        {k2p31, 0, 40, 0},
        {k2p31, 0x4000, 40, k2p31 / 2},
        {k2p31, 0x8000 - 40, 40, k2p31 - 40},
        {big, 0x8000 - 40, 40, big - 40}, // the thumb at its end shows the last page exactly
        {big, 0x8000, 40, big - 40},
        {big, 100, 40, 100 * (big / 0x8000)},
        {uint64_t(1) << 40, 0x4000, 40, uint64_t(1) << 39},
        {uint64_t(1) << 40, 0x8000 - 40, 40, (uint64_t(1) << 40) - 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarToLine(c.bar, c.range, c.visible), c.line) << c.range << " " << c.bar;
}

TEST(ScrollMath, BarRoundTripStaysWithinOneStep)
{
    for (uint64_t range : {k2p31, uint64_t(3000000000), uint64_t(1) << 40}) {
        uint64_t step = range / 0x8000;
        // The bar's last position stands for the last page.
        EXPECT_EQ(BarToLine(LineToBar(range - 41, 40, range).position, range, 40), range - 40);
        for (uint64_t line : {uint64_t(0), range / 3, range / 2, range - range / 16}) {
            uint64_t back = BarToLine(LineToBar(line, 40, range).position, range, 40);
            EXPECT_LE(back, line) << range;
            EXPECT_LT(line - back, step) << range;
        }
    }
}

TEST(ScrollMath, ClampTable)
{
    EXPECT_EQ(ClampTopLine(500, 1000, 40), 500u);
    EXPECT_EQ(ClampTopLine(990, 1000, 40), 960u);
    EXPECT_EQ(ClampTopLine(5, 30, 40), 0u); // smaller than a page
    // Lines 2000 wide in a 500 wide window.
    EXPECT_EQ(ClampHorizontalPosition(-1, 300, 2000, 500, 0), 300);
    EXPECT_EQ(ClampHorizontalPosition(-7, 300, 2000, 500, 0), 0);
    EXPECT_EQ(ClampHorizontalPosition(1800, 0, 2000, 500, 0), 1500);
    EXPECT_EQ(ClampHorizontalPosition(1800, 0, 2000, 500, 80), 1580);
    EXPECT_EQ(ClampHorizontalPosition(100, 0, 400, 500, 0), 0); // the line fits
    EXPECT_EQ(KeepLineInView(10, 40, 20), 40u);
    EXPECT_EQ(KeepLineInView(45, 40, 20), 45u);
    EXPECT_EQ(KeepLineInView(60, 40, 20), 59u);
}

TEST(ScrollMath, ScrollActionTable)
{
    // 1000 lines, 40 visible.
    struct VCase {
        ScrollAction action;
        uint64_t top;
        uint64_t expected;
    };
    const VCase vertical[] = {
        {kScrollToStart, 500, 0},     {kScrollToEnd, 5, 960},
        {kScrollLineUp, 0, 0},        {kScrollLineUp, 5, 4},
        {kScrollLineDown, 959, 960},  {kScrollLineDown, 960, 960},
        {kScrollPageUp, 30, 0},       {kScrollPageUp, 100, 60},
        {kScrollPageDown, 100, 140},  {kScrollPageDown, 950, 960},
        {kScrollThumbTrack, 5, 321},  {kScrollThumbRelease, 77, 77},
    };
    for (const VCase& c : vertical)
        EXPECT_EQ(VerticalScrollLine(c.action, c.top, 1000, 40, 321), c.expected)
            << int(c.action) << " from " << c.top;
    EXPECT_EQ(VerticalScrollLine(kScrollToEnd, 0, 10, 40, 0), 0u);

    // A bar of 2000 pixels with 500 a page.
    struct HCase {
        ScrollAction action;
        int position;
        int expected;
    };
    const HCase horizontal[] = {
        {kScrollToStart, 300, 0},     {kScrollToEnd, 0, 1500},
        {kScrollLineUp, 0, 0},        {kScrollLineUp, 10, 9},
        {kScrollLineDown, 1500, 1500}, {kScrollLineDown, 10, 11},
        {kScrollPageUp, 300, 0},      {kScrollPageUp, 800, 300},
        {kScrollPageDown, 200, 700},  {kScrollPageDown, 1200, 1500}, // near the end: the end
        {kScrollThumbTrack, 0, 640},  {kScrollThumbRelease, 42, 42},
    };
    for (const HCase& c : horizontal)
        EXPECT_EQ(HorizontalScrollPosition(c.action, c.position, 2000, 500, 640), c.expected)
            << int(c.action) << " from " << c.position;
    EXPECT_EQ(HorizontalScrollPosition(kScrollPageDown, 0, 700, 500, 0), 200); // under 2 pages
}

TEST(ScrollMath, RangeTopLineTable)
{
    struct Case {
        uint64_t start, end;
        int mode;
        uint64_t top, visible;
        uint64_t expected;
    };
    const Case cases[] = {
        // Least scrolling.
        {50, 55, 0, 40, 20, 40},       // in view: stays
        {10, 12, 0, 40, 20, 10},       // above: start to the top
        {70, 72, 0, 40, 20, 53},       // below: end to the bottom
        {100, 200, 0, 40, 20, 181},    // longer than the view: the end shows
        {40, 59, 0, 40, 20, 40},       // exactly a page, in view
        {30, 50, 0, 40, 20, 31},       // one more than a page: the end shows
        {70, 72, 0, 40, 1, 72},        // one visible line: the end on top
        {10, 12, 0, 40, 1, 12},
        // Selected backwards (end before start).
        {55, 50, 0, 40, 20, 40},       // in view: stays
        {45, 30, 0, 40, 20, 30},       // end above the view: to the top
        {65, 50, 0, 40, 20, 46},       // start below the view: to the bottom
        {90, 50, 0, 40, 20, 50},       // a page or more apart: the end to the top
        // Centre when out of view.
        {50, 52, 1, 40, 20, 40},       // middle in view: as least scrolling
        {100, 102, 1, 40, 20, 91},
        {4, 6, 1, 40, 20, 0},          // not above the document's start
        {100, 200, 1, 40, 20, 181},    // does not fit: as least scrolling
        {58, 60, 1, 40, 20, 41},       // middle on the last shown line: as least scrolling
        {59, 61, 1, 40, 20, 50},       // middle just below the view: centred
        // Centre always.
        {50, 52, 2, 40, 20, 41},
        {100, 119, 2, 40, 20, 99},
        {100, 120, 2, 40, 20, 101},    // 21 lines do not fit
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeTopLine(c.start, c.end, c.mode, c.top, c.visible), c.expected)
            << c.start << ".." << c.end << " mode " << c.mode;
}

TEST(ScrollMath, RangeHorizontalPositionTable)
{
    // Lines 2000 wide in a 500 wide window, cells 10 wide (margin 20).
    auto make = [](int left, int right, int endLeft, int current, int mode, int sticky) {
        return HorizontalRange{left, right, endLeft, endLeft + 10, 2000, 500, sticky, 10,
                               current, mode};
    };
    struct Case {
        HorizontalRange range;
        int expected;
    };
    const Case cases[] = {
        {make(100, 110, 100, 300, 0, 0), 0},       // near the left edge: to 0
        {make(800, 810, 800, 600, 0, 0), 600},     // visible: stays
        {make(1200, 1210, 1200, 600, 0, 0), 730},  // right of view: least move
        {make(700, 710, 700, 900, 0, 0), 680},     // left of view
        {make(1200, 1210, 1200, 0, 1, 0), 955},    // centred
        {make(1200, 1210, 1200, 600, 2, 0), 955},  // mode 2 centres as 1 does
        {make(100, 1900, 1890, 0, 0, 0), 1400},    // wider than the window: the end shows
        {make(100, 1900, 100, 1000, 1, 0), 80},    // backwards: the end (left) shows
        {make(1200, 1210, 1200, 600, 0, 100), 730}, // sticky strip narrows the window
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeHorizontalPosition(c.range), c.expected)
            << c.range.spanLeft << " mode " << c.range.mode;
}

TEST(ScrollMath, WheelTable)
{
    struct Case {
        int rotation;
        int systemLines;
        bool page;
        int events;
        int linesPerEvent; // notches of the last event
        int total;
    };
    const Case cases[] = {
        {-120, 3, false, 1, 3, 3},
        {120, 3, false, 1, -3, -3},
        {-40, 3, false, 5, 1, 5},   // 40 units x 3 lines: one line per event
        {-30, 1, false, 4, 1, 1},   // a quarter notch at a time
        {-120, 0, false, 1, 1, 1},  // unknown setting: one line
        {-120, 3, true, 1, 19, 19}, // a page of 20 visible lines
    };
    for (const Case& c : cases) {
        WheelAccumulator wheel;
        int lines = WheelLinesPerAction(c.systemLines, c.page, 20);
        int total = 0, last = 0;
        for (int i = 0; i < c.events; ++i) {
            last = -wheel.Add(c.rotation * lines);
            total += last;
        }
        EXPECT_EQ(last, c.linesPerEvent) << c.rotation << " x" << c.events;
        EXPECT_EQ(total, c.total) << c.rotation << " x" << c.events;
    }
}

TEST(ScrollMath, WheelRemainderCarriesAcrossDirections)
{
    WheelAccumulator wheel;
    EXPECT_EQ(wheel.Add(-60), 0);
    EXPECT_EQ(wheel.Remainder(), -60);
    EXPECT_EQ(wheel.Add(100), 0);
    EXPECT_EQ(wheel.Add(100), 1);
    EXPECT_EQ(wheel.Remainder(), 20);
}

TEST(ScrollMath, SmoothScrollTable)
{
    // 100 lines of 16 pixels, 10 visible: the last full view starts at line 90.
    struct Case {
        SmoothPosition from;
        int dy;
        int moved;
        SmoothPosition to;
    };
    const Case cases[] = {
        {{5, 0}, 4, 4, {5, 4}},
        {{5, 14}, 4, 4, {6, 2}},
        {{5, 2}, -4, -4, {4, 14}},
        {{0, 0}, -4, 0, {0, 0}},      // at the start
        {{0, 3}, -8, -3, {0, 0}},     // limited to the start exactly
        {{90, 0}, 4, 0, {90, 0}},     // the end already in view
        {{89, 10}, 20, 6, {90, 0}},   // limited to the last full view
        {{5, 7}, 100, 96, {11, 0}},   // beyond a jump: offset dropped, whole jumps
        {{20, 7}, -100, -96, {14, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SmoothPosition pos = c.from;
        EXPECT_EQ(ApplySmoothScroll(pos, c.dy, 100, 10, 16), c.moved) << i;
        EXPECT_EQ(pos.topLine, c.to.topLine) << i;
        EXPECT_EQ(pos.subLineOffset, c.to.subLineOffset) << i;
    }
    // Up by more than a jump from near the start stops at line 0.
    SmoothPosition pos{2, 7};
    EXPECT_EQ(ApplySmoothScroll(pos, -100, 100, 10, 16), -32);
    EXPECT_EQ(pos.topLine, 0u);
    EXPECT_EQ(pos.subLineOffset, 0);
}

TEST(ScrollMath, SmoothFinishStepsCoverTheDistanceExactly)
{
    for (int distance : {1, 7, 29, 30, 31, 60, 200, 1000}) {
        std::vector<int> steps = SmoothFinishSteps(distance);
        EXPECT_EQ(std::accumulate(steps.begin(), steps.end(), 0), distance) << distance;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_GE(steps[i], 1);
            if (distance < 30) {
                EXPECT_EQ(steps[i], 1);
            }
            if (i > 0) {
                EXPECT_LE(steps[i], steps[i - 1]) << distance; // decaying
            }
        }
    }
    EXPECT_TRUE(SmoothFinishSteps(0).empty());
    EXPECT_EQ(SmoothFinishDistance(5, 6, 16), 10);
    EXPECT_EQ(SmoothFinishDistance(-5, 6, 16), -6);
    EXPECT_EQ(SmoothFinishDistance(5, 0, 16), 0);
}

TEST(ScrollMath, AutoScrollDeadZoneAndCursorTable)
{
    EXPECT_EQ(AutoScrollDistance(0), 0);
    EXPECT_EQ(AutoScrollDistance(10), 0);
    EXPECT_EQ(AutoScrollDistance(-10), 0);
    EXPECT_EQ(AutoScrollDistance(11), 1);
    EXPECT_EQ(AutoScrollDistance(-25), -15);

    struct Case {
        int dx, dy;
        bool h, v;
        AutoScrollCursor cursor;
    };
    const Case cases[] = {
        {0, -1, true, true, kCursorUp},       {1, -1, true, true, kCursorUpRight},
        {1, 0, true, true, kCursorRight},     {1, 1, true, true, kCursorDownRight},
        {0, 1, true, true, kCursorDown},      {-1, 1, true, true, kCursorDownLeft},
        {-1, 0, true, true, kCursorLeft},     {-1, -1, true, true, kCursorUpLeft},
        {0, 0, true, true, kCursorBoth},      {0, 0, true, false, kCursorHorizontalOnly},
        {0, 0, false, true, kCursorVerticalOnly},
        {5, 0, false, true, kCursorVerticalOnly}, // sideways with only a vertical bar
        {5, 5, false, true, kCursorDown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoScrollCursorFor(c.dx, c.dy, c.h, c.v), c.cursor) << c.dx << "," << c.dy;
}

TEST(ScrollMath, AutoScrollSpeed)
{
    // Just past the dead zone: 1.6 tenths of a pixel a step, 16 pixels per 100 steps.
    AutoScrollSpeed slow;
    int pixels = 0;
    for (int i = 0; i < 100; ++i)
        pixels += slow.Step(1);
    EXPECT_EQ(pixels, 16);
    // 100 pixels out: about 164 pixels per 100 steps, upward for a negative distance.
    AutoScrollSpeed fast;
    pixels = 0;
    for (int i = 0; i < 100; ++i)
        pixels += fast.Step(-100);
    EXPECT_GE(pixels, -165);
    EXPECT_LE(pixels, -163);
    AutoScrollSpeed still;
    EXPECT_EQ(still.Step(0), 0);
}

} // namespace
