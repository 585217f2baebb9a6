/*
 * Assigns dock panes to columns by first fit and sizes the columns of a side dock. PlaceInColumns
 * runs first fit twice, by content heights and by least heights, and keeps the content placement
 * unless the least one needs fewer columns. PlanSideDock and SideDockLeastWidth feed it heights
 * through LeastHeights or ContentHeights. They then sum the widest least width of each column,
 * which ColumnWidths gives. PlanSideDock drops trailing panes until that sum fits the width, then
 * hands out the width left over.
 */
#include "models/dockcolumns.h"

#include <algorithm>

namespace {

// First fit by the heights `heightOf` gives; the columns' filled heights come back in `used`.
template <class HeightOf>
std::vector<int> FirstFit(int height, const std::vector<ColumnPaneHeights>& panes,
                          HeightOf heightOf, std::vector<int>& used)
{
    std::vector<int> column;
    // Cleared here so that each call counts only its own columns; PlaceInColumns passes the same
    // vector to both of its passes.
    used.clear();
    for (const ColumnPaneHeights& pane : panes) {
        const int need = heightOf(pane);
        // This is the first column, in order, whose filled height still takes the pane. When there
        // is none, a new empty column is appended, so a pane higher than `height` always opens a
        // column of its own.
        auto room = std::find_if(used.begin(), used.end(),
                                 [&](int filled) { return filled + need <= height; });
        if (room == used.end())
            room = used.insert(used.end(), 0);
        *room += need;
        column.push_back(int(room - used.begin()));
    }
    return column;
}

} // namespace

ColumnPlacement PlaceInColumns(int height, const std::vector<ColumnPaneHeights>& panes)
{
    std::vector<int> used;
    ColumnPlacement placement;
    placement.column = FirstFit(
        height, panes,
        [](const ColumnPaneHeights& pane) { return std::max(pane.content, pane.least); }, used);
    // Saved before the second pass clears `used`.
    const size_t contentColumns = used.size();
    std::vector<int> least = FirstFit(
        height, panes, [](const ColumnPaneHeights& pane) { return pane.least; }, used);
    // Example, with height 100 and two panes each of least 30 and content 60: by content they take
    // two columns, by least only one, so the least placement wins.
    if (used.size() >= contentColumns) {
        placement.content.assign(panes.size(), true);
        // A pane alone in its column may still not fit it.
        for (size_t i = 0; i < panes.size(); ++i)
            placement.content[i] = panes[i].content <= height;
        return placement;
    }
    // In the least placement, each column's leftover height goes to its panes in order. In the
    // example, column 0 holds 60; the first pane adds 30 to reach 90 and gets its content, and the
    // second would reach 120, so it keeps its least height.
    placement.column = least;
    for (size_t i = 0; i < panes.size(); ++i) {
        int& filled = used[size_t(least[i])];
        const int more = std::max(panes[i].content - panes[i].least, 0);
        placement.content.push_back(filled + more <= height);
        if (placement.content.back())
            filled += more;
    }
    return placement;
}

namespace {

// Per column: the widest of `widthOf` over its panes.
template <class WidthOf>
std::vector<int> ColumnWidths(const ColumnPlacement& placement,
                              const std::vector<SidePaneSizes>& panes, WidthOf widthOf)
{
    std::vector<int> widths;
    for (size_t i = 0; i < panes.size(); ++i) {
        const size_t column = size_t(placement.column[i]);
        // FirstFit numbers columns densely from 0, so the vector grows to the highest index seen.
        if (widths.size() <= column)
            widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], widthOf(panes[i]));
    }
    return widths;
}

int Sum(const std::vector<int>& values)
{
    int sum = 0;
    for (int value : values)
        sum += value;
    return sum;
}

} // namespace

namespace {

// The least heights drive the placement, and the content heights are kept so that spare room can
// still go to content.
std::vector<ColumnPaneHeights> LeastHeights(const std::vector<SidePaneSizes>& panes)
{
    std::vector<ColumnPaneHeights> heights;
    for (const SidePaneSizes& pane : panes)
        heights.push_back({pane.leastHeight, pane.contentHeight});
    return heights;
}

// The content height is passed as both least and content, so both first-fit passes in
// PlaceInColumns agree and the placement is always the one by content heights.
std::vector<ColumnPaneHeights> ContentHeights(const std::vector<SidePaneSizes>& panes)
{
    std::vector<ColumnPaneHeights> heights;
    for (const SidePaneSizes& pane : panes)
        heights.push_back({pane.contentHeight, pane.contentHeight});
    return heights;
}

int LeastWidthOf(const SidePaneSizes& pane)
{
    return pane.leastWidth;
}

} // namespace

int SideDockLeastWidth(int height, const std::vector<SidePaneSizes>& panes)
{
    // A pane higher than the dock fits no placement at all.
    if (std::any_of(panes.begin(), panes.end(),
                    [&](const SidePaneSizes& pane) { return pane.leastHeight > height; }))
        return -1;
    if (panes.empty())
        return 0;
    // The narrower of the two placements that PlanSideDock can choose.
    return std::min(Sum(ColumnWidths(PlaceInColumns(height, ContentHeights(panes)), panes,
                                     LeastWidthOf)),
                    Sum(ColumnWidths(PlaceInColumns(height, LeastHeights(panes)), panes,
                                     LeastWidthOf)));
}

SideDockPlan PlanSideDock(int width, int height, const std::vector<SidePaneSizes>& panes)
{
    SideDockPlan plan;
    plan.shown.assign(panes.size(), false);
    // Tries all the panes, then ever shorter prefixes of them; the first prefix that fits is the
    // plan.
    for (size_t count = panes.size(); count > 0; --count) {
        const std::vector<SidePaneSizes> kept(panes.begin(), panes.begin() + long(count));
        if (std::any_of(kept.begin(), kept.end(),
                        [&](const SidePaneSizes& pane) { return pane.leastHeight > height; }))
            continue;
        // Every pane with its content where the columns for that fit the width, else as
        // few columns as the least heights allow.
        ColumnPlacement placement = PlaceInColumns(height, ContentHeights(kept));
        if (Sum(ColumnWidths(placement, kept, LeastWidthOf)) > width)
            placement = PlaceInColumns(height, LeastHeights(kept));
        if (Sum(ColumnWidths(placement, kept, LeastWidthOf)) > width)
            continue;
        const std::vector<int> content =
            ColumnWidths(placement, kept, [](const SidePaneSizes& pane) {
                return std::max(pane.leastWidth, pane.contentWidth);
            });
        // From the least widths, the columns in their order widen to their content widths
        // while there is room.
        std::vector<int> widths = ColumnWidths(placement, kept, LeastWidthOf);
        // Each column takes what its content asks, capped by what is still free; the least widths
        // already fit, so the free width never goes below 0. Example, with width 300, least widths
        // 100 and 80 and content widths 150 and 200: the first column grows to 150, the second
        // gets the 70 left and becomes 150.
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] += std::min(content[c] - widths[c], width - Sum(widths));
        const int spare = width - Sum(widths);
        // The remainder is spread evenly, and the first `spare % n` columns take one pixel more: 7
        // spare pixels over 3 columns give 3, 2 and 2.
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] += spare / int(widths.size()) + (int(c) < spare % int(widths.size()) ? 1 : 0);
        plan.shown.assign(panes.size(), false);
        std::fill(plan.shown.begin(), plan.shown.begin() + long(count), true);
        // Hidden panes get column 0 and no content, so the vectors stay indexed by every pane
        // given.
        placement.column.resize(panes.size(), 0);
        placement.content.resize(panes.size(), false);
        plan.placement = placement;
        plan.columnWidth = widths;
        return plan;
    }
    // When no prefix fits, nothing is shown and columnWidth stays empty.
    plan.placement.column.assign(panes.size(), 0);
    plan.placement.content.assign(panes.size(), false);
    return plan;
}
