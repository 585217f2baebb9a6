/*
 * Checks the key handling that moves a hex view's cursor. Navigate takes the view, the cursor
 * state, a key and whether Shift is held, and returns a NavigationMove telling where the cursor
 * goes, whether the selection extends or one cell is selected, and whether the view scrolls.
 * FakeView supplies the layout through NavigationView, so each test fixes the line width, the
 * first line's shift and the lines shown. StepPane picks the next pane that can be selected.
 */
#include "models/keynavigation.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Lines of `lineBytes` bytes over `size` bytes, the first line holding only `shift` bytes
// behind empty cells when the shift is not 0; cells of one byte and two digits.
class FakeView : public NavigationView {
public:
    FakeView(uint64_t size, int lineBytes, int shift, uint64_t topLine = 0, int visible = 4)
        : m_size(size), m_lineBytes(lineBytes), m_shift(shift), m_top(topLine), m_visible(visible)
    {
    }
    uint64_t GetDocSize() const override { return m_size; }
    int GetLineBytes() const override { return m_lineBytes; }
    uint64_t OffsetToLine(uint64_t offset, int* column) const override
    {
        offset = std::min(offset, m_size);
        const uint64_t lineBytes = uint64_t(m_lineBytes);
        uint64_t line = 0, col = 0;
        if (m_shift == 0) {
            line = offset / lineBytes;
            col = offset % lineBytes;
        } else if (offset < uint64_t(m_shift)) {
            col = lineBytes - uint64_t(m_shift) + offset;
        } else {
            line = 1 + (offset - uint64_t(m_shift)) / lineBytes;
            col = (offset - uint64_t(m_shift)) % lineBytes;
        }
        if (column)
            *column = int(col);
        return line;
    }
    uint64_t LineColToOffset(uint64_t line, int column) const override
    {
        const int gap = line == 0 && m_shift ? m_lineBytes - m_shift : 0;
        const uint64_t start = m_shift == 0 ? line * uint64_t(m_lineBytes)
                               : line == 0  ? 0
                                            : uint64_t(m_shift) + (line - 1) * uint64_t(m_lineBytes);
        if (start >= m_size)
            return m_size;
        const uint64_t count = std::min(uint64_t(m_lineBytes - gap), m_size - start);
        return start + std::min(uint64_t(std::max(0, column - gap)), count);
    }
    // With a digit a cell has two: right from digit 0 only raises it, from digit 1 it goes to the
    // next byte at digit 0, and left mirrors this. Left at offset 0 stays put, and right stops at
    // the size.
    uint64_t StepCell(int direction, uint64_t offset, int* digit) const override
    {
        if (digit && direction > 0 && *digit < 1) {
            ++*digit;
            return offset;
        }
        if (digit && direction < 0 && *digit > 0) {
            --*digit;
            return offset;
        }
        if (direction > 0) {
            if (digit)
                *digit = 0;
            return std::min(offset + 1, m_size);
        }
        if (offset == 0)
            return 0;
        if (digit)
            *digit = 1;
        return offset - 1;
    }
    uint64_t GetTopLine() const override { return m_top; }
    int GetVisibleLines() const override { return m_visible; }

private:
    uint64_t m_size;
    int m_lineBytes, m_shift;
    uint64_t m_top;
    int m_visible;
};

CursorState At(uint64_t cursor, int digit = 0, bool digitMode = false)
{
    return CursorState{cursor, cursor, digit, digitMode};
}

} // namespace

// Seven-byte lines shifted by 3 over 20 bytes: 0-2, 3-9, 10-16, 17-19 and the end.
TEST(KeyNavigation, KeysOverShiftedOddLinesStopAtTheDocumentsEnds)
{
    const FakeView view(20, 7, 3);
    struct Case {
        NavigationKey key;
        uint64_t from;
        uint64_t to;
    } cases[] = {
        {NavigationKey::Down, 2, 9},       {NavigationKey::Down, 15, 20},
        {NavigationKey::Up, 9, 2},         {NavigationKey::Up, 5, 0},
        {NavigationKey::LineStart, 1, 0},  {NavigationKey::LineEnd, 0, 2},
        {NavigationKey::LineStart, 12, 10}, {NavigationKey::LineEnd, 12, 16},
        {NavigationKey::LineEnd, 18, 20},  {NavigationKey::DocStart, 12, 0},
        {NavigationKey::DocEnd, 12, 20},   {NavigationKey::Left, 0, 0},
        {NavigationKey::Left, 3, 2},       {NavigationKey::Right, 19, 20},
        // Page Up goes by lines to the same column, Page Down by a count of bytes.
        {NavigationKey::PageUp, 12, 0},    {NavigationKey::PageDown, 1, 20},
    };
    for (const Case& c : cases) {
        const NavigationMove move = Navigate(view, At(c.from), c.key, false);
        EXPECT_TRUE(move.move && !move.select && !move.extend) << int(c.key) << " from " << c.from;
        EXPECT_EQ(move.cursor, c.to) << int(c.key) << " from " << c.from;
    }
    EXPECT_FALSE(Navigate(view, At(20), NavigationKey::Right, false).move);
}

TEST(KeyNavigation, PagesScrollOnlyWhileTheCursorIsShown)
{
    // 16-byte lines, lines 10 to 13 shown.
    const FakeView view(1000, 16, 0, 10, 4);
    NavigationMove up = Navigate(view, At(12 * 16 + 5), NavigationKey::PageUp, true);
    EXPECT_TRUE(up.scroll);
    EXPECT_EQ(up.topLine, 6u);
    EXPECT_EQ(up.cursor, 8u * 16 + 5);
    EXPECT_TRUE(up.extend);
    NavigationMove down = Navigate(view, At(12 * 16 + 5), NavigationKey::PageDown, false);
    EXPECT_TRUE(down.scroll);
    EXPECT_EQ(down.topLine, 14u);
    EXPECT_EQ(down.cursor, 16u * 16 + 5);
    EXPECT_FALSE(Navigate(view, At(0), NavigationKey::PageDown, false).scroll);
    // After a shifted first line every line starts at column 0: one page up keeps the column.
    const FakeView shifted(20, 7, 3, 0, 1);
    EXPECT_EQ(Navigate(shifted, At(12), NavigationKey::PageUp, false).cursor, 5u);
}

TEST(KeyNavigation, ArrowsCollapseASelectionAndStepDigitsInDigitMode)
{
    const FakeView view(100, 16, 0);
    // A selection between 10 and 20; plain Left and Right collapse it to its lower and upper end.
    const CursorState selected{10, 20, 0, true};
    EXPECT_EQ(Navigate(view, selected, NavigationKey::Left, false).cursor, 10u);
    EXPECT_EQ(Navigate(view, selected, NavigationKey::Right, false).cursor, 20u);
    // With Shift the selection grows from the cursor, a whole cell at a time.
    NavigationMove grow = Navigate(view, selected, NavigationKey::Right, true);
    EXPECT_TRUE(grow.extend);
    EXPECT_EQ(grow.cursor, 21u);

    NavigationMove digit = Navigate(view, At(5, 1, true), NavigationKey::Left, false);
    EXPECT_EQ(digit.cursor, 5u);
    EXPECT_EQ(digit.digit, 0);
    NavigationMove back = Navigate(view, At(5, 0, true), NavigationKey::Left, false);
    EXPECT_EQ(back.cursor, 4u);
    EXPECT_EQ(back.digit, 1);
    // Down keeps the digit in digit mode and resets it to 0 outside it.
    EXPECT_EQ(Navigate(view, At(5, 1, true), NavigationKey::Down, false).digit, 1);
    EXPECT_EQ(Navigate(view, At(5, 1, false), NavigationKey::Down, false).digit, 0);
    // Shift+Left inside a cell selects the cell's byte.
    NavigationMove cell = Navigate(view, At(5, 1, true), NavigationKey::Left, true);
    EXPECT_TRUE(cell.select);
    EXPECT_EQ(cell.anchor, 6u);
    EXPECT_EQ(cell.cursor, 5u);
}

TEST(KeyNavigation, PaneStepsSkipWhatCannotBeSelectedAndWrap)
{
    auto selectable = [](int pane) { return pane == 1 || pane == 3; };
    // Steps skip panes the predicate refuses and wrap past either end; when only the current pane
    // qualifies the result is -1.
    EXPECT_EQ(StepPane(1, 1, 10, selectable), 3);
    EXPECT_EQ(StepPane(3, 1, 10, selectable), 1);
    EXPECT_EQ(StepPane(1, -1, 10, selectable), 3);
    EXPECT_EQ(StepPane(1, 1, 10, [](int pane) { return pane == 1; }), -1);
}
