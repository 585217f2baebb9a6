// The order and the ends of the ranges a find command searches.
#include <gtest/gtest.h>

#include "document/search.h"
#include "tools/searchplan.h"

namespace {

using namespace SearchFlags;

// One planned pass, reduced to what the table compares: the region index and the offsets where the
// pass starts and stops. A backward pass has from above to. Equality and the stream operator let
// EXPECT_EQ compare whole plans and print them when they differ.
struct Pass {
    size_t region;
    uint64_t from, to;
    bool operator==(const Pass& other) const
    {
        return region == other.region && from == other.from && to == other.to;
    }
};

std::ostream& operator<<(std::ostream& out, const Pass& pass)
{
    return out << "{" << pass.region << ", " << pass.from << ", " << pass.to << "}";
}

// Copies the passes PlanSearch returns into Pass values, so that each expectation in the table is
// a plain triple.
std::vector<Pass> Plan(uint32_t flags, uint64_t start, uint64_t end, uint64_t length,
                       const std::vector<uint64_t>& sizes, size_t shown)
{
    std::vector<Pass> passes;
    for (const SearchPass& pass : PlanSearch(flags, start, end, length, sizes, shown))
        passes.push_back({pass.region, pass.from, pass.to});
    return passes;
}

TEST(SearchPlan, PassesAsTable)
{
    struct Case {
        const char* what;
        uint32_t flags;
        uint64_t start, end, length;
        std::vector<uint64_t> sizes;
        size_t shown;
        std::vector<Pass> expected;
    };
    // Each row gives the flags, the selection's start and end, the pattern length, the region
    // sizes, the shown region and the passes expected. A wrap pass stops length − 1 bytes past
    // where searching began. Forward from 50 with length 4, it runs from 0 to 53. Skipping a 50–54
    // selection starts at 54 and wraps to 57. Backward from 50, it wraps from 100 down to 47. The
    // ends are clamped to the region: a skip at 100 stays at 100, and a 500–600 selection in a
    // 100-byte document becomes 100.
    const Case cases[] = {
        // The wrap pass reaches 3 bytes past the start: a 4-byte match across it is found.
        {"forward", 0, 50, 50, 4, {100}, 0, {{0, 50, 100}, {0, 0, 53}}},
        {"forward skips the selected match", kSkipCurrent, 50, 54, 4, {100}, 0,
         {{0, 54, 100}, {0, 0, 57}}},
        {"forward skips one byte of an empty selection", kSkipCurrent, 50, 50, 4, {100}, 0,
         {{0, 51, 100}, {0, 0, 54}}},
        {"forward skip at the very end stays in the document", kSkipCurrent, 100, 100, 4, {100},
         0, {{0, 100, 100}, {0, 0, 100}}},
        // Backward passes begin at the very end: a match ending there is found.
        {"backward", kBackward, 50, 54, 4, {100}, 0, {{0, 50, 0}, {0, 100, 47}}},
        {"backward from the start", kBackward, 2, 2, 4, {100}, 0, {{0, 2, 0}, {0, 100, 0}}},
        {"no wrap", kNoWrap, 50, 50, 4, {100}, 0, {{0, 50, 100}}},
        {"no wrap backward", kBackward | kNoWrap, 50, 50, 4, {100}, 0, {{0, 50, 0}}},
        {"within the selection, its first byte included", kInSelection, 10, 20, 4, {100}, 0,
         {{0, 10, 20}}},
        {"within the selection backward", kInSelection | kBackward, 10, 20, 4, {100}, 0,
         {{0, 20, 10}}},
        {"other regions are not searched without the flag", 0, 5, 5, 1, {10, 20, 30}, 1,
         {{1, 5, 20}, {1, 0, 5}}},
        {"all regions forward from the second", kAllRegions, 5, 5, 1, {10, 20, 30}, 1,
         {{1, 5, 20}, {2, 0, 30}, {0, 0, 10}, {1, 0, 5}}},
        {"all regions backward from the second: second, first, third, rest of the second",
         kAllRegions | kBackward, 5, 5, 2, {10, 20, 30}, 1,
         {{1, 5, 0}, {0, 10, 0}, {2, 30, 0}, {1, 20, 4}}},
        {"all regions without wrap never returns to the shown one", kAllRegions | kNoWrap, 5, 5,
         1, {10, 20, 30}, 2, {{2, 5, 30}, {0, 0, 10}, {1, 0, 20}}},
        {"a selection past a shrunken document is clamped", 0, 500, 600, 1, {100}, 0,
         {{0, 100, 100}, {0, 0, 100}}},
        {"an empty pattern searches nothing", 0, 0, 0, 0, {100}, 0, {}},
    };
    // The row's name goes into the failure message, so a broken row is named.
    for (const Case& c : cases)
        EXPECT_EQ(Plan(c.flags, c.start, c.end, c.length, c.sizes, c.shown), c.expected)
            << c.what;
}

} // namespace
