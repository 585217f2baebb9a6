/*
 * Turns a navigation key and the current cursor state into a NavigationMove without changing
 * anything. Navigate reads the size, lines and cells through the NavigationView and hands Left and
 * Right to Step. Each cursor result is built with CursorTo. Page keys also ask for a scroll when
 * the cursor's line is on screen. StepPane is separate and cycles over pane slots.
 */
#include "models/keynavigation.h"

#include <algorithm>

namespace {

// Every plain cursor move is built here, so `move` is set and `select` stays false.
NavigationMove CursorTo(uint64_t cursor, bool extend, int digit)
{
    NavigationMove move;
    move.move = true;
    move.cursor = cursor;
    move.extend = extend;
    move.digit = digit;
    return move;
}

// Left and Right: a plain key collapses a selection onto its start or its end; otherwise
// the cursor steps one cell, digit by digit in digit mode without Shift.
NavigationMove Step(const NavigationView& view, const CursorState& state, int direction,
                    bool shift)
{
    const uint64_t start = std::min(state.anchor, state.cursor);
    const uint64_t end = std::max(state.anchor, state.cursor);
    // Setting the anchor one past the cursor selects exactly the cursor's byte: a cursor at 10
    // gives the range 10..11.
    if (direction < 0 && shift && state.digit > 0) {
        // Shift+Left inside a cell selects the cell's byte.
        NavigationMove move;
        move.select = true;
        move.anchor = state.cursor + 1;
        move.cursor = state.cursor;
        return move;
    }
    // Without Shift, a selection collapses to its lower end for Left and to its higher end for
    // Right, with the digit back at 0.
    if (!shift && start != end)
        return CursorTo(direction < 0 ? start : end, false, 0);
    // At the document's end, Right gives an empty move, so the key does nothing.
    if (direction > 0 && state.cursor >= view.GetDocSize())
        return NavigationMove();
    int digit = state.digit;
    const bool byDigit = state.digitMode && !shift;
    // With Shift the step is by whole cells: no digit counter is passed, and the digit becomes 0.
    const uint64_t target = view.StepCell(direction, state.cursor, byDigit ? &digit : nullptr);
    return CursorTo(target, shift, byDigit ? digit : 0);
}

bool IsLineShown(const NavigationView& view, uint64_t line, uint64_t page)
{
    return line >= view.GetTopLine() && line < view.GetTopLine() + page;
}

} // namespace

NavigationMove Navigate(const NavigationView& view, const CursorState& state, NavigationKey key,
                        bool shift)
{
    const uint64_t cursor = state.cursor;
    const uint64_t size = view.GetDocSize();
    // Both counts are at least 1, so a view without a line length or without visible lines still
    // steps, and the page arithmetic never multiplies by zero.
    const uint64_t lineBytes = uint64_t(std::max(1, view.GetLineBytes()));
    const uint64_t page = uint64_t(std::max(1, view.GetVisibleLines()));
    switch (key) {
    case NavigationKey::Left:
        return Step(view, state, -1, shift);
    case NavigationKey::Right:
        return Step(view, state, 1, shift);
    case NavigationKey::Up:
    case NavigationKey::Down: {
        // Up subtracts at most the cursor, so it stops at 0 rather than wrapping, and Down stops
        // at the size. With 16-byte lines, Up from cursor 5 gives 0.
        const uint64_t target = key == NavigationKey::Down
                                    ? std::min(cursor + lineBytes, size)
                                    : cursor - std::min(cursor, lineBytes);
        return CursorTo(target, shift, state.digitMode ? state.digit : 0);
    }
    case NavigationKey::PageUp: {
        // By lines, to the same column.
        int column = 0;
        const uint64_t line = view.OffsetToLine(cursor, &column);
        const uint64_t newLine = line > page ? line - page : 0;
        NavigationMove move = CursorTo(view.LineColToOffset(newLine, column), shift, 0);
        // The view scrolls up a page only when the cursor's line was on screen. The subtraction is
        // capped so the top line stays at 0 or above.
        if (IsLineShown(view, line, page)) {
            move.scroll = true;
            move.topLine = view.GetTopLine() - std::min(view.GetTopLine(), page);
        }
        return move;
    }
    case NavigationKey::PageDown: {
        // By a byte count.
        const uint64_t bytes = page * lineBytes;
        // Comparing size - cursor with the page's byte count keeps cursor + bytes from
        // overflowing; the cursor stops at the document's end.
        NavigationMove move = CursorTo(size - cursor > bytes ? cursor + bytes : size, shift, 0);
        if (IsLineShown(view, view.OffsetToLine(cursor, nullptr), page)) {
            move.scroll = true;
            move.topLine = view.GetTopLine() + page;
        }
        return move;
    }
    case NavigationKey::LineStart:
        return CursorTo(view.LineColToOffset(view.OffsetToLine(cursor, nullptr), 0), shift, 0);
    case NavigationKey::LineEnd:
        return CursorTo(view.LineColToOffset(view.OffsetToLine(cursor, nullptr),
                                             view.GetLineBytes() - 1),
                        shift, 0);
    case NavigationKey::DocStart:
        return CursorTo(0, shift, 0);
    case NavigationKey::DocEnd:
        return CursorTo(size, shift, 0);
    }
    return NavigationMove();
}

int StepPane(int active, int direction, int count, const std::function<bool(int)>& selectable)
{
    for (int step = 1; step < count; ++step) {
        // The second modulo keeps the slot non-negative for direction -1: active 0 with count 3
        // gives 2. Steps stop before `count`, so `active` itself is never returned.
        const int pane = ((active + direction * step) % count + count) % count;
        if (selectable(pane))
            return pane;
    }
    return -1;
}
