// The ranges one find command searches, in order: the shown document from the selection on,
// the other regions of the source when asked, and the wrap-around back to where it began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SearchPass {
    size_t region; // index in the view's list of documents
    // SearchRange's two ends: forward [from, to); backward (from above to) a match lying
    // within [to, from).
    uint64_t from;
    uint64_t to;
};

// The passes for the search flags `flags` (SearchFlags) with the selection
// [selectionStart, selectionEnd) in region `shownRegion` of regions of `regionSizes` bytes.
// Every match in the document is reachable: backward passes start at a region's very end, and
// the wrap-around pass overlaps the first pass's start by the pattern's length less one, so a
// match across the point where the search began is found too.
std::vector<SearchPass> PlanSearch(uint32_t flags, uint64_t selectionStart, uint64_t selectionEnd,
                                   uint64_t patternLength, const std::vector<uint64_t>& regionSizes,
                                   size_t shownRegion);
