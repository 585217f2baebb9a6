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

// A side pane's sizes for a dock plan, frame (caption, border and sash) included.
struct SidePaneSizes {
    int leastWidth;
    int leastHeight;
    int contentWidth;
    int contentHeight;
};

struct SideDockPlan {
    // Per pane, in the order given: whether it has room in the dock now.
    std::vector<bool> shown;
    // Per shown pane (others 0 and false): its column and whether it gets its content height.
    ColumnPlacement placement;
    // Per column: its width, sash included.
    std::vector<int> columnWidth;
};

// Plans a side dock of at most `width` x `height` pixels. The panes are placed in columns
// (PlaceInColumns) by their content heights where those columns fit the width, else in as
// few columns as their least heights allow; while their columns are wider than the dock, or
// a pane is higher, the last panes give way and are not shown. Each column is as wide as its
// widest content asks, the first columns first where the width has not room for all, and
// what the dock has beyond that goes to the columns evenly.
SideDockPlan PlanSideDock(int width, int height, const std::vector<SidePaneSizes>& panes);

// The least width at which PlanSideDock shows every pane in a dock `height` pixels high; 0
// without panes, -1 when a pane is higher than the dock.
int SideDockLeastWidth(int height, const std::vector<SidePaneSizes>& panes);
