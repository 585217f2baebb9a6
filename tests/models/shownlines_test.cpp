#include "models/shownlines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

ShownColumn HexColumn()
{
    ShownColumn column;
    column.charsPerCell = 2;
    column.spaced = true;
    column.cellsPerGroup = 2;
    column.text = [](const uint8_t* cell) { return wxString::Format("%02X", cell[0]); };
    return column;
}

ShownColumn TextColumn(int bytesPerCell)
{
    ShownColumn column;
    column.bytesPerCell = bytesPerCell;
    column.text = [](const uint8_t* cell) { return wxString(wxUniChar(cell[0])); };
    return column;
}

wxString Address(uint64_t offset) { return wxString::Format("%04X", unsigned(offset)); }

const std::vector<uint8_t> kBytes = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};

TEST(ShownLines, CellsOutsideTheRangeAreBlankAndTheColumnsStayInPlace)
{
    const std::vector<ShownLine> lines = {{0, 0, 4}, {4, 0, 4}};
    const wxString text = RenderShownLines(lines, 4, Address, {HexColumn(), TextColumn(1)}, 2, 6,
                                           0, kBytes);
    EXPECT_EQ(text, "0000         43 44    CD\r\n"
                    "0004  45 46         EF\r\n");
}

TEST(ShownLines, AShiftedFirstLineAndTwoByteCellsWithoutAnAddress)
{
    // Line 0 holds one byte behind three empty places; the text column's cells hold two bytes.
    const std::vector<ShownLine> lines = {{0, 3, 1}, {1, 0, 4}};
    const wxString text =
        RenderShownLines(lines, 4, nullptr, {HexColumn(), TextColumn(2)}, 0, 5, 0, kBytes);
    EXPECT_EQ(text, "          41\r\n"
                    "42 43  44 45  BD\r\n");
}

TEST(ShownLines, CellsPastTheReadBytesStayBlank)
{
    const std::vector<ShownLine> lines = {{4, 0, 4}};
    const std::vector<uint8_t> two = {'E', 'F'};
    EXPECT_EQ(RenderShownLines(lines, 4, Address, {HexColumn()}, 4, 8, 4, two),
              "0004  45 46\r\n");
}

} // namespace
