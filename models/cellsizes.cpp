/*
 * Packs each valid size into one sorted, duplicate-free entry, then picks as the first selection
 * the first entry tall enough for the font height's magnitude.
 */
#include "models/cellsizes.h"

#include <algorithm>
#include <cstdlib>

CellSizeList BuildCellSizeList(const std::vector<std::pair<int, int>>& matches, int fontHeight)
{
    CellSizeList list;
    for (const auto& [width, height] : matches) {
        if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF)
            continue;
        list.entries.push_back(uint32_t(height) << 16 | uint32_t(width));
    }
    std::sort(list.entries.begin(), list.entries.end());
    list.entries.erase(std::unique(list.entries.begin(), list.entries.end()), list.entries.end());
    if (list.entries.empty())
        return list;
    // A negative font height counts by its size, e.g. -14 and 14 both look for a height of 14 or
    // more.
    const long long wanted = std::llabs(static_cast<long long>(fontHeight));
    list.initial = 0;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        if (CellHeight(list.entries[i]) >= wanted) {
            list.initial = int(i);
            break;
        }
    }
    return list;
}
