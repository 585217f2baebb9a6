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

struct PlanCase {
    const char* what;
    int width;
    int height;
    std::vector<SidePaneSizes> panes;
    std::vector<bool> shown;
    std::vector<int> column;
    std::vector<int> columnWidth;
};

TEST(DockColumns, TheSideDockGivesWayAndUsesItsRoom)
{
    const PlanCase cases[] = {
        {"one column takes the whole width",
         300,
         400,
         {{100, 50, 150, 80}, {120, 50, 200, 80}},
         {true, true},
         {0, 0},
         {300}},
        // Two columns are needed for the heights, but only one fits the width: the last
        // pane goes.
        {"the last pane gives way to the width",
         150,
         100,
         {{100, 60, 100, 60}, {100, 60, 100, 60}},
         {true, false},
         {0, 0},
         {150}},
        {"two columns share the spare width",
         450,
         100,
         {{100, 60, 150, 60}, {100, 60, 200, 60}},
         {true, true},
         {0, 1},
         {200, 250}},
        // The content widths do not both fit: the first column widens first.
        {"the first column widens first",
         300,
         100,
         {{100, 60, 170, 60}, {100, 60, 250, 60}},
         {true, true},
         {0, 1},
         {170, 130}},
        // One column would do with the least heights, but the width has room for two that
        // show every pane's content.
        {"content heights in more columns where the width allows",
         450,
         200,
         {{100, 50, 150, 150}, {100, 50, 150, 150}},
         {true, true},
         {0, 1},
         {225, 225}},
        {"no pane fits the width", 50, 400, {{100, 50, 100, 50}}, {false}, {0}, {}},
        {"a pane higher than the dock gives way",
         300,
         100,
         {{100, 50, 100, 50}, {100, 150, 100, 150}},
         {true, false},
         {0, 0},
         {300}},
    };
    for (const PlanCase& c : cases) {
        const SideDockPlan plan = PlanSideDock(c.width, c.height, c.panes);
        EXPECT_EQ(plan.shown, c.shown) << c.what;
        EXPECT_EQ(plan.placement.column, c.column) << c.what;
        EXPECT_EQ(plan.columnWidth, c.columnWidth) << c.what;
    }
}

// The least width of a dock is the one at which the plan shows every pane, and one pixel less
// loses a pane.
TEST(DockColumns, TheLeastWidthShowsEveryPane)
{
    struct LeastCase {
        const char* what;
        int height;
        std::vector<SidePaneSizes> panes;
        int width;
    };
    const LeastCase cases[] = {
        {"one column", 400, {{100, 50, 150, 80}, {120, 50, 200, 80}}, 120},
        {"two columns for the heights", 100, {{100, 60, 100, 60}, {80, 60, 100, 60}}, 180},
        {"the least heights save a column",
         300,
         {{100, 50, 100, 80}, {200, 100, 100, 200}, {100, 50, 100, 80}},
         200},
    };
    for (const LeastCase& c : cases) {
        EXPECT_EQ(SideDockLeastWidth(c.height, c.panes), c.width) << c.what;
        const SideDockPlan plan = PlanSideDock(c.width, c.height, c.panes);
        EXPECT_EQ(plan.shown, std::vector<bool>(c.panes.size(), true)) << c.what;
        EXPECT_FALSE(PlanSideDock(c.width - 1, c.height, c.panes).shown.back()) << c.what;
    }
    EXPECT_EQ(SideDockLeastWidth(100, {}), 0);
    EXPECT_EQ(SideDockLeastWidth(100, {{100, 50, 100, 50}, {100, 150, 100, 150}}), -1);
}

} // namespace
