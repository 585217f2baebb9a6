// Which column of a dock each pane goes to, and which panes get the height that shows their
// content: display-free, so the rule is tested without a window.
#pragma once

#include <vector>

// A pane's heights in a column, its caption and sash included: the least its controls need
// and the one that shows its content (not below the least).
struct ColumnPaneHeights {
    int least;
    int content;
};

struct ColumnPlacement {
    // Per pane, in the order given: its column, from 0.
    std::vector<int> column;
    // Per pane: whether its column has room for its content height.
    std::vector<bool> content;
};

// Places the panes, in their order, each in the first column that still has room for it in
// columns `height` pixels high. The panes are placed by their content heights unless that
// takes more columns than their least heights do; then those columns that still have room
// give it to the panes in order. A pane higher than a column gets one of its own.
ColumnPlacement PlaceInColumns(int height, const std::vector<ColumnPaneHeights>& panes);
