/*
 * Counts how often each byte value occurs in a document range and derives from those counts the
 * histogram's rank and percentage cells, its sort order and its bar heights. Build clears the
 * counts, loads the range block by block through the document, passes each loaded block to
 * CountBytes and keeps largestCount current so that BarHeight can scale against it. Rank,
 * TotalText, Compare and BarHeight only read the counts, so they show whatever Build last counted,
 * a partial count included. ClosestPeak uses no counts, only the bar geometry its callers pass in.
 */
#include "tools/histogram.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "document/hexdoc.h"
#include "util/numformat.h"
#include "util/stopwatch.h"
#include "util/userprompts.h"

void HistogramData::Reset()
{
    std::fill(std::begin(counts), std::end(counts), 0);
    largestCount = bytesCounted = skippedBytes = 0;
    stopped = false;
    // order maps a bar position to a byte value; the identity puts value i at bar i.
    for (int i = 0; i < 256; i++)
        order[i] = i;
}

void CountBytes(const uint8_t* bytes, size_t n, uint64_t counts[256])
{
    // Four tables, so that runs of one value do not wait on their own increments.
    uint32_t part[4][256] = {};
    while (n > 0) {
        // 32-bit tables cannot overflow within a piece of this size.
        const size_t piece = std::min<size_t>(n, 0x40000000);
        size_t i = 0;
        // Four bytes per step, one to each table; the tail goes to table 0. For a piece of 10
        // bytes the loop covers bytes 0 to 7 and the tail covers bytes 8 and 9.
        for (; i + 4 <= piece; i += 4) {
            part[0][bytes[i]]++;
            part[1][bytes[i + 1]]++;
            part[2][bytes[i + 2]]++;
            part[3][bytes[i + 3]]++;
        }
        for (; i < piece; i++)
            part[0][bytes[i]]++;
        // The tables are folded into the 64-bit counts and zeroed after every piece, so each piece
        // starts them from 0 and stays under the 32-bit limit.
        for (int v = 0; v < 256; v++) {
            counts[v] += uint64_t(part[0][v]) + part[1][v] + part[2][v] + part[3][v];
            part[0][v] = part[1][v] = part[2][v] = part[3][v] = 0;
        }
        bytes += piece;
        n -= piece;
    }
}

bool HistogramData::Build(HexDoc& doc, uint64_t start, uint64_t size, const wxString& message,
                          const std::function<void()>& onBlock, uint32_t blockSize)
{
    Stopwatch watch(Stopwatch::HighResolution);
    std::fill(std::begin(counts), std::end(counts), 0);
    largestCount = bytesCounted = skippedBytes = 0;
    stopped = false;
    // A block size of 0 would never advance p, and loads are limited to kMaxLoad, so the size is
    // clamped to 1..kMaxLoad.
    blockSize = std::clamp<uint32_t>(blockSize, 1, HexDoc::kMaxLoad);

    std::unique_ptr<ProgressSink> progress;
    // With size 0 no progress is made, but the loop below then never runs, so the progress pointer
    // is never used.
    if (size > 0)
        progress = Prompts().StartProgress(size, message, "Building Histogram...", 1000);
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastBlockShown = Clock::now();
    for (uint64_t p = 0; p < size; p += blockSize) {
        // The last block may be short: 2.5 MiB in 1 MiB blocks gives 1 MiB, 1 MiB and 0.5 MiB.
        const uint32_t n = uint32_t(std::min<uint64_t>(blockSize, size - p));
        const uint8_t* bytes = doc.Load(start + p, n);
        // An unreadable block is counted as skipped and the count goes on with the next block.
        if (!bytes) {
            skippedBytes += n;
            continue;
        }
        CountBytes(bytes, n, counts);
        bytesCounted += n;
        largestCount = *std::max_element(std::begin(counts), std::end(counts));
        // The block's start offset is reported; false means the user stopped, which leaves the
        // counts so far and makes Build return false.
        if (!progress->UpdateProgress(p, true)) {
            stopped = true;
            break;
        }
        if (onBlock && Clock::now() - lastBlockShown >= std::chrono::milliseconds(100)) {
            onBlock();
            lastBlockShown = Clock::now();
        }
    }
    progress.reset();

    const double seconds = watch.StopSeconds();
    // The speed uses MB of 2^20 bytes and prints 0 when no time was measured.
    std::printf("Read %s in %0.2f seconds; %0.2f MB/s\n",
                FormatByteSize(bytesCounted).utf8_str().data(), seconds,
                seconds > 0 ? bytesCounted / seconds / 1048576 : 0.0);
    if (skippedBytes != 0)
        std::printf("Skipped %s unreadable bytes.\n",
                    FormatGroupedNumber(skippedBytes, 10).utf8_str().data());
    return !stopped;
}

int HistogramData::Rank(int value) const
{
    // Equal counts share a rank: with counts 5, 5 and 3, both values with 5 rank 1 and the value
    // with 3 ranks 3.
    int rank = 1;
    for (uint64_t c : counts)
        if (c > counts[value])
            rank++;
    return rank;
}

wxString HistogramData::TotalText(int value) const
{
    if (counts[value] == 0 || bytesCounted == 0)
        return wxString();
    // The format pads to two integer digits, so 5.3% shows as "05.30%".
    return wxString::Format("%05.2f%%", 100.0 * double(counts[value]) / double(bytesCounted));
}

wxString HistogramData::RankText(int value) const
{
    return counts[value] == 0 ? wxString() : wxString::Format("%d", Rank(value));
}

int HistogramData::NextSortKey(int current, int column)
{
    // Key 1 orders by value and key 2 by count; columns 0 and 1 give 1, columns 2 and 3 give 2,
    // column 4 gives -2. Clicking the column in force flips the sign: current 2 on column 2 gives
    // -2, and again gives 2.
    static const int kKeys[5] = {1, 1, 2, 2, -2};
    if (column < 0 || column > 4)
        return current;
    const int key = kKeys[column];
    return key == current ? -key : key;
}

int HistogramData::Compare(int key, int a, int b) const
{
    if (key == 1 || key == -1)
        return key * (a - b);
    if (key == 2 || key == -2) {
        // A positive count key puts smaller counts first, a negative one larger counts first;
        // equal counts fall back to value order in the key's direction. Any other key returns 0.
        if (counts[a] > counts[b])
            return key;
        if (counts[a] < counts[b])
            return -key;
        return key * (a - b);
    }
    return 0;
}

int HistogramData::BarHeight(int bar, int plotHeight, bool logScale) const
{
    if (bar < 0 || bar > 255)
        return -1;
    const int v = order[bar];
    if (v < 0 || v > 255)
        return 0;
    const uint64_t count = counts[v];
    if (largestCount == 0 || count == 0)
        return 0;
    double height;
    // Linear heights round up, so any non-zero count gets a pixel: count 1 of 1000 in a 200-pixel
    // plot gives ceil(0.2) = 1.
    if (!logScale)
        height = std::ceil(double(count) * plotHeight / double(largestCount));
    else if (largestCount == 1)
        height = plotHeight; // every count is the largest one
    else
        height = std::ceil(plotHeight * std::log(double(count)) / std::log(double(largestCount)));
    return std::min(int(height), plotHeight);
}

int ClosestPeak(int count, int x, int y, int plotBottom, const std::function<int(int)>& middle,
                const std::function<int(int)>& height)
{
    int best = -1;
    double bestDistance = 0;
    for (int b = 0; b < count; b++) {
        const double dx = middle(b) - x;
        const double dy = (plotBottom - height(b)) - y;
        // pow(dx*dx, 1.5) is |dx| cubed, so horizontal distance grows faster than vertical. With
        // count 0 the result is -1.
        const double distance = std::sqrt(std::pow(dx * dx, 1.5) + dy * dy);
        if (best < 0 || distance < bestDistance) {
            best = b;
            bestDistance = distance;
        }
    }
    return best;
}
