// One column of a hex view (address, byte column, code-page text, UTF-16 text) and its cell
// geometry in line coordinates, before horizontal scrolling.
#pragma once

#include <array>
#include <cstdint>

class ViewSettings;

class DisplayPane {
public:
    enum Type {
        Empty = 0,
        Address = 1,
        CodePageText = 6,
        Utf16Text = 7,
        Number = 8,
    };
    // GetCellSpan flags: include the group gap after / before the run.
    enum SpanFlags {
        GapAfter = 4,
        GapBefore = 8,
    };

    // An address (1), code-page text (6) or UTF-16 text (7) pane; an address pane shows
    // `addressLength` characters.
    void Init(const ViewSettings& settings, int type, int charWidth, int cellMargin,
              int addressLength = 0);
    // A number column of `bytesPerCell` bytes a cell.
    void InitNumber(const ViewSettings& settings, int charWidth, int bytesPerCell, bool isSigned,
                    bool isFloat, int base, int cellMargin);
    void SetPosition(int x, int margin);

    int GetRight() const { return m_x + m_totalWidth; }
    bool IsAddress() const { return m_type == Address; }
    bool IsLaidOut() const { return m_type != Empty; }
    int GetCellX(int cell) const;
    // The x and the width of a run of cells, from the first cell's left margin to the end of
    // the last cell's characters.
    int GetCellSpan(int first, int count, int& width, int flags = 0) const;
    // The distance from the first cell to cell n.
    int GetCellOffset(int n) const;
    // The cell at line coordinate x, the digit within it (-1 left of the content, the
    // characters per cell right of it) and whether x lies in its right half.
    int HitTest(int x, int& digit, int& half) const;

    int m_x = 0;
    int m_contentLeft = 0;
    int m_contentWidth = 0;
    int m_totalWidth = 0;
    int m_charsPerCell = 0;
    int m_bytesPerCell = 0;
    int m_charWidth = 0;
    int m_cellsPerGroup = 1;
    int m_groupGap = 0;
    int m_cellsPerLine = 0;
    int m_type = Empty;
    int m_cellWidth = 0;
    int m_cellMargin = 0;
    bool m_bSigned = false;
    int m_base = 16;
    bool m_bFloat = false;
    uint64_t m_largestValue = 0;
    // The background colour (0x00BBGGRR).
    uint32_t m_background = 0;

private:
    void ComputeWidths();
};

// A view's panes: 0 address, 1 byte column, 2 code-page text, 3 UTF-16 text; the rest empty.
constexpr int kPaneCount = 10;
constexpr int kLaidOutPanes = 4;
using PaneArray = std::array<DisplayPane, kPaneCount>;

// Characters a number column needs for one cell of `bytesPerCell` bytes.
int NumberColumnChars(int bytesPerCell, bool isSigned, bool isFloat, int base);
