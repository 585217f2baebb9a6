/*
 * Checks that the cell sizes found for a font become a list with no duplicates, sorted by height
 * and then width. The initial entry is the first one whose height reaches the size of the font
 * height.
 */
#include "models/cellsizes.h"

#include <gtest/gtest.h>

namespace {

using Sizes = std::vector<std::pair<int, int>>; // (width, height)

TEST(CellSizes, ListedOnceInOrderWithTheFirstTallEnoughSelected)
{
    const struct {
        const char* name;
        Sizes matches;
        int fontHeight;
        Sizes expected;
        int initial;
    } cases[] = {
        {"duplicates once, sorted by height then width",
         {{8, 16}, {6, 12}, {8, 16}, {7, 16}, {4, 6}},
         12,
         {{4, 6}, {6, 12}, {7, 16}, {8, 16}},
         1},
        {"between two heights", {{6, 12}, {8, 16}}, 13, {{6, 12}, {8, 16}}, 1},
        {"a negative height counts by its size", {{6, 12}, {8, 16}}, -16, {{6, 12}, {8, 16}}, 1},
        {"taller than every size: entry 0", {{6, 12}, {8, 16}}, 40, {{6, 12}, {8, 16}}, 0},
        {"sizes that do not fit are left out",
         {{0, 12}, {6, 0}, {70000, 8}, {5, 10}},
         0,
         {{5, 10}},
         0},
        {"nothing found", {}, 12, {}, -1},
    };
    for (const auto& c : cases) {
        // Each entry is one packed number that CellWidth and CellHeight split back; a font height
        // of -16 picks 8x16, as 16 would.
        CellSizeList list = BuildCellSizeList(c.matches, c.fontHeight);
        Sizes listed;
        for (uint32_t entry : list.entries)
            listed.emplace_back(CellWidth(entry), CellHeight(entry));
        EXPECT_EQ(listed, c.expected) << c.name;
        EXPECT_EQ(list.initial, c.initial) << c.name;
    }
}

} // namespace
