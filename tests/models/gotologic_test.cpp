/*
 * Checks how a Go To value becomes a document offset under each origin, and that the cursor text
 * FormatGotoCursor writes parses back to the same number.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "models/gotologic.h"
#include "util/numformat.h"

namespace {

TEST(GotoLogic, OriginsTable)
{
    // A document of 100 bytes that starts at 0x1000 in its source.
    struct Case {
        uint64_t value;
        int origin;
        uint64_t cursor;
        bool ok;
        uint64_t offset;
    };
    // The two's complement of 10: forward by it from 50 lands on 40, but from 5 it would pass 0,
    // and the table expects the end, 100.
    const uint64_t minus10 = ~uint64_t{10} + 1;
    // Absolute values clamp into 0 to 100 around the 0x1000 start, and Forward, Backward and
    // FromEnd clamp too, but a FromStart value past 100 is refused, as are the unknown origins 5
    // and -1.
    const Case cases[] = {
        {0x1010, kGotoAbsolute, 0, true, 0x10},
        {0x0FFF, kGotoAbsolute, 50, true, 0},
        {0x2000, kGotoAbsolute, 50, true, 100},
        {0x1F, kGotoFromStart, 50, true, 0x1F},
        {100, kGotoFromStart, 0, true, 100},
        {101, kGotoFromStart, 0, false, 0},
        {10, kGotoForward, 50, true, 60},
        {80, kGotoForward, 50, true, 100},
        {minus10, kGotoForward, 50, true, 40},
        {minus10, kGotoForward, 5, true, 100},
        {10, kGotoBackward, 50, true, 40},
        {60, kGotoBackward, 50, true, 0},
        {10, kGotoFromEnd, 50, true, 90},
        {200, kGotoFromEnd, 50, true, 0},
        {1, 5, 50, false, 0},
        {1, -1, 50, false, 0},
    };
    for (const Case& c : cases) {
        GotoPlace place{c.cursor, 100, 0x1000};
        uint64_t offset = 0;
        EXPECT_EQ(ComputeGotoOffset(c.value, c.origin, place, offset), c.ok)
            << "value " << c.value << " origin " << c.origin;
        if (c.ok) {
            EXPECT_EQ(offset, c.offset) << "value " << c.value << " origin " << c.origin;
        }
    }
}

TEST(GotoLogic, CursorTextReadsBackAsTheSameNumber)
{
    for (uint64_t offset : {uint64_t{0}, uint64_t{0x1F}, UINT64_C(0xFEDCBA9876543210)}) {
        wxString text = FormatGotoCursor(offset);
        EXPECT_TRUE(text.StartsWith("x"));
        EXPECT_EQ(text, text.Lower());
        // Starting at 1 makes the offset 0 case prove that ParseUInt64 writes its result.
        uint64_t value = 1;
        ASSERT_TRUE(ParseUInt64(text, value)) << text;
        EXPECT_EQ(value, offset);
    }
}

} // namespace
