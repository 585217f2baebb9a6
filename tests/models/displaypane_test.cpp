// Pane cell geometry over made-up character widths; no window is opened.
#include <gtest/gtest.h>

#include "models/displaypane.h"
#include "settings/viewsettings.h"

namespace {

// The byte column of 16 bytes: cells of 2 x 7 + 2 = 16 pixels, groups of 4 with 7-pixel gaps.
class BytePaneTest : public testing::Test {
protected:
    // The pane sits at 100 with a 10-pixel margin, which puts its content at 110. The
    // two-character cells give 16 pixels each, with 1 pixel of padding on either side of the text,
    // so GetCellX(0) is 111.
    BytePaneTest()
    {
        pane.InitNumber(settings, 7, 1, false, false, 16, 1);
        pane.SetPosition(100, 10);
    }

    ViewSettings settings;
    DisplayPane pane;
};

TEST_F(BytePaneTest, Widths)
{
    EXPECT_EQ(pane.m_charsPerCell, 2);
    EXPECT_EQ(pane.m_cellWidth, 16);
    EXPECT_EQ(pane.m_cellsPerGroup, 4);
    EXPECT_EQ(pane.m_contentLeft, 110);
    EXPECT_EQ(pane.m_contentWidth, 16 * 16 + 3 * 7);
    // The right edge adds the margin on both sides of the content, 2 x 10 pixels.
    EXPECT_EQ(pane.GetRight(), 100 + 16 * 16 + 3 * 7 + 20);
    EXPECT_EQ(pane.GetCellX(0), 111);
    EXPECT_EQ(pane.GetCellX(4), 111 + 64 + 7);
    EXPECT_EQ(pane.GetCellOffset(4), 64 + 7);
    EXPECT_EQ(pane.GetCellOffset(1), 16);
}

TEST_F(BytePaneTest, CellSpans)
{
    struct Case {
        int first, count, flags, x, width;
    };
    // A span starts at its first cell's left edge. The gap flags add the 7-pixel group gap only
    // where a group boundary lies inside the line, so there is none before cell 0 and none after
    // cell 15.
    const Case cases[] = {
        {0, 1, 0, 110, 16},
        {0, 0, 0, 110, 0},
        {0, 4, 0, 110, 48 + 1 + 14},
        {0, 4, DisplayPane::GapAfter, 110, 63 + 7},
        {4, 1, DisplayPane::GapBefore, 110 + 64, 16 + 7},
        {0, 1, DisplayPane::GapBefore, 110, 16},
        {12, 4, DisplayPane::GapAfter, 110 + 192 + 21, 63}, // no gap after the line's end
    };
    for (const Case& c : cases) {
        int width = -1;
        EXPECT_EQ(pane.GetCellSpan(c.first, c.count, width, c.flags), c.x) << c.first << "+" << c.count;
        EXPECT_EQ(width, c.width) << c.first << "+" << c.count;
    }
}

TEST_F(BytePaneTest, HitTests)
{
    struct Case {
        int x, cell, digit, half;
    };
    // Digit -1 means left of the content. A point in a group gap goes to the next group's first
    // cell. A point past the right edge clamps to cell 15, digit 2, right half.
    const Case cases[] = {
        {109, 0, -1, 0},            // left of the content
        {111, 0, 0, 0},
        {110 + 9, 0, 1, 1},         // second digit, right half
        {110 + 16, 1, 0, 0},
        {110 + 64 + 3, 4, 0, 0},    // in the gap: the next group's first cell
        {110 + 71, 4, 0, 0},
        {110 + 277, 15, 2, 1},      // right of the content
        {5000, 15, 2, 1},
    };
    for (const Case& c : cases) {
        int digit = -9;
        int half = -9;
        EXPECT_EQ(pane.HitTest(c.x, digit, half), c.cell) << c.x;
        EXPECT_EQ(digit, c.digit) << c.x;
        EXPECT_EQ(half, c.half) << c.x;
    }
}

TEST(DisplayPaneTest, TextAndAddressPanes)
{
    ViewSettings settings;
    settings.iLineBytes = 7;
    DisplayPane address;
    // An address pane has no bytes per cell, and its width is 8 characters of 10 pixels.
    address.Init(settings, DisplayPane::Address, 8, 0, 10);
    EXPECT_TRUE(address.IsAddress());
    EXPECT_EQ(address.m_bytesPerCell, 0);
    EXPECT_EQ(address.m_contentWidth, 80);
    EXPECT_EQ(address.m_background, settings.clrAdrBack);

    DisplayPane utf16;
    // With 7 bytes a line, UTF-16 gets 3 two-byte cells of 9 + 2 pixels each.
    utf16.Init(settings, DisplayPane::Utf16Text, 9, 1);
    EXPECT_EQ(utf16.m_cellsPerLine, 3); // the odd last byte has no cell
    EXPECT_EQ(utf16.m_bytesPerCell, 2);
    EXPECT_EQ(utf16.m_contentWidth, 3 * 11);

    settings.iLineBytes = 1;
    // One byte a line leaves no UTF-16 cell, so the width is 0 and a hit test anywhere returns
    // cell 0.
    utf16.Init(settings, DisplayPane::Utf16Text, 9, 1);
    EXPECT_EQ(utf16.m_contentWidth, 0);
    int digit = 0;
    int half = 0;
    EXPECT_EQ(utf16.HitTest(50, digit, half), 0);
}

TEST(DisplayPaneTest, NumberColumnCharacters)
{
    struct Case {
        int bytes;
        bool isSigned, isFloat;
        int base, chars;
    };
    // Signed 4-byte decimal needs 11 characters, a sign plus the 10 digits of the largest
    // magnitude.
    const Case cases[] = {
        {1, false, false, 16, 2}, {2, false, false, 10, 5},  {8, false, false, 16, 16},
        {8, false, false, 10, 20}, {4, true, false, 10, 11}, {1, false, false, 2, 8},
        {4, false, true, 10, 13},  {8, false, true, 10, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberColumnChars(c.bytes, c.isSigned, c.isFloat, c.base), c.chars)
            << c.bytes << " " << c.base;
    ViewSettings settings;
    DisplayPane signedWords;
    // Signed 2-byte words hold at most 0x7FFF, and in base 10 each cell forms a group of its own.
    signedWords.InitNumber(settings, 7, 2, true, false, 10, 1);
    EXPECT_EQ(signedWords.m_cellsPerGroup, 1);
    EXPECT_EQ(signedWords.m_cellsPerLine, 8);
    EXPECT_EQ(signedWords.m_largestValue, 0x7FFFu);
}

} // namespace
