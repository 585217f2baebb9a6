/*
 * Checks the pixel layout of a bar chart: the plot rectangle cut from a client rectangle, where
 * each bar starts and how wide it is, which bar a pixel column hits, and a bar's middle and base
 * height. Most cases build a plot at x 6 through Plot and compare the results against tables of
 * worked numbers.
 */
#include "models/bargeometry.h"

#include <gtest/gtest.h>

namespace {

// Builds a geometry from only a plot rectangle at y 6, 28 pixels high, and a bar count that
// defaults to 256.
BarGeometry Plot(int x, int width, int count = 256)
{
    BarGeometry geometry;
    geometry.plot = BarRect{x, 6, width, 28};
    geometry.count = count;
    return geometry;
}

TEST(BarGeometry, PlotIsTheClientLessSixPixelsOrNothingBelowTwelve)
{
    // A side of 12 or less leaves a zero size placed at its middle: 11 wide gives x 0 + 11 / 2 =
    // 5, and 5 high at y 4 gives y 6.
    struct Case {
        BarRect client;
        BarRect plot;
    } cases[] = {
        {{0, 0, 300, 40}, {6, 6, 288, 28}}, {{10, 20, 12, 13}, {16, 26, 0, 1}},
        {{0, 0, 11, 40}, {5, 6, 0, 28}},    {{4, 4, 300, 5}, {10, 6, 288, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        BarRect plot = PlotRectOf(c.client);
        EXPECT_EQ(plot.x, c.plot.x) << c.client.width << "x" << c.client.height;
        EXPECT_EQ(plot.y, c.plot.y) << c.client.width << "x" << c.client.height;
        EXPECT_EQ(plot.width, c.plot.width) << c.client.width << "x" << c.client.height;
        EXPECT_EQ(plot.height, c.plot.height) << c.client.width << "x" << c.client.height;
    }
}

TEST(BarGeometry, BarsAndHitsAsATable)
{
    // Each left is 6 plus bar times width over 256, rounded down, and a bar's width runs to the
    // next left. At 300 pixels bar 5 starts at 6 + 5 = 11 and bar 6 at 6 + 7 = 13, so bar 5 is 2
    // wide. Below 256 pixels each bar gets one pixel at 6 + bar.
    struct Case {
        int plotWidth;
        int bar;
        int left; // with the plot at x 6
        int width;
    } cases[] = {
        {512, 0, 6, 2},    {512, 255, 516, 2}, {300, 0, 6, 1},
        {300, 5, 11, 2},   {300, 255, 304, 2}, {100, 0, 6, 1},
        {100, 99, 105, 1}, {100, 255, 261, 1}, // past the plot's right edge
        {300, -1, 0, 0},   {300, 256, 0, 0},
    };
    for (const Case& c : cases) {
        int width = -1;
        EXPECT_EQ(Plot(6, c.plotWidth).BarLeft(c.bar, width), c.left)
            << c.plotWidth << " bar " << c.bar;
        EXPECT_EQ(width, c.width) << c.plotWidth << " bar " << c.bar;
    }

    // At 100 pixels, bar 100 is drawn at x 106, but outside the plot's own width.
    struct Hit {
        int plotWidth;
        int x;
        int bar;
    } hits[] = {
        {300, 5, -1},   {300, 6, 0},    {300, 13, 6},    {300, 305, 255}, {300, 306, -1},
        {100, 105, 99}, {100, 106, -1}, {512, 517, 255}, {0, 6, -1},
    };
    // Any column left of the plot, at or past its right end, or in a zero-width plot gives -1.
    for (const Hit& h : hits)
        EXPECT_EQ(Plot(6, h.plotWidth).BarAt(h.x), h.bar) << h.plotWidth << " at " << h.x;
}

// Every pixel of the plot hits the bar whose span holds it, and the spans fill it exactly.
TEST(BarGeometry, SpansTileThePlot)
{
    for (int plotWidth : {256, 300, 511, 777}) {
        const BarGeometry geometry = Plot(6, plotWidth);
        int end = 6;
        for (int bar = 0; bar < 256; ++bar) {
            int width = 0;
            EXPECT_EQ(geometry.BarLeft(bar, width), end);
            EXPECT_GE(width, 1);
            for (int x = end; x < end + width; ++x)
                EXPECT_EQ(geometry.BarAt(x), bar) << plotWidth << " at " << x;
            end += width;
        }
        EXPECT_EQ(end, 6 + plotWidth);
    }
}

TEST(BarGeometry, MiddlesAndBaseHeights)
{
    // The middle is left + (width - 1) / 2, so width 4 gives 10 + 1.
    EXPECT_EQ(BarGeometry::BarMiddle(10, 1), 10);
    EXPECT_EQ(BarGeometry::BarMiddle(10, 4), 11);
    EXPECT_EQ(BarGeometry::BarMiddle(10, 5), 12);

    BarGeometry geometry = Plot(6, 300);
    geometry.plot.height = 257;
    EXPECT_EQ(geometry.BaseHeight(0), 1);
    EXPECT_EQ(geometry.BaseHeight(128), 129);
    EXPECT_EQ(geometry.BaseHeight(255), 256);
    geometry.plot.height = 0;
    EXPECT_EQ(geometry.BaseHeight(255), 1);
}

} // namespace
