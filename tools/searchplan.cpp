/*
 * Turns the find flags and the selection into the ordered list of SearchPass ranges that the
 * caller runs one after another. PlanSearch keeps no state, and a shown region out of range or an
 * empty pattern gives no passes at all.
 */
#include "tools/searchplan.h"

#include <algorithm>

#include "document/search.h"

std::vector<SearchPass> PlanSearch(uint32_t flags, uint64_t selectionStart, uint64_t selectionEnd,
                                   uint64_t patternLength, const std::vector<uint64_t>& regionSizes,
                                   size_t shownRegion)
{
    std::vector<SearchPass> passes;
    if (shownRegion >= regionSizes.size() || patternLength == 0)
        return passes;
    const bool backward = (flags & SearchFlags::kBackward) != 0;
    const uint64_t size = regionSizes[shownRegion];
    const uint64_t start = std::min(selectionStart, size);
    const uint64_t end = std::min(selectionEnd, size);
    // A match may begin up to this many bytes before the starting point and still reach past it,
    // so the wrap pass extends that far. Example: forward from start 10 with a 4-byte pattern, the
    // wrap covers [0, 13), which finds a match at 9..12.
    const uint64_t overlap = patternLength - 1;

    if (flags & SearchFlags::kInSelection) {
        // The whole selection, its first byte included: a match there lies within it.
        passes.push_back(backward ? SearchPass{shownRegion, end, start}
                                  : SearchPass{shownRegion, start, end});
        return passes;
    }

    SearchPass first{shownRegion, start, 0};
    SearchPass wrap{shownRegion, size, start > overlap ? start - overlap : 0};
    if (!backward) {
        uint64_t from = start;
        if (flags & SearchFlags::kSkipCurrent)
            from = start == end ? std::min(start + 1, size) : end;
        first = {shownRegion, from, size};
        wrap = {shownRegion, 0, std::min(from + overlap, size)};
    }

    const size_t count = (flags & SearchFlags::kAllRegions) ? regionSizes.size() : 1;
    passes.push_back(first);
    for (size_t step = 1; step < count; ++step) {
        // Other regions follow in turn modulo the count: from region 2 of 4, forward visits 3, 0,
        // 1 and backward visits 1, 0, 3.
        size_t region = backward ? (shownRegion + count - step) % count
                                 : (shownRegion + step) % count;
        uint64_t regionSize = regionSizes[region];
        passes.push_back(backward ? SearchPass{region, regionSize, 0}
                                  : SearchPass{region, 0, regionSize});
    }
    if (!(flags & SearchFlags::kNoWrap))
        passes.push_back(wrap);
    return passes;
}
