/*
 * Lays out one column of the view (addresses, 8-bit text, UTF-16 text or numbers) in pixels: cells
 * per line, the width of each, and the gaps between groups of cells. Init or InitNumber set the
 * cell shape from the view settings and compute the widths. SetPosition then places the column;
 * GetCellX, GetCellSpan and HitTest measure from the content left that it sets.
 */
#include "models/displaypane.h"

#include <algorithm>

#include <wx/debug.h>

#include "settings/viewsettings.h"
#include "util/numformat.h"

namespace {

uint64_t LargestCellValue(int bytesPerCell, bool isSigned)
{
    // A signed cell leaves out its sign bit, so 1 signed byte gives 127; from 64 bits on all ones
    // are taken, as a shift by 64 is undefined.
    int bits = 8 * bytesPerCell - (isSigned ? 1 : 0);
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

} // namespace

// Two signed bytes in base 10, for example, give 32767, 5 digits, plus 1 for the sign: 6
// characters.
int NumberColumnChars(int bytesPerCell, bool isSigned, bool isFloat, int base)
{
    if (isFloat)
        return bytesPerCell == 4 ? 13 : 15;
    // Counted in integers: a floating-point logarithm can land a hair above a whole number.
    return CountDigits(LargestCellValue(bytesPerCell, isSigned), base) + (isSigned ? 1 : 0);
}

// The pane is reset first, so nothing of an earlier setup survives; an unknown type leaves it
// Empty and computes no widths.
void DisplayPane::Init(const ViewSettings& settings, int type, int charWidth, int cellMargin,
                       int addressLength)
{
    *this = DisplayPane();
    m_type = type;
    m_charWidth = charWidth;
    m_cellMargin = cellMargin;
    m_charsPerCell = 1;
    m_cellsPerGroup = 1;
    m_groupGap = 0;
    switch (type) {
    case Address:
        m_cellsPerLine = 1;
        m_bytesPerCell = 0;
        m_charsPerCell = addressLength;
        m_background = settings.clrAdrBack;
        break;
    case CodePageText:
        m_cellsPerLine = settings.iLineBytes;
        m_bytesPerCell = 1;
        m_background = settings.clrAnsiBack;
        break;
    case Utf16Text:
        // An odd number of line bytes leaves the last byte out of the UTF-16 pane.
        m_cellsPerLine = settings.iLineBytes / 2;
        m_bytesPerCell = 2;
        m_background = settings.clrUnicodeBack;
        break;
    default:
        wxFAIL_MSG("not a text or address pane type");
        m_type = Empty;
        return;
    }
    ComputeWidths();
}

void DisplayPane::InitNumber(const ViewSettings& settings, int charWidth, int bytesPerCell,
                             bool isSigned, bool isFloat, int base, int cellMargin)
{
    wxASSERT_MSG(bytesPerCell >= 1 && bytesPerCell <= 8, "number cells hold 1 to 8 bytes");
    *this = DisplayPane();
    m_type = Number;
    m_charWidth = charWidth;
    m_cellMargin = cellMargin;
    m_bytesPerCell = bytesPerCell;
    m_bSigned = isSigned;
    m_bFloat = isFloat;
    m_base = base;
    m_groupGap = settings.iGroupSpace;
    // Bytes left over by the division get no cell: 16-byte lines of 3-byte cells give 5.
    m_cellsPerLine = settings.iLineBytes / bytesPerCell;
    m_background = settings.clrTextBack;
    m_largestValue = LargestCellValue(bytesPerCell, isSigned);
    m_charsPerCell = bytesPerCell == 1 && !isSigned && !isFloat && base == 16
                         ? 2
                         : NumberColumnChars(bytesPerCell, isSigned, isFloat, base);
    // Unsigned cells group to 4 bytes: four single bytes, two 2-byte cells, a 4- or 8-byte cell
    // alone; signed cells each stand alone.
    m_cellsPerGroup = isSigned ? 1 : std::max(1, 4 / bytesPerCell);
    ComputeWidths();
}

void DisplayPane::ComputeWidths()
{
    m_cellWidth = m_charsPerCell * m_charWidth + 2 * m_cellMargin;
    // Gaps fall only between groups: 16 cells in groups of 4 have 3.
    m_contentWidth = m_cellsPerLine > 0
                         ? m_cellsPerLine * m_cellWidth +
                               ((m_cellsPerLine - 1) / m_cellsPerGroup) * m_groupGap
                         : 0;
    // Until SetPosition gives the margin.
    m_totalWidth = m_contentWidth;
}

void DisplayPane::SetPosition(int x, int margin)
{
    m_x = x;
    m_contentLeft = x + margin;
    // The margin is added on both sides of the content.
    m_totalWidth = m_contentWidth + 2 * margin;
}

int DisplayPane::GetCellX(int cell) const
{
    // Points at the cell's characters, past its own margin and the gaps of the groups before it.
    // With cell width 20, margin 2, groups of 4 and gap 8, cell 5 is at content left + 2 + 100 +
    // 8.
    return m_contentLeft + m_cellMargin + cell * m_cellWidth + (cell / m_cellsPerGroup) * m_groupGap;
}

int DisplayPane::GetCellSpan(int first, int count, int& width, int flags) const
{
    // x starts at the first cell's margin. One cell spans its whole width; more cells end at the
    // last one's characters, without its right margin.
    int x = GetCellX(first) - m_cellMargin;
    if (count <= 0)
        width = 0;
    else if (count == 1)
        width = m_cellWidth;
    else
        width = GetCellX(first + count - 1) + m_charsPerCell * m_charWidth - x;
    // The gap before counts only when the first cell opens a group that is not the line's first.
    if ((flags & GapBefore) && first > 0 && first % m_cellsPerGroup == 0) {
        x -= m_groupGap;
        width += m_groupGap;
    }
    // No gap follows the line's last cell.
    if ((flags & GapAfter) && first + count < m_cellsPerLine &&
        (first + count) % m_cellsPerGroup == 0)
        width += m_groupGap;
    return x;
}

int DisplayPane::GetCellOffset(int n) const
{
    return n * m_cellWidth + (n / m_cellsPerGroup) * m_groupGap;
}

int DisplayPane::HitTest(int x, int& digit, int& half) const
{
    // Clicks outside the content give the nearest end: left of it cell 0 with digit -1, right of
    // it the last cell past its last character.
    int lastCell = std::max(0, m_cellsPerLine - 1);
    half = 0;
    if (x < m_contentLeft) {
        digit = -1;
        return 0;
    }
    if (x >= m_contentLeft + m_contentWidth || m_cellWidth <= 0) {
        digit = m_charsPerCell;
        half = 1;
        return lastCell;
    }
    int position = x - m_contentLeft;
    // A group spans its cells and the gap after it, so the division finds the group and the place
    // within it.
    int groupSpan = m_cellsPerGroup * m_cellWidth + m_groupGap;
    int group = position / groupSpan;
    int inGroup = position % groupSpan;
    int cellInGroup = inGroup / m_cellWidth;
    // A place past the group's cells lies in its gap.
    if (cellInGroup >= m_cellsPerGroup) {
        // In the gap: the first cell of the next group.
        digit = 0;
        return std::min(lastCell, (group + 1) * m_cellsPerGroup);
    }
    int inCell = inGroup % m_cellWidth;
    int charWidth = std::max(1, m_charWidth);
    // inCell counts from the cell's left edge, margin included; with 8-pixel characters and inCell
    // 10, digit is (10 - 1) / 8 = 1, clamped to the cell's characters.
    digit = std::clamp((inCell - 1) / charWidth, 0, std::max(0, m_charsPerCell - 1));
    // In a cell 18 pixels wide, inCell 10 is past the middle, so half is 1.
    half = 2 * inCell > m_cellWidth ? 1 : 0;
    return std::min(lastCell, group * m_cellsPerGroup + cellInGroup);
}
