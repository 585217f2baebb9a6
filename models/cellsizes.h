// The cell sizes of a bitmap font as the font-size chooser lists them: each entry is the
// height shifted left by 16 bits, ORed with the width, so the list sorts by height, then width.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct CellSizeList {
    std::vector<uint32_t> entries; // ascending, each size once
    int initial = -1;              // the entry selected first; -1 when the list is empty
};

// `matches`: (width, height) of every size found, in any order, repeats allowed; a size that
// does not fit 16 bits, or is not positive, is left out. The first entry whose height is at
// least |fontHeight| is selected, else entry 0.
CellSizeList BuildCellSizeList(const std::vector<std::pair<int, int>>& matches, int fontHeight);

inline int CellWidth(uint32_t entry)
{
    return int(entry & 0xFFFF);
}
inline int CellHeight(uint32_t entry)
{
    return int(entry >> 16);
}
