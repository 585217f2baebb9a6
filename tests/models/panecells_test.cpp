#include "models/panecells.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Shape {
    int lineBytes, shift;
};

// UTF-16 cells over the first lines: where the cell of each offset starts, and whether the
// cell lies whole on its line.
TEST(PaneCellsTest, CellStartsFollowEachLinesStart)
{
    struct {
        const char* name;
        Shape shape;
        std::vector<int> starts;  // CellStart of offsets 0, 1, 2, ...
        std::vector<bool> inCell; // IsInCell of the same offsets
    } cases[] = {
        {"16 a line", {16, 0}, {0, 0, 2, 2, 4, 4}, {true, true, true, true, true, true}},
        {"line shift 1", {16, 1}, {0, 1, 1, 3, 3, 5}, {false, true, true, true, true, true}},
        {"line shift 3", {16, 3}, {0, 0, 2, 3, 3}, {true, true, false, true, true}},
        {"7 a line", {7, 0}, {0, 0, 2, 2, 4, 4, 6, 7, 7, 9, 9, 11, 11, 13, 14},
         {true, true, true, true, true, true, false, true, true, true, true, true, true, false,
          true}},
        {"7 a line, shift 2", {7, 2}, {0, 0, 2, 2, 4, 4, 6, 6, 8},
         {true, true, true, true, true, true, true, true, false}},
        {"no lines", {0, 5}, {0, 0, 2, 2, 4}, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        PaneCells cells(c.shape.lineBytes, c.shape.shift, 2);
        for (size_t offset = 0; offset < c.starts.size(); ++offset) {
            EXPECT_EQ(cells.CellStart(offset), uint64_t(c.starts[offset]))
                << c.name << " " << offset;
            EXPECT_EQ(cells.IsInCell(offset), c.inCell[offset]) << c.name << " " << offset;
        }
    }
}

TEST(PaneCellsTest, WholeCellsAndWidenedRanges)
{
    struct {
        const char* name;
        Shape shape;
        uint64_t start, end;
        std::vector<uint64_t> cells;       // whole cells in [start, end)
        uint64_t widenedStart, widenedEnd; // the range widened, limited to 20
    } cases[] = {
        {"inner range", {16, 0}, 1, 5, {2}, 0, 6},
        {"line shift 1", {16, 1}, 0, 6, {1, 3}, 0, 7},
        {"7 a line skips each line's last byte", {7, 0}, 0, 16, {0, 2, 4, 7, 9, 11, 14}, 0, 16},
        {"a range ending on a byte in no cell", {7, 0}, 3, 7, {4}, 2, 7},
        {"the limit cuts the last cell", {16, 0}, 18, 19, {}, 18, 20},
        {"past the limit", {16, 0}, 19, 21, {}, 18, 21},
        {"an empty range moves to its cell", {16, 1}, 4, 4, {}, 3, 3},
    };
    for (const auto& c : cases) {
        PaneCells cells(c.shape.lineBytes, c.shape.shift, 2);
        std::vector<uint64_t> seen;
        cells.ForEachCell(c.start, c.end, [&](uint64_t cell) { seen.push_back(cell); });
        EXPECT_EQ(seen, c.cells) << c.name;
        uint64_t start = c.start, end = c.end;
        cells.Widen(start, end, 20);
        EXPECT_EQ(start, c.widenedStart) << c.name;
        EXPECT_EQ(end, c.widenedEnd) << c.name;
    }
}

// Where each cell ends and the next begins over 15-byte lines, whose last byte has no cell:
// after a line's last cell comes cell 0 of the next line.
TEST(PaneCellsTest, TheNextCellFollowsALinesLastCellOnTheNextLine)
{
    struct {
        const char* name;
        Shape shape;
        uint64_t offset, cellEnd, nextCell;
    } cases[] = {
        {"line shift 1, the lone byte of line 0", {15, 1}, 0, 1, 1},
        {"line shift 1, a cell inside line 1", {15, 1}, 2, 3, 3},
        {"line shift 1, line 1's last cell", {15, 1}, 13, 15, 16},
        {"line shift 1, line 1's byte without a cell", {15, 1}, 15, 16, 16},
        {"line shift 1, line 2's last cell", {15, 1}, 29, 30, 31},
        {"line shift 3, line 0's cell", {15, 3}, 1, 2, 3},
        {"line shift 3, line 0's byte without a cell", {15, 3}, 2, 3, 3},
        {"line shift 3, line 1's last cell", {15, 3}, 15, 17, 18},
        {"no line shift", {15, 0}, 12, 14, 15},
        {"no lines", {0, 0}, 7, 8, 8},
        {"lines shorter than a cell", {1, 0}, 5, 6, 6},
    };
    for (const auto& c : cases) {
        PaneCells cells(c.shape.lineBytes, c.shape.shift, 2);
        EXPECT_EQ(cells.CellEnd(c.offset), c.cellEnd) << c.name;
        EXPECT_EQ(cells.NextCell(c.offset), c.nextCell) << c.name;
    }
}

// The cell before: on the same line, else the last whole cell of the line above, passing the
// byte a line's odd length leaves without a cell by.
TEST(PaneCellsTest, ThePreviousCellPassesTheBytesWithoutOneBy)
{
    struct {
        const char* name;
        Shape shape;
        uint64_t offset, previous;
    } cases[] = {
        {"inside a line", {16, 0}, 6, 4},
        {"from a cell's second byte", {16, 0}, 7, 4},
        {"the first cell stays", {16, 0}, 1, 0},
        {"no line shift, line 1's first cell", {15, 0}, 15, 12},
        {"no line shift, a line's byte without a cell", {15, 0}, 14, 12},
        {"line shift 1, line 1's first cell before a line without cells", {16, 1}, 1, 0},
        {"line shift 3, line 1's first cell", {16, 3}, 3, 0},
        {"line shift 4, line 1's first cell", {15, 4}, 4, 2},
        {"line shift 4, line 2's first cell", {15, 4}, 19, 16},
        {"lines shorter than a cell", {1, 0}, 5, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaneCells(c.shape.lineBytes, c.shape.shift, 2).PreviousCell(c.offset),
                  c.previous)
            << c.name;
}

// A line's cells are drawn from its left edge; line 0 of a shifted layout starts behind the
// room of its missing bytes in whole cells, so with odd room a cell's place is no byte column
// halved.
TEST(PaneCellsTest, CellsStandAtTheirPlacesOnTheirLines)
{
    struct {
        const char* name;
        Shape shape;
        uint64_t lineStart;
        std::vector<uint64_t> offsets; // the cell's offset at places 0, 1, 2, ...
        std::vector<int> places;       // the place of offsets lineStart, lineStart + 1, ...
    } cases[] = {
        {"no line shift", {16, 0}, 16, {16, 18, 20}, {0, 0, 1, 1, 2}},
        {"line shift 4 over 15: room for 5 cells and a byte", {15, 4}, 0, {0, 0, 0, 0, 0, 0, 2},
         {5, 5, 6, 6}},
        {"line shift 3 over 16: room for 6 cells and a byte", {16, 3}, 0, {0, 0, 0, 0, 0, 0, 0, 2},
         {6, 6, 7}},
        {"line shift 4 over 15, line 1", {15, 4}, 4, {4, 6}, {0, 0, 1}},
        {"a line's byte without a cell", {15, 0}, 0, {}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7}},
    };
    for (const auto& c : cases) {
        PaneCells cells(c.shape.lineBytes, c.shape.shift, 2);
        for (size_t place = 0; place < c.offsets.size(); ++place)
            EXPECT_EQ(cells.OffsetAtPlace(c.lineStart, int(place)), c.offsets[place])
                << c.name << " place " << place;
        for (size_t i = 0; i < c.places.size(); ++i)
            EXPECT_EQ(cells.CellPlace(c.lineStart + i), c.places[i]) << c.name << " " << i;
    }
}

// Behind the last byte of a document of odd length the caret stands after every byte, so an
// empty range there stays; anywhere else it moves to the start of its cell.
TEST(PaneCellsTest, AnEmptyRangeAtTheEndStaysBehindTheLastByte)
{
    for (int shift : {0, 1, 3}) {
        PaneCells cells(15, shift, 2);
        uint64_t start = 25, end = 25;
        cells.Widen(start, end, 25);
        EXPECT_EQ(start, 25u) << "shift " << shift;
        EXPECT_EQ(end, 25u) << "shift " << shift;
        start = end = 24;
        cells.Widen(start, end, 25);
        EXPECT_EQ(start, cells.CellStart(24)) << "shift " << shift;
    }
}

// Bytes laid into the cells from a cell on skip every byte without a cell, which takes what
// the caller gives for it, and end with the last byte laid.
TEST(PaneCellsTest, BytesLaidIntoCellsSkipTheBytesWithoutOne)
{
    struct {
        const char* name;
        Shape shape;
        int bytesPerCell;
        uint64_t start;
        std::string bytes;
        std::string run; // '.' where the caller's byte goes
    } cases[] = {
        {"line shift 1, across line 1's end", {15, 1}, 2, 11, "A0B0C0D0", "A0B0.C0D0"},
        {"line shift 1, ending on line 1's last cell", {15, 1}, 2, 11, "A0B0", "A0B0"},
        {"line shift 1, from line 0's lone byte", {15, 1}, 2, 0, "A0", ".A0"},
        {"line shift 3, across two line ends", {15, 3}, 2, 0,
         "aAbBcCdDeEfFgGhHiIjJ", "aA.bBcCdDeEfFgGhH.iIjJ"},
        {"line shift 3, from a byte without a cell", {15, 3}, 2, 2, "bB", ".bB"},
        {"an odd count fills half a cell", {15, 3}, 2, 15, "xyz", "xy.z"},
        {"cells of 4 over lines of 10", {10, 0}, 4, 4, "abcdefgh", "abcd..efgh"},
        {"lines shorter than a cell hold none", {1, 0}, 2, 0, "abc", "abc"},
        {"no lines", {0, 0}, 2, 3, "abcd", "abcd"},
    };
    for (const auto& c : cases) {
        PaneCells cells(c.shape.lineBytes, c.shape.shift, c.bytesPerCell);
        std::vector<uint64_t> asked;
        std::vector<uint8_t> run =
            cells.LayIntoCells(c.start, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                               c.bytes.size(), [&](uint64_t offset) {
                                   asked.push_back(offset);
                                   return uint8_t('.');
                               });
        EXPECT_EQ(std::string(run.begin(), run.end()), c.run) << c.name;
        // The caller is asked once for each byte without a cell, at its offset.
        std::vector<uint64_t> expected;
        for (size_t i = 0; i < c.run.size(); ++i)
            if (c.run[i] == '.')
                expected.push_back(c.start + i);
        EXPECT_EQ(asked, expected) << c.name;
    }
}

TEST(PaneCellsTest, WiderCellsAndOutOfRangeShapes)
{
    // Cells of 4 bytes over lines of 10: the last two bytes of each line have none.
    PaneCells words(10, 0, 4);
    std::vector<uint64_t> seen;
    words.ForEachCell(0, 30, [&](uint64_t cell) { seen.push_back(cell); });
    EXPECT_EQ(seen, (std::vector<uint64_t>{0, 4, 10, 14, 20, 24}));
    EXPECT_FALSE(words.IsInCell(9));
    EXPECT_EQ(words.CellStart(9), 8u);
    // A shift as long as the line is kept below it; no bytes per cell is one byte a cell.
    PaneCells clamped(4, 9, 0);
    EXPECT_EQ(clamped.GetBytesPerCell(), 1);
    EXPECT_EQ(clamped.LineStart(3), 3u);
    EXPECT_EQ(clamped.LineEnd(3), 7u);
    EXPECT_EQ(clamped.LineStart(2), 0u);
    // The largest offsets neither wrap nor divide by zero.
    PaneCells endless(0, 0, 2);
    EXPECT_EQ(endless.CellStart(~uint64_t(0)), ~uint64_t(0) - 1);
    EXPECT_TRUE(endless.IsInCell(~uint64_t(0) - 2));
}

} // namespace
