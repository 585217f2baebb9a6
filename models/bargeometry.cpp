/*
 * Lays out a bar chart. PlotRectOf shrinks the client area into the plot, and BarGeometry shares a
 * span of pixels among count bars in integer proportion, with 64-bit products, and BarAt inverts
 * BarLeft.
 */
#include "models/bargeometry.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kPlotMargin = 6;

// One direction of the toolkit's rectangle deflation.
void Deflate(int& position, int& extent)
{
    if (extent < 2 * kPlotMargin) {
        position += extent / 2;
        extent = 0;
    } else {
        position += kPlotMargin;
        extent -= 2 * kPlotMargin;
    }
}

} // namespace

BarRect PlotRectOf(const BarRect& client)
{
    BarRect plot = client;
    Deflate(plot.x, plot.width);
    Deflate(plot.y, plot.height);
    return plot;
}

int BarGeometry::SpanWidth() const
{
    return std::max(plot.width, count);
}

int BarGeometry::BarLeft(int bar, int& width) const
{
    if (bar < 0 || bar >= count) {
        width = 0;
        return 0;
    }
    const int64_t span = SpanWidth();
    const int start = int(bar * span / count);
    width = int((bar + 1) * span / count) - start;
    return plot.x + start;
}

int BarGeometry::BarAt(int x) const
{
    if (count <= 0 || x < plot.x || x >= plot.x + plot.width)
        return -1;
    const int64_t span = SpanWidth();
    const int bar = int((x - plot.x) * int64_t(count) / span);
    // The division can land one bar short, e.g. plot.x 0, span 10, count 3: x 3 gives bar 0, but
    // bar 1 starts at 10/3 = 3, so bar 1 is returned.
    return plot.x + (bar + 1) * span / count <= x ? bar + 1 : bar;
}

int BarGeometry::BaseHeight(int bar) const
{
    return count > 0 ? int(int64_t(bar) * (plot.height - 1) / count) + 1 : 0;
}
