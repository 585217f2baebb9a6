/*
 * Checks RenderShownLines, which writes the lines of a view as text. Each line gets an optional
 * address, then the cells of each column, and ends with CR LF. A ShownLine gives the offset of a
 * line's first byte, the empty places in front of it and its byte count. Cells outside the range
 * to show, or past the bytes read, come out blank, keeping their width. The blanks keep later
 * columns and lines aligned.
 */
#include "models/shownlines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two hex digits per cell, cells separated by a blank, and groups of two cells.
ShownColumn HexColumn()
{
    ShownColumn column;
    column.charsPerCell = 2;
    column.spaced = true;
    column.cellsPerGroup = 2;
    column.text = [](const uint8_t* cell) { return wxString::Format("%02X", cell[0]); };
    return column;
}

// Shows only the first byte of each cell as a character, so with two-byte cells A B C D E F show
// as A C E.
ShownColumn TextColumn(int bytesPerCell)
{
    ShownColumn column;
    column.bytesPerCell = bytesPerCell;
    column.text = [](const uint8_t* cell) { return wxString(wxUniChar(cell[0])); };
    return column;
}

// Four hex digits, as the expected lines show.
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

// Two-byte cells stand where the view draws them: each line's cells from its first byte on,
// on a shifted first line behind its empty room in whole cells.
TEST(ShownLines, TwoByteCellsOverLinesOfEachShape)
{
    // Byte i is '0' + i, so every character shown names its offset.
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t('0' + i);
    struct {
        int lineBytes, shift;
        const char* expected;
    } cases[] = {
        {15, 0, "02468:<\r\n?ACEGIK\r\n"},
        {15, 1, "\r\n13579;=\r\n"},
        {15, 4, "     02\r\n468:<>@\r\n"},
        {16, 3, "      0\r\n3579;=?A\r\n"},
        {16, 0, "02468:<>\r\n@BDFHJLN\r\n"},
    };
    for (const auto& c : cases) {
        const int shift = c.shift;
        // With a shift, the first line holds `shift` bytes behind lineBytes - shift empty places,
        // and the second line starts right after them.
        const uint64_t second = shift > 0 ? uint64_t(shift) : uint64_t(c.lineBytes);
        // With 15 bytes a line and a shift of 4, the first line has 11 empty places. That is five
        // whole two-byte cells, so five blanks come before cells "0" and "2". With a shift of 1,
        // the single byte fills no whole cell and the first line is empty.
        const std::vector<ShownLine> lines = {
            {0, shift > 0 ? c.lineBytes - shift : 0, shift > 0 ? shift : c.lineBytes},
            {second, 0, c.lineBytes}};
        EXPECT_EQ(RenderShownLines(lines, c.lineBytes, nullptr, {TextColumn(2)}, 0, 32, 0, bytes),
                  c.expected)
            << c.lineBytes << " shift " << c.shift;
    }
}

TEST(ShownLines, CellsPastTheReadBytesStayBlank)
{
    const std::vector<ShownLine> lines = {{4, 0, 4}};
    const std::vector<uint8_t> two = {'E', 'F'};
    // Only two bytes were read, starting at offset 4, so the cells for 6 and 7 stay blank though
    // they lie inside the range 4 to 8.
    EXPECT_EQ(RenderShownLines(lines, 4, Address, {HexColumn()}, 4, 8, 4, two),
              "0004  45 46\r\n");
}

} // namespace
