// Where a bar chart's bars lie: the plot inside the client area and the span of each bar, so
// that every bar is at least one pixel wide and the bars fill the plot's width exactly.
#pragma once

struct BarRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The client area shrunk by 6 pixels on every side; in a direction in which it is smaller
// than 12 pixels the extent becomes 0 and the position moves by half the client's extent.
BarRect PlotRectOf(const BarRect& client);

struct BarGeometry {
    BarRect plot;
    int count = 256;

    // The width the bars share: the plot's, or the bar count when the plot is narrower, so
    // that the row then runs past the plot's right edge.
    int SpanWidth() const;
    // The bar's left pixel and its width; 0 and 0 for an index outside 0..count-1.
    int BarLeft(int bar, int& width) const;
    // The bar whose span holds x, or -1 outside the plot's own width.
    int BarAt(int x) const;
    static int BarMiddle(int left, int width) { return left + width - 1 - width / 2; }
    // A ramp from 1 to the plot's height.
    int BaseHeight(int bar) const;
};
