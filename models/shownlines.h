// "As shown on screen" as text: the lines that hold a range, with the address and the columns
// the hex view shows, each cell as the view draws it. The view supplies the lines, the
// address texts and the cell texts; this only lays them out.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

// One column of cells after the address.
struct ShownColumn {
    int bytesPerCell = 1;
    int charsPerCell = 1;
    // A blank between each two cells (number columns), none in text columns.
    bool spaced = false;
    // A further blank after every this many cells; 0: no groups.
    int cellsPerGroup = 0;
    // The cell's text from its bytes in document order.
    std::function<wxString(const uint8_t* cell)> text;
};

// One shown line: its first offset, the empty byte places before it (a shifted first line)
// and its bytes.
struct ShownLine {
    uint64_t start = 0;
    int gap = 0;
    int count = 0;
};

// Each line: its address (when `address` is given), then the columns, each two blanks after
// the one before, each as wide as a whole line of `lineBytes` bytes. A cell shows only when it
// shares a byte with [start, end); other places are blank. Trailing blanks are dropped and
// every line ends in CR LF. `bytes` hold the document from `bytesStart` on, over every line.
wxString RenderShownLines(const std::vector<ShownLine>& lines, int lineBytes,
                          const std::function<wxString(uint64_t lineStart)>& address,
                          const std::vector<ShownColumn>& columns, uint64_t start, uint64_t end,
                          uint64_t bytesStart, const std::vector<uint8_t>& bytes);
