// The hex view's painting decisions that need no device context: the colours of one cell and
// the outline of the selection in one pane. Painting asks these; tests check them as tables.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>

class DisplayPane;
class PaneCells;
class ViewSettings;
class oxPalette;
struct ViewGeometry;

// Colours are 0x00BBGGRR values.
struct CellColours {
    uint32_t text = 0;
    uint32_t back = 0;
    // The background is filled; otherwise the pane's background shows through.
    bool opaque = false;

    bool operator==(const CellColours& other) const
    {
        return text == other.text && back == other.back && opaque == other.opaque;
    }
};

// What decides a cell's colours: whether its first byte is selected or modified (comes from
// elsewhere than the document's own source), that byte's offset (its parity picks the
// even/odd colours), the value byte the palettes are looked up with, and the background of
// the pane it stands in.
struct CellFacts {
    bool selected = false;
    bool modified = false;
    uint64_t offset = 0;
    uint8_t value = 0;
    uint32_t paneBack = 0;
};

inline wxColour ToColour(uint32_t bgr)
{
    return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The palette's colour for a value byte.
uint32_t GetValueColor(const oxPalette& palette, uint8_t value);

// First match wins: selected, then modified (with bHighlightModified), then even/odd (with
// bEvenOddColors), then the text palette on the pane's background.
CellColours ChooseCellColours(const ViewSettings& settings, const CellFacts& facts);

// The colour that stands for "inverted" over a colour: inversion is drawn by filling with it,
// which looks the same on every backend.
uint32_t InvertColour(uint32_t bgr);
// A cell drawn inverted, as under the hover frame.
CellColours Inverted(const CellColours& colours);

// The x before horizontal scrolling and the width of the cells drawn over the bytes
// [from, to) of one line (from < to), kept to the pane's cells: what the frames and the
// selection's outline surround.
int CellsSpan(const DisplayPane& pane, const PaneCells& cells, uint64_t from, uint64_t to,
              int& width);

// The selection's outline in one pane: filled polygons of window points, none for an empty
// selection or one wholly out of view. A selection that starts inside a line and holds more
// than a line's bytes is one polygon; one of at most a line's bytes is one octagon per line it
// touches.
std::vector<std::vector<wxPoint>> SelectionPolygons(const ViewGeometry& geometry, int pane,
                                                    uint64_t anchor, uint64_t cursor);
