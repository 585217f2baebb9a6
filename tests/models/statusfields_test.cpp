/*
 * Checks the status bar's text formatters for the position, the value under the cursor or
 * selection, the file size, the byte order and the edit mode. Also checks AdaptiveFieldWidths,
 * which widens a field at once and narrows it slowly. The widths class reads a millisecond clock
 * passed in as a function. The test drives that clock by hand so that each step's elapsed time is
 * exact.
 */
#include "models/statusfields.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(StatusFieldsTest, Position)
{
    struct Case {
        uint64_t anchor, cursor, docStart;
        int base;
        const char* text;
    };
    // The base argument picks the number forms: 1 gives "10h", 2 gives "32d=20h" and 0 gives
    // "1,234,567d". A cursor alone is shown relative to the document. A selection adds docStart,
    // so 0x10 to 0x20 in a document at 0x1000 reads "1010h - 1020h". The anchor always comes
    // first, even when it is the larger offset.
    const Case cases[] = {
        {0x10, 0x10, 0x1000, 1, "Cursor: 10h"}, // the cursor is document-relative
        {0x10, 0x20, 0x1000, 1, "Selection: 1010h - 1020h"},
        {0x20, 0x10, 0, 2, "Selection: 32d=20h - 16d=10h"}, // anchor first
        {0, 0, 0, 2, "Cursor: 0d=0h"},
        {1234567, 1234567, 0, 0, "Cursor: 1,234,567d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusPositionText(c.anchor, c.cursor, c.docStart, c.base), c.text) << c.text;
}

TEST(StatusFieldsTest, Value)
{
    struct Case {
        uint64_t selected;
        std::vector<uint8_t> bytes;
        bool bigEndian;
        int base;
        const char* text;
    };
    // With nothing selected only the value of the bytes given is shown, and no bytes give 0. Up to
    // 8 selected bytes are read as one number in the byte order given, so 34 12 is 4660
    // little-endian and 13330 big-endian. Binary appears only up to 4 bytes, and 8-byte hex is
    // grouped in blocks of four digits. Beyond 8 bytes only the size is shown.
    const Case cases[] = {
        {0, {0x41}, false, 4, "65d=41h=1000001b"},
        {0, {}, false, 1, "0h"}, // the cursor past the end
        {1, {0xFF}, true, 0, "1 Byte: 255d"},
        {2, {0x34, 0x12}, false, 2, "2 Bytes: 4,660d=1234h"},
        {2, {0x34, 0x12}, true, 2, "2 Bytes: 13,330d=3412h"},
        {4, {1, 0, 0, 0}, false, 4, "4 Bytes: 1d=1h=1b"},
        {6, {1, 0, 0, 0, 0, 0}, false, 4, "6 Bytes: 1d=1h"}, // no binary past 4 bytes
        {8, {0, 0, 0, 0, 0, 0, 0, 0x80}, false, 1, "8 Bytes: 8000 0000 0000 0000h"},
        {8, {0, 0, 0, 0, 0, 0, 0, 0x80}, true, 1, "8 Bytes: 80h"},
        {9, {}, false, 4, "Size: 9d=9h"},
        {9, {}, false, 3, "Size: 9d=9h"},
        {1000, {}, false, 1, "Size: 3E8h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusValueText(c.selected, c.bytes, c.bigEndian, c.base), c.text) << c.text;
}

TEST(StatusFieldsTest, SizeByteOrderAndMode)
{
    // Without a file the size text is "No file", whatever else is given. The third argument picks
    // an exact count in the chosen base over a rounded size, so 1536 becomes "1.50 kB". A count of
    // one takes "byte" without the "s".
    EXPECT_EQ(StatusSizeText(false, 5, true, 0), "No file");
    EXPECT_EQ(StatusSizeText(true, 1, true, 0), "1d byte");
    EXPECT_EQ(StatusSizeText(true, 4096, true, 1), "1000h bytes");
    EXPECT_EQ(StatusSizeText(true, 0, true, 0), "0d bytes");
    EXPECT_EQ(StatusSizeText(true, 1536, false, 1), "1.50 kB");
    EXPECT_EQ(StatusSizeText(true, 1, false, 1), "1 byte");

    // Three blanks keep the field's width when there is no file.
    EXPECT_EQ(StatusByteOrderText(false, true), "   ");
    EXPECT_EQ(StatusByteOrderText(true, false), "Little");
    EXPECT_EQ(StatusByteOrderText(true, true), "Big");

    // The first argument shows whether a file is open, and the second gives "READ" whatever the
    // third says.
    EXPECT_EQ(StatusModeText(false, true, true), "   ");
    EXPECT_EQ(StatusModeText(true, true, true), "READ");
    EXPECT_EQ(StatusModeText(true, false, true), "INS");
    EXPECT_EQ(StatusModeText(true, false, false), "OVR");
}

TEST(StatusFieldsTest, WidthsWidenAtOnceAndNarrowSlowly)
{
    uint32_t now = 10000;
    // The first widths are the floors of the fields. The clock returns `now`, which the steps
    // below advance.
    AdaptiveFieldWidths widths({-1, 150, 150}, [&now] { return now; });

    EXPECT_FALSE(widths.Adapt(1, 100)); // never below the first width
    EXPECT_TRUE(widths.Adapt(1, 400));
    EXPECT_EQ(widths.Widths()[1], 400);

    struct Step {
        uint32_t later; // ms after the previous step
        int needed;
        bool changed;
        int width;
    };
    // A field narrows only after it has stood more than 800 ms, and it narrows by the elapsed
    // milliseconds divided by 200. It moves at most 50 pixels a step, never below the needed width
    // and never below its floor. Any change restarts the wait: the second step shrinks by 801 /
    // 200 = 4 pixels. The next step, 500 ms later, does nothing.
    const Step steps[] = {
        {800, 200, false, 400},   // stood 800 ms: not yet
        {1, 200, true, 396},      // 801 ms: 801 / 200 = 4 pixels
        {500, 200, false, 396},   // the change restarted the wait
        {20000, 200, true, 346},  // at most 50 a step
        {20000, 340, true, 340},  // at most the excess
        {0, 360, true, 360},      // wider again: at once
        {900, 100, true, 356},
        {20000, 100, true, 306},
        {20000, 100, true, 256},
        {20000, 100, true, 206},
        {20000, 100, true, 156},
        {20000, 100, true, 150},  // the first width is the floor
        {20000, 100, false, 150},
    };
    for (const Step& step : steps) {
        now += step.later;
        EXPECT_EQ(widths.Adapt(1, step.needed), step.changed) << step.width;
        EXPECT_EQ(widths.Widths()[1], step.width);
    }
    // Field 2 was never adapted, so it keeps its first width.
    EXPECT_EQ(widths.Widths()[2], 150);

    // The clock may wrap around.
    now = 0xFFFFFF00u;
    // From 0xFFFFFF00 to 0x300 the unsigned difference is 0x100 + 0x300 = 1024 ms. That gives 1024
    // / 200 = 5 pixels, so the width goes from 300 to 295.
    EXPECT_TRUE(widths.Adapt(2, 300));
    now = 0x00000300u;
    EXPECT_TRUE(widths.Adapt(2, 150));
    EXPECT_EQ(widths.Widths()[2], 295); // 1024 ms: 5 pixels
}

} // namespace
