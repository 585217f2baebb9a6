// The byte histogram's counts and display order, counted from a document range block by block.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class HexDoc;

struct HistogramData {
    static constexpr uint32_t kBlockSize = 0x100000;

    uint64_t counts[256];
    uint64_t largestCount;
    // The bytes that were counted: short of the range after a stop or an unreadable block.
    uint64_t bytesCounted;
    int32_t order[256];
    uint64_t skippedBytes; // unreadable bytes left out
    bool stopped;          // the user stopped the count

    HistogramData() { Reset(); }
    void Reset();

    // Counts the `size` bytes at `start` under a progress display titled "Building
    // Histogram..." with `message` (none for an empty range). `onBlock` runs after counted
    // blocks, at most every 100 ms, with the largest count already up to date. False when the
    // user stopped.
    bool Build(HexDoc& doc, uint64_t start, uint64_t size, const wxString& message,
               const std::function<void()>& onBlock = {}, uint32_t blockSize = kBlockSize);
    bool IsPartial() const { return stopped || skippedBytes != 0; }

    // 1 + the number of values with a strictly larger count.
    int Rank(int value) const;
    // The "Total" and "Rank" cells: empty for a value that does not occur.
    wxString TotalText(int value) const;
    wxString RankText(int value) const;

    // The sort key after a click on `column` with `current` in force (unchanged outside 0..4).
    static int NextSortKey(int current, int column);
    // Negative when value a goes before value b under `key`.
    int Compare(int key, int a, int b) const;

    // The height of bar `bar` in a plot `plotHeight` pixels high; -1 outside 0..255.
    int BarHeight(int bar, int plotHeight, bool logScale) const;
};

// The bar whose top lies nearest to (x, y), horizontal distance weighing more; the first of
// equal distances. `middle` and `height` give each bar's middle and height.
int ClosestPeak(int count, int x, int y, int plotBottom, const std::function<int(int)>& middle,
                const std::function<int(int)>& height);

// Adds one to counts[b] for every byte b of the block.
void CountBytes(const uint8_t* bytes, size_t n, uint64_t counts[256]);
