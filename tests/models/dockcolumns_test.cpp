#include "models/dockcolumns.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    int height;
    std::vector<ColumnPaneHeights> panes;
    std::vector<int> column;
    std::vector<bool> content;
};

TEST(DockColumns, PanesGoWhereTheyFit)
{
    const Case cases[] = {
        {"all fit one column with their content",
         400,
         {{50, 80}, {100, 200}, {50, 80}},
         {0, 0, 0},
         {true, true, true}},
        {"nothing to place", 400, {}, {}, {}},
        // Content heights need two columns, least heights one: one column, and the room
        // left goes to the panes in their order.
        {"the least heights save a column",
         300,
         {{50, 80}, {100, 200}, {50, 80}},
         {0, 0, 0},
         {true, false, true}},
        // Both need two columns: the content heights decide, a later pane filling an earlier
        // column.
        {"a later pane fills an earlier column",
         300,
         {{60, 100}, {60, 100}, {200, 250}, {60, 100}},
         {0, 0, 1, 0},
         {true, true, true, true}},
        {"a pane higher than a column", 100, {{40, 50}, {80, 150}}, {0, 1}, {true, false}},
    };
    for (const Case& c : cases) {
        const ColumnPlacement placement = PlaceInColumns(c.height, c.panes);
        EXPECT_EQ(placement.column, c.column) << c.what;
        EXPECT_EQ(placement.content, c.content) << c.what;
    }
}

} // namespace
