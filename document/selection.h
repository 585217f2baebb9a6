// A selection (anchor, cursor, active pane, digit) and a byte range.
#pragma once

#include <cstdint>

// Anchor and cursor are byte offsets in either order. A default selection has pane and digit at
// -1, while one built from an offset has both at 0.
struct Selection {
    uint64_t anchor = 0;
    uint64_t cursor = 0;
    int32_t pane = -1;
    int32_t digit = -1;

    Selection() = default;
    explicit Selection(uint64_t offset) : anchor(offset), cursor(offset), pane(0), digit(0) {}
    Selection(uint64_t anchorOffset, uint64_t cursorOffset, int32_t activePane, int32_t digitIndex)
        : anchor(anchorOffset), cursor(cursorOffset), pane(activePane), digit(digitIndex)
    {
    }

    void Set(uint64_t anchorOffset, uint64_t cursorOffset, int32_t activePane, int32_t digitIndex)
    {
        *this = Selection(anchorOffset, cursorOffset, activePane, digitIndex);
    }
    void SetCollapsed(uint64_t offset) { *this = Selection(offset); }

    // GetStart and GetEnd order the two ends, so anchor 10 with cursor 4 gives start 4, end 10 and
    // size 6.
    uint64_t GetStart() const { return anchor < cursor ? anchor : cursor; }
    uint64_t GetEnd() const { return anchor < cursor ? cursor : anchor; }
    uint64_t GetSize() const { return GetEnd() - GetStart(); }
    // A collapsed selection gives length 0.
    void GetStartLength(uint64_t& start, uint64_t& length) const
    {
        start = GetStart();
        length = GetSize();
    }
};

// [start, end), end excluded.
struct ByteRange {
    uint64_t start = 0;
    uint64_t end = 0;
};
