#include "models/dockcolumns.h"

#include <algorithm>

namespace {

// First fit by the heights `heightOf` gives; the columns' filled heights come back in `used`.
template <class HeightOf>
std::vector<int> FirstFit(int height, const std::vector<ColumnPaneHeights>& panes,
                          HeightOf heightOf, std::vector<int>& used)
{
    std::vector<int> column;
    used.clear();
    for (const ColumnPaneHeights& pane : panes) {
        const int need = heightOf(pane);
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
    const size_t contentColumns = used.size();
    std::vector<int> least = FirstFit(
        height, panes, [](const ColumnPaneHeights& pane) { return pane.least; }, used);
    if (used.size() >= contentColumns) {
        placement.content.assign(panes.size(), true);
        // A pane alone in its column may still not fit it.
        for (size_t i = 0; i < panes.size(); ++i)
            placement.content[i] = panes[i].content <= height;
        return placement;
    }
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
