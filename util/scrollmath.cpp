/*
 * Turns scroll-bar events, wheel rotation, smooth pixel moves and autoscroll pointer distances
 * into top lines, pixel positions and step sizes. Line numbers are 64-bit while a bar holds an
 * int, so LineToBar and BarToLine map between the two, using kScrollSteps coarse positions for
 * large documents. WheelAccumulator and AutoScrollSpeed carry fractions between calls, so one
 * instance must be fed every event of a gesture in turn.
 */
#include "util/scrollmath.h"

#include <algorithm>
#include <cmath>

namespace ScrollMath {

namespace {

// The top line of the last full page.
uint64_t LastTopLine(uint64_t lineCount, int visibleLines)
{
    uint64_t visible = uint64_t(std::max(0, visibleLines));
    return lineCount > visible ? lineCount - visible : 0;
}

} // namespace

BarSetting LineToBar(uint64_t position, int thumb, uint64_t range)
{
    if (range < kLargeScrollRange)
        return {int(position), thumb, int(range)};
    uint64_t linesPerStep = range / uint64_t(kScrollSteps);
    // A range that is no multiple of the step would otherwise put the last page past the
    // bar's last position.
    uint64_t last = uint64_t(std::max(0, kScrollSteps - thumb));
    return {int(std::min(position / linesPerStep, last)), thumb, kScrollSteps};
}

uint64_t BarToLine(int barPosition, uint64_t range, int visibleLines)
{
    uint64_t lastLine = LastTopLine(range, visibleLines);
    if (barPosition <= 0)
        return 0;
    if (range < kLargeScrollRange)
        return std::min(uint64_t(barPosition), lastLine);
    // From kScrollSteps - visibleLines on, the thumb is at the end. That gives the last full page
    // exactly, rather than a multiple of the step, which falls short of it.
    if (barPosition >= kScrollSteps - visibleLines)
        return lastLine;
    return std::min(uint64_t(barPosition) * (range / uint64_t(kScrollSteps)), lastLine);
}

uint64_t ClampTopLine(uint64_t line, uint64_t lineCount, int visibleLines)
{
    return std::min(line, LastTopLine(lineCount, visibleLines));
}

int ClampHorizontalPosition(int wanted, int current, int lineWidth, int clientWidth,
                            int stickyWidth)
{
    if (wanted == -1)
        wanted = current;
    int largest = lineWidth - clientWidth + std::max(0, stickyWidth);
    if (wanted < 0 || largest <= 0)
        return 0;
    return std::min(wanted, largest);
}

uint64_t VerticalScrollLine(ScrollAction action, uint64_t top, uint64_t lineCount,
                            int visibleLines, int barPosition)
{
    uint64_t visible = uint64_t(std::max(0, visibleLines));
    uint64_t last = LastTopLine(lineCount, visibleLines);
    switch (action) {
    case kScrollToStart:
        return 0;
    case kScrollToEnd:
        return last;
    case kScrollLineUp:
        return top > 0 ? top - 1 : 0;
    case kScrollLineDown:
        return top < last ? top + 1 : top;
    case kScrollPageUp:
        return top > visible ? top - visible : 0;
    case kScrollPageDown:
        return top < last ? std::min(last, top + visible) : top;
    case kScrollThumbTrack:
        return BarToLine(barPosition, lineCount, visibleLines);
    case kScrollThumbRelease:
        break;
    }
    return top;
}

int HorizontalScrollPosition(ScrollAction action, int position, int maximum, int page,
                             int trackPosition)
{
    int last = std::max(0, maximum - page);
    switch (action) {
    case kScrollToStart:
        return 0;
    case kScrollToEnd:
        return last;
    case kScrollLineUp:
        return position > 0 ? position - 1 : position;
    case kScrollLineDown:
        return position < last ? position + 1 : position;
    case kScrollPageUp:
        return std::max(0, position - page);
    case kScrollPageDown:
        // Near the end the last page is taken rather than passed.
        if (maximum < 2 * page || position > maximum - 2 * page)
            return last;
        // E.g. maximum 1000, page 300: position 350 moves to 650, but 450 lies past 400 and goes
        // straight to the last page, 700.
        return position + page;
    case kScrollThumbTrack:
        return std::clamp(trackPosition, 0, last);
    case kScrollThumbRelease:
        break;
    }
    return position;
}

uint64_t KeepLineInView(uint64_t line, uint64_t top, int visibleLines)
{
    uint64_t visible = uint64_t(std::max(1, visibleLines));
    if (line < top)
        return top;
    if (line - top >= visible)
        return top + visible - 1;
    return line;
}

uint64_t RangeTopLine(uint64_t startLine, uint64_t endLine, int verticalMode, uint64_t top,
                      uint64_t visible)
{
    uint64_t lo = std::min(startLine, endLine);
    uint64_t hi = std::max(startLine, endLine);
    bool fits = hi - lo < visible;
    if ((verticalMode == kCentreWhenOutOfView || verticalMode == kCentreAlways) && fits) {
        // Taking lo plus half the span keeps the sum from overflowing. E.g. start 100, end 104, 20
        // lines, top 0, centre when out of view: middle 102 is below the view, giving 92.
        uint64_t middle = lo + (hi - lo) / 2;
        bool inView = middle >= top && middle - top < visible;
        if (verticalMode == kCentreAlways || !inView) {
            uint64_t half = visible / 2;
            return middle > half ? middle - half : 0;
        }
    }
    auto toBottom = [visible](uint64_t line) {
        return line >= visible - 1 ? line - (visible - 1) : 0;
    };
    bool aboveView = endLine < top;
    if (visible < 2)
        return endLine;
    if (endLine < startLine) {
        // Selected backwards: the end leads and goes to the top.
        if (startLine - endLine >= visible || aboveView)
            return endLine;
        if (startLine - top >= visible)
            return toBottom(startLine);
        return top;
    }
    // E.g. start 50, end 55, 20 lines: from top 40 nothing moves, from top 60 the start becomes
    // the top, and from top 20 the end goes to the bottom, giving 36.
    bool endAboveBottom = endLine < top || endLine - top < visible;
    if (fits && endAboveBottom)
        return startLine < top ? startLine : top;
    return toBottom(endLine);
}

int RangeHorizontalPosition(const HorizontalRange& range)
{
    // Two cells of margin go on each side of the span, and every x and the window are measured
    // past the sticky strip, clamped at 0.
    int margin = 2 * range.cellWidth;
    int sticky = std::max(0, range.stickyWidth);
    auto unsticky = [sticky](int x) { return std::max(0, x - sticky); };
    int window = unsticky(range.clientWidth);
    int left = unsticky(std::max(0, range.spanLeft - margin));
    int right = unsticky(std::min(range.lineWidth, range.spanRight + margin));
    int endLeft = unsticky(range.endLeft);
    int endRight = unsticky(range.endRight);
    if (right < window / 2)
        return 0;
    int position = range.current;
    if (range.mode > 0)
        position = std::max(0, (left + right) / 2 - window / 2);
    // Later steps win: the span's right edge, then its left edge, then the end cell. E.g. no
    // strip, 8-pixel cells, a 600-pixel window, span 900..940 and current 0: right 956 gives 356,
    // and left 884 already shows.
    if (right > position + window)
        position = right - window;
    if (left < position)
        position = left;
    if (endRight > position + window)
        position = endRight - window;
    if (endLeft < position)
        position = endLeft;
    return std::max(0, position);
}

int WheelLinesPerAction(int systemLines, bool pageScroll, int visibleLines)
{
    if (pageScroll)
        return std::max(1, visibleLines - 1);
    return systemLines < 1 ? 1 : systemLines;
}

int WheelAccumulator::Add(int amount, int wheelDelta)
{
    if (wheelDelta <= 0)
        wheelDelta = 120;
    int64_t sum = int64_t(m_nRemainder) + amount;
    int64_t notches = sum / wheelDelta;
    // Division truncates toward zero, so the remainder keeps the rotation's sign; e.g. with delta
    // 120, 90 then 90 give 0 then 1 notch with 60 left, and -90 twice give -1 with -60 left.
    m_nRemainder = int(sum % wheelDelta);
    return int(std::clamp<int64_t>(notches, INT32_MIN, INT32_MAX));
}

int ApplySmoothScroll(SmoothPosition& position, int dy, uint64_t lineCount, int visibleLines,
                      int lineHeight)
{
    if (dy == 0 || lineHeight <= 0)
        return 0;
    uint64_t visible = uint64_t(std::max(1, visibleLines));
    uint64_t lastTop = LastTopLine(lineCount, int(visible));
    int jump = int(std::min<uint64_t>(3, visible)) * lineHeight;
    // A move past three lines (or the view, when smaller) drops the part-line offset and is cut to
    // whole jumps, e.g. 100 pixels at 16 per line to 96.
    if (dy > jump || dy < -jump) {
        position.subLineOffset = 0;
        dy = dy / jump * jump;
    }
    if (dy < 0) {
        if (position.topLine == 0 && position.subLineOffset == 0)
            return 0;
        int64_t toStart = int64_t(position.subLineOffset);
        // Only a top line within reach of dy gets its pixel distance to the start; otherwise
        // INT64_MAX marks the start out of reach and keeps topLine * lineHeight from overflowing.
        if (position.topLine <= uint64_t(-int64_t(dy)) / uint64_t(lineHeight) + 1)
            toStart += int64_t(position.topLine) * lineHeight;
        else
            toStart = INT64_MAX;
        if (-int64_t(dy) > toStart)
            dy = -int(toStart);
    } else {
        if (position.topLine >= lastTop)
            return 0;
        uint64_t linesLeft = lastTop - position.topLine;
        if (linesLeft <= uint64_t(dy) / uint64_t(lineHeight) + 1) {
            int64_t toEnd = int64_t(linesLeft) * lineHeight - position.subLineOffset;
            if (dy > toEnd)
                dy = int(toEnd);
        }
    }
    position.subLineOffset += dy;
    while (position.subLineOffset >= lineHeight) {
        ++position.topLine;
        position.subLineOffset -= lineHeight;
        if (position.topLine >= lastTop) {
            position.topLine = lastTop;
            position.subLineOffset = 0;
        }
    }
    while (position.subLineOffset < 0) {
        if (position.topLine == 0) {
            position.subLineOffset = 0;
            break;
        }
        --position.topLine;
        position.subLineOffset += lineHeight;
    }
    return dy;
}

int ClampHorizontalDelta(int position, int dx, int lineWidth, int clientWidth)
{
    int largest = std::max(0, lineWidth - clientWidth);
    // The upper bound is never below the current position, so a view already past the largest is
    // not pulled back; e.g. position 500, largest 400: dx 20 gives 0 and dx -50 gives -50.
    return std::clamp(position + dx, 0, std::max(largest, position)) - position;
}

int SmoothFinishDistance(int lastDy, int subLineOffset, int lineHeight)
{
    if (subLineOffset == 0)
        return 0;
    if (lastDy > 0)
        return lineHeight - subLineOffset;
    return -subLineOffset;
}

std::vector<int> SmoothFinishSteps(int distance)
{
    std::vector<int> steps;
    if (distance <= 0)
        return steps;
    int n = std::min(distance, 30);
    // Steps decay by 0.95 each; the first is chosen so that n of them add up to distance, e.g.
    // about 6 for 100 pixels.
    double step = distance * 0.05 / (1 - std::pow(0.95, n));
    int left = distance;
    while (left > 0) {
        // Below 30 pixels every step is 1. Each step is at least 1 and at most what is left, so
        // the loop ends with the sum exact.
        int whole = distance < 30 ? 1 : std::max(1, int(std::lround(step)));
        whole = std::min(whole, left);
        steps.push_back(whole);
        left -= whole;
        step *= 0.95;
    }
    return steps;
}

int AutoScrollDistance(int d)
{
    if (d > kAutoScrollDeadZone)
        return d - kAutoScrollDeadZone;
    if (d < -kAutoScrollDeadZone)
        return d + kAutoScrollDeadZone;
    return 0;
}

AutoScrollCursor AutoScrollCursorFor(int dx, int dy, bool horizontalAllowed,
                                     bool verticalAllowed)
{
    if (!horizontalAllowed)
        dx = 0;
    if (!verticalAllowed)
        dy = 0;
    // A blocked axis counts as still. With no movement the shape shows which axes can scroll, and
    // it is the vertical-only one when neither can.
    if (dx == 0 && dy == 0) {
        if (horizontalAllowed && verticalAllowed)
            return kCursorBoth;
        return horizontalAllowed ? kCursorHorizontalOnly : kCursorVerticalOnly;
    }
    if (dx == 0)
        return dy < 0 ? kCursorUp : kCursorDown;
    if (dy == 0)
        return dx < 0 ? kCursorLeft : kCursorRight;
    if (dy < 0)
        return dx > 0 ? kCursorUpRight : kCursorUpLeft;
    return dx > 0 ? kCursorDownRight : kCursorDownLeft;
}

int AutoScrollSpeed::Step(int d)
{
    if (d != 0) {
        // E.g. distance 1 adds 1.6 tenths a step, 21 adds 2.56, and 81 about 10.5, a pixel a step.
        double growth = std::pow(1.6, (std::abs(d) + 19) * 0.05);
        m_tenths += d < 0 ? -growth : growth;
    }
    // The nudge keeps rounding drift of the sums from losing a whole pixel.
    int pixels = int(m_tenths + (m_tenths < 0 ? -1e-9 : 1e-9)) / 10;
    // Whole pixels leave, truncated toward zero, and the signed fraction stays; e.g. 25.3 tenths
    // give 2 pixels and keep 5.3.
    m_tenths -= pixels * 10;
    return pixels;
}

} // namespace ScrollMath
