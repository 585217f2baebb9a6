// The byte histogram's counting, ranks, sort rule, bar heights and closest-peak hit test.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "tools/histogram.h"

namespace {

// Expands (value, count) runs in order; {{7, 10}, {1, 3}} gives ten 7s and then three 1s.
std::vector<uint8_t> Repeated(std::vector<std::pair<uint8_t, int>> runs)
{
    std::vector<uint8_t> bytes;
    for (auto [value, n] : runs)
        bytes.insert(bytes.end(), n, value);
    return bytes;
}

TEST(HistogramDataTest, CountsTheRangeAcrossBlocks)
{
    ScriptedPrompts prompts;
    // Offsets 0–9 hold 7, offsets 10–12 hold 1, offsets 13–17 hold 7, and offsets 18–19 hold 9.
    // The range from offset 2 with length 15 covers offsets 2–16, which is eight 7s, three 1s and
    // four 7s, so no 9 is counted.
    MemoryDoc m(Repeated({{7, 10}, {1, 3}, {7, 5}, {9, 2}}));
    HistogramData data;
    int blocksShown = 0;
    // The last argument is the block size, here 4 bytes. One progress dialog covers the whole
    // build.
    EXPECT_TRUE(data.Build(*m.doc, 2, 15, "doc", [&] { blocksShown++; }, 4));
    EXPECT_EQ(data.counts[7], 8u + 4u);
    EXPECT_EQ(data.counts[1], 3u);
    EXPECT_EQ(data.counts[9], 0u);
    EXPECT_EQ(data.largestCount, 12u);
    EXPECT_EQ(data.bytesCounted, 15u);
    EXPECT_FALSE(data.IsPartial());
    EXPECT_EQ(prompts.Texts("progress").size(), 1u);
}

TEST(HistogramDataTest, EmptyRangeOpensNoProgress)
{
    ScriptedPrompts prompts;
    MemoryDoc m({});
    HistogramData data;
    // An empty range succeeds without opening progress, and every query on it gives an empty text
    // or a height of 0.
    EXPECT_TRUE(data.Build(*m.doc, 0, 0, "doc"));
    EXPECT_TRUE(prompts.Texts("progress").empty());
    EXPECT_EQ(data.largestCount, 0u);
    EXPECT_EQ(data.TotalText(0), "");
    EXPECT_EQ(data.RankText(0), "");
    EXPECT_EQ(data.BarHeight(0, 100, false), 0);
}

TEST(HistogramDataTest, StopKeepsTheCountedBlocksConsistent)
{
    ScriptedPrompts prompts;
    // The cancel comes at the first progress update, after two 1000-byte blocks have been counted.
    // The loop then checks that the counts still add up, that largestCount matches them, and that
    // the percentages sum to 100.
    prompts.cancelProgressAtUpdate = 1;
    MemoryDoc m(ScrambledBytes(4096));
    HistogramData data;
    EXPECT_FALSE(data.Build(*m.doc, 0, 4096, "doc", {}, 1000));
    EXPECT_TRUE(data.stopped);
    EXPECT_TRUE(data.IsPartial());
    EXPECT_EQ(data.bytesCounted, 2000u);
    uint64_t sum = 0, largest = 0;
    double percent = 0;
    for (int v = 0; v < 256; v++) {
        sum += data.counts[v];
        largest = std::max(largest, data.counts[v]);
        if (data.counts[v])
            percent += 100.0 * data.counts[v] / data.bytesCounted;
        EXPECT_LE(data.BarHeight(v, 50, false), 50);
    }
    EXPECT_EQ(sum, data.bytesCounted);
    EXPECT_EQ(data.largestCount, largest);
    EXPECT_NEAR(percent, 100.0, 1e-9);
}

TEST(HistogramDataTest, UnreadableBlocksAreSkippedAndLeftOutOfTheTotal)
{
    ScriptedPrompts prompts;
    MemoryDoc m(Repeated({{1, 8}, {2, 8}, {3, 8}}));
    m.source->unreadableStart = 8;
    m.source->unreadableEnd = 16;
    // ClearCache drops the bytes the document has already read, so the next reads reach the source
    // with its unreadable range.
    m.doc->ClearCache();
    HistogramData data;
    // 8-byte blocks line up with the unreadable offsets 8–15, so exactly the block of 2s is
    // skipped. Percentages are taken of the 16 counted bytes, and the 8 ones give 50.00%.
    EXPECT_TRUE(data.Build(*m.doc, 0, 24, "doc", {}, 8));
    EXPECT_EQ(data.counts[2], 0u);
    EXPECT_EQ(data.skippedBytes, 8u);
    EXPECT_EQ(data.bytesCounted, 16u);
    EXPECT_TRUE(data.IsPartial());
    EXPECT_EQ(data.TotalText(1), "50.00%");
}

TEST(HistogramDataTest, EqualCountsShareARank)
{
    HistogramData data;
    data.counts[0x41] = 9;
    data.counts[0x42] = 9;
    data.counts[0x43] = 4;
    data.counts[0x44] = 1;
    data.bytesCounted = 23;
    // Equal counts share a rank and the next rank skips over them: 9 and 9 are both 1, 4 is 3, and
    // 1 is 4. A zero count has no rank. 1 of 23 is 4.3478%, shown with two integer digits as
    // "04.35%".
    EXPECT_EQ(data.RankText(0x41), "1");
    EXPECT_EQ(data.RankText(0x42), "1");
    EXPECT_EQ(data.RankText(0x43), "3");
    EXPECT_EQ(data.RankText(0x44), "4");
    EXPECT_EQ(data.RankText(0x45), "");
    EXPECT_EQ(data.TotalText(0x44), "04.35%");
}

TEST(HistogramDataTest, SortKeysFollowTheClicks)
{
    struct Case {
        int current, column, next;
    };
    // Columns 0–1 share key 1 and columns 2–4 share key 2, with the sign giving the direction.
    // Clicking the column of the current key flips the sign, a first click on column 4 starts at
    // -2, and columns 5 and -1 leave the key unchanged.
    const Case cases[] = {
        {0, 2, 2},   {2, 2, -2},  {-2, 2, 2}, {0, 4, -2}, {-2, 2, 2},
        {2, 3, -2},  {1, 0, -1},  {-1, 1, 1}, {0, 1, 1},  {-2, 4, 2},
        {2, 5, 2},   {2, -1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistogramData::NextSortKey(c.current, c.column), c.next)
            << c.current << " column " << c.column;
}

TEST(HistogramDataTest, CompareOrdersByKey)
{
    HistogramData data;
    data.counts[1] = 5;
    data.counts[2] = 9;
    data.counts[3] = 5;
    struct Case {
        int key, a, b, sign;
    };
    // Key 1 orders by byte value and key 2 by count, and negative keys reverse either order. Equal
    // counts (bytes 1 and 3, both 5) fall back to byte value in the same direction, and key 0
    // keeps everything equal.
    const Case cases[] = {
        {1, 1, 2, -1}, {-1, 1, 2, 1},  {2, 1, 2, -1}, {-2, 1, 2, 1},
        {2, 1, 3, -1}, {-2, 1, 3, 1},  {2, 2, 3, 1},  {0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const int r = data.Compare(c.key, c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.key << " " << c.a << " " << c.b;
    }
}

TEST(HistogramDataTest, BarHeights)
{
    HistogramData data;
    data.counts[0] = 1000;
    data.counts[1] = 1;
    data.counts[2] = 10;
    data.largestCount = 1000;
    struct Case {
        int bar;
        bool log;
        int height;
    };
    // Linear heights scale by largestCount, but a nonzero count never drops to 0: 1 of 1000 gives
    // 1 pixel, not 0.1. On the log scale, 1 gives 0, and 10 is a third of the way to 1000, giving
    // 34. Bars outside 0–255 give -1.
    const Case cases[] = {
        {0, false, 100}, {1, false, 1}, {2, false, 1}, {3, false, 0},
        {0, true, 100},  {1, true, 0},  {2, true, 34}, {-1, false, -1}, {256, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.BarHeight(c.bar, 100, c.log), c.height) << c.bar << " " << c.log;

    HistogramData ones;
    ones.counts[5] = 1;
    ones.largestCount = 1;
    // With the largest count equal to 1, a nonzero bar fills the whole height on the log scale.
    EXPECT_EQ(ones.BarHeight(5, 90, true), 90);
    EXPECT_EQ(ones.BarHeight(6, 90, true), 0);
}

TEST(HistogramDataTest, ClosestPeakWeighsHorizontalDistanceAndTakesTheFirstTie)
{
    // Bars 10 pixels apart, middles at 5, 15, 25, 35; plot bottom at 100.
    const std::vector<int> heights = {0, 60, 0, 60};
    auto middle = [](int b) { return 5 + 10 * b; };
    auto height = [&](int b) { return heights[b]; };
    struct Case {
        int x, y, bar;
    };
    const Case cases[] = {
        {15, 40, 1},  // on the top of bar 1
        {10, 40, 1},  // beside bar 1's top, far above bar 0's
        {20, 100, 2}, // between 1 and 2 at the bottom: the empty bar's top is there
        {20, 70, 1},  // as far from the tops of 1 and 2: the first wins
        {25, 40, 1},  // as far from the tops of 1 and 3: the first wins
        {0, 0, 1},    // far to the left: bar 0 is a little nearer across, much further down
    };
    // A bar's top is at (middle, 100 - height), so bars 0 and 2 peak on the bottom line at x 5 and
    // 25, and bars 1 and 3 peak at y 40. At (25, 40), bar 2 lies 60 pixels straight below and
    // loses to bar 1, which is only 10 pixels to the side.
    for (const Case& c : cases)
        EXPECT_EQ(ClosestPeak(4, c.x, c.y, 100, middle, height), c.bar) << c.x << "," << c.y;
}

} // namespace
