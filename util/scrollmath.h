// The arithmetic of scrolling the hex view, free of any window: the 64-bit vertical scroll
// bar, the choice of the top line and horizontal position that bring a range into view, the
// wheel's partial notches, smooth scrolling by pixels and the speed and pointer of the
// middle-button autoscroll.
#pragma once

#include <cstdint>
#include <vector>

namespace ScrollMath {

// From this line count on the bar counts kScrollSteps positions instead of lines.
constexpr uint64_t kLargeScrollRange = uint64_t(1) << 31;
constexpr int kScrollSteps = 0x8000;

// What a scroll bar is given.
struct BarSetting {
    int position;
    int thumb;
    int range;
};

// The bar for top line `position`, `thumb` visible lines and `range` lines.
BarSetting LineToBar(uint64_t position, int thumb, uint64_t range);
// The top line for a bar position; the bar's last position gives the last full page exactly.
uint64_t BarToLine(int barPosition, uint64_t range, int visibleLines);

// The top line `line` may take: 0 when the document fits, else at most the last full page.
uint64_t ClampTopLine(uint64_t line, uint64_t lineCount, int visibleLines);
// The horizontal position `wanted` may take (-1 keeps `current`, other negatives give 0).
int ClampHorizontalPosition(int wanted, int current, int lineWidth, int clientWidth,
                            int stickyWidth);

// What a scroll-bar event or a scroll command asks for.
enum ScrollAction {
    kScrollToStart,
    kScrollToEnd,
    kScrollLineUp,
    kScrollLineDown,
    kScrollPageUp,
    kScrollPageDown,
    kScrollThumbTrack,
    kScrollThumbRelease,
};
// The new top line for a vertical action; `barPosition` is the thumb's for tracking.
uint64_t VerticalScrollLine(ScrollAction action, uint64_t top, uint64_t lineCount,
                            int visibleLines, int barPosition);
// The new horizontal position in pixels for an action on the horizontal bar of `maximum`
// pixels and `page` pixels a page; `trackPosition` is the thumb's for tracking.
int HorizontalScrollPosition(ScrollAction action, int position, int maximum, int page,
                             int trackPosition);
// The line to move the cursor to so it stays on a view of `visible` lines from `top`.
uint64_t KeepLineInView(uint64_t line, uint64_t top, int visibleLines);

// Scroll flags: bits 0-3 the vertical mode, bits 4-7 the horizontal mode. Horizontally every
// mode above kLeastScrolling centres the range first.
enum ScrollMode {
    kLeastScrolling = 0,
    kCentreWhenOutOfView = 1,
    kCentreAlways = 2,
};
constexpr int ScrollFlags(int verticalMode, int horizontalMode)
{
    return verticalMode | horizontalMode << 4;
}
constexpr int VerticalMode(int flags) { return flags & 0xF; }
constexpr int HorizontalMode(int flags) { return (flags >> 4) & 0xF; }
// The usual flags (0x11), with which the cursor is brought into view: cursor moves, edits,
// search matches, and a search the user stopped showing where it had got to.
constexpr int kScrollToCursor = ScrollFlags(kCentreWhenOutOfView, kCentreWhenOutOfView);

// The top line that brings the lines of a range's start and end (the end may lie before the
// start for a range selected backwards) into a view of `visible` lines now starting at `top`.
// The result is not clamped to the document.
uint64_t RangeTopLine(uint64_t startLine, uint64_t endLine, int verticalMode, uint64_t top,
                      uint64_t visible);

// The horizontal part of bringing a range into view. All x values are in line coordinates
// (0 at the line's left edge, not scrolled).
struct HorizontalRange {
    int spanLeft;      // leftmost and rightmost x of what to show
    int spanRight;
    int endLeft;       // the cell of the range's end, which wins over the span
    int endRight;
    int lineWidth;
    int clientWidth;
    int stickyWidth;   // 0 without the sticky address strip
    int cellWidth;     // the text cell width; the margin is twice it
    int current;       // the horizontal position now
    int mode;          // the horizontal mode of the flags
};
// The new horizontal position (not clamped to the largest one).
int RangeHorizontalPosition(const HorizontalRange& range);

// Wheel lines per notch: a page setting scrolls visible - 1 lines (at least 1), an unknown
// setting (below 1) one line.
int WheelLinesPerAction(int systemLines, bool pageScroll, int visibleLines);

// Adds up wheel rotation until whole notches are reached, so the small steps of
// high-resolution wheels are not lost.
class WheelAccumulator {
public:
    // Adds `amount` (rotation x lines per notch) and returns the whole notches it completes,
    // with the rotation's sign; what is left stays for the next call.
    int Add(int amount, int wheelDelta = 120);
    void Reset() { m_nRemainder = 0; }
    int Remainder() const { return m_nRemainder; }

private:
    int m_nRemainder = 0;
};

// The vertical state of smooth scrolling: lines are drawn `subLineOffset` pixels higher.
struct SmoothPosition {
    uint64_t topLine;
    int subLineOffset;
};

// Moves `position` by `dy` pixels (negative up) within a document of `lineCount` lines shown
// in `visibleLines` lines of `lineHeight` pixels. Returns the pixels actually moved, which
// the window contents follow.
int ApplySmoothScroll(SmoothPosition& position, int dy, uint64_t lineCount, int visibleLines,
                      int lineHeight);
// The part of `dx` that keeps the horizontal position within 0..lineWidth - clientWidth.
int ClampHorizontalDelta(int position, int dx, int lineWidth, int clientWidth);

// The signed pixels that bring a smooth scroll to rest on a line boundary, in the direction
// of the last vertical amount.
int SmoothFinishDistance(int lastDy, int subLineOffset, int lineHeight);
// The decaying steps (all positive) that cover `distance` pixels exactly.
std::vector<int> SmoothFinishSteps(int distance);

// Autoscroll: pixels around the origin in which the pointer does not scroll.
constexpr int kAutoScrollDeadZone = 10;
// A pointer distance from the origin with the dead zone taken off (0 inside it).
int AutoScrollDistance(int d);

// The 11 pointer shapes of autoscroll, in the order of their images.
enum AutoScrollCursor {
    kCursorUp,
    kCursorUpRight,
    kCursorRight,
    kCursorDownRight,
    kCursorDown,
    kCursorDownLeft,
    kCursorLeft,
    kCursorUpLeft,
    kCursorVerticalOnly,
    kCursorHorizontalOnly,
    kCursorBoth,
    kCursorCount
};
// The shape for distances past the dead zone (screen directions: dy > 0 is down).
AutoScrollCursor AutoScrollCursorFor(int dx, int dy, bool horizontalAllowed,
                                     bool verticalAllowed);

// Speed in tenths of a pixel per step, growing with the pointer's distance; the fractions
// add up over the steps.
class AutoScrollSpeed {
public:
    // One step with distance `d` (dead zone already taken off); the whole pixels to move.
    int Step(int d);

private:
    double m_tenths = 0;
};

} // namespace ScrollMath
