// The status bar's field texts and the adaptive width of its fields, free of any window.
// A number base is a mode of FormatNumberBases: 0 dec, 1 hex, 2 dec+hex, 3 oct, 4 dec+hex+bin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

// Field 1: "Cursor: " and the cursor's document offset when nothing is selected; otherwise
// "Selection: " and both ends as addresses in the source (the document starts at `docStart`),
// anchor first.
wxString StatusPositionText(uint64_t anchor, uint64_t cursor, uint64_t docStart, int base);

// Field 2. `selected` is the selection's size; `bytes` holds the byte at the cursor when
// nothing is selected, else the first min(size, 8) selected bytes in document order.
// Up to 8 bytes give "<n> Byte(s): " and their little-endian value (read in reverse with
// `bigEndian`); more give "Size: " and the size.
wxString StatusValueText(uint64_t selected, const std::vector<uint8_t>& bytes, bool bigEndian,
                         int base);

// Field 5: "No file" without a document; the exact count with " byte"/" bytes" in `base`, or
// the short size.
wxString StatusSizeText(bool hasDocument, uint64_t size, bool exact, int base);

// Field 3: "Little" or "Big"; three blanks without a view.
wxString StatusByteOrderText(bool hasView, bool bigEndian);

// Field 6: "READ", "INS" or "OVR"; three blanks without a view.
wxString StatusModeText(bool hasView, bool readOnly, bool insertMode);

// The widths of the fields: a field widens at once to what its text needs, and narrows only
// once its width has stood for more than 800 ms, by at most 50 pixels an update, never below
// its first width.
class AdaptiveFieldWidths {
public:
    // Milliseconds of a steady clock; only differences count, modulo 2^32.
    using Clock = std::function<uint32_t()>;

    AdaptiveFieldWidths(std::vector<int> initial, Clock clock);

    // Adapts field `field` to a text needing `needed` pixels; true when its width changed.
    bool Adapt(size_t field, int needed);
    // Sets the width of field `field` as it is.
    void Set(size_t field, int width) { m_widths[field] = width; }

    const std::vector<int>& Widths() const { return m_widths; }

    // A steady clock in milliseconds.
    static uint32_t SteadyMilliseconds();

private:
    std::vector<int> m_widths;
    std::vector<int> m_minimum;
    std::vector<uint32_t> m_changed;
    Clock m_clock;
};
