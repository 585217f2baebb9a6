/*
 * Turns shown lines into text. Each line gets its address, then every column filled cell by cell
 * through the column's own formatter. A column always spans a whole line's cells, so blank places
 * keep later columns aligned.
 */
#include "models/shownlines.h"

#include <algorithm>

namespace {

void AppendColumn(const ShownColumn& column, const ShownLine& line, int lineBytes, uint64_t start,
                  uint64_t end, uint64_t bytesStart, const std::vector<uint8_t>& bytes,
                  wxString& out)
{
    // A cell holds at least one byte. With 16-byte lines, 2-byte cells, a gap of 4 and 12 bytes,
    // there are 8 cells: the first 2 are blank and cells 2 to 7 read from line.start on.
    const int bytesPerCell = std::max(1, column.bytesPerCell);
    const int cellsPerLine = lineBytes / bytesPerCell;
    const int firstCell = line.gap / bytesPerCell;
    const int cells = line.count / bytesPerCell;
    for (int cell = 0; cell < cellsPerLine; ++cell) {
        if (cell > 0 && column.spaced)
            out += ' ';
        if (cell > 0 && column.cellsPerGroup > 0 && cell % column.cellsPerGroup == 0)
            out += ' ';
        const int index = cell - firstCell;
        const uint64_t offset = line.start + uint64_t(index) * uint64_t(bytesPerCell);
        // The index test comes first, so a negative index's wrapped offset never counts. A cell
        // must also be wholly inside `bytes`.
        const bool shown = index >= 0 && index < cells && offset < end &&
                           offset + uint64_t(bytesPerCell) > start && offset >= bytesStart &&
                           offset - bytesStart + uint64_t(bytesPerCell) <= bytes.size();
        wxString text;
        if (shown)
            text = column.text(bytes.data() + (offset - bytesStart));
        // Short texts are padded to the cell width; longer ones are kept whole.
        text.Pad(size_t(std::max(0, column.charsPerCell - int(text.length()))));
        out += text;
    }
}

} // namespace

wxString RenderShownLines(const std::vector<ShownLine>& lines, int lineBytes,
                          const std::function<wxString(uint64_t lineStart)>& address,
                          const std::vector<ShownColumn>& columns, uint64_t start, uint64_t end,
                          uint64_t bytesStart, const std::vector<uint8_t>& bytes)
{
    wxString out;
    for (const ShownLine& line : lines) {
        wxString text;
        if (address)
            text = address(line.start);
        for (const ShownColumn& column : columns) {
            // There is no separator before the first column when the address text is empty.
            if (!text.empty())
                text += "  ";
            AppendColumn(column, line, lineBytes, start, end, bytesStart, bytes, text);
        }
        text.Trim(true);
        out += text + "\r\n";
    }
    return out;
}
