// The picture of the file map, without a window: the bar along the longer side of the map,
// the bands that colour each stretch of the document by where its bytes come from, the
// markers of the selection and of the shown part, and what a point on the map hits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class HexDoc;

// Where a stretch of the document comes from.
enum class MapBrush : uint8_t {
    OtherSource,      // typed, pasted or inserted bytes
    InPlace,          // the document's own bytes where they were
    MovedTowardEnd,   // its own bytes, now later in the document than in the source
    MovedTowardStart, // its own bytes, now earlier
};

struct MapRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const MapRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct MapPoint {
    int x = 0, y = 0;
    bool operator==(const MapPoint& o) const { return x == o.x && y == o.y; }
};

// A stretch of the bar in one colour other than the bar's own, by pixels along it.
struct MapBand {
    int along = 0;
    int length = 0;
    MapBrush brush = MapBrush::InPlace;
};

// The bar's colour (that of the first segment) and the bands over it, merged so that
// neighbours differ: at most one band per pixel along the map.
struct MapBands {
    MapBrush base = MapBrush::InPlace;
    std::vector<MapBand> bands;
};

class FileMapGeometry {
public:
    enum Orientation { kHorizontal = 4, kVertical = 8 };
    enum Marker { kSelectionStart, kSelectionEnd, kFirstVisible, kViewEnd };
    // What HitTest found.
    enum Hit { kNothing = 0, kBar = 1, kSelectionStartMark = 2, kSelectionEndMark = 3 };

    // The map's size; the orientation and the length along keep what Orient last chose.
    void SetSize(int width, int height);
    // `alignMode` 0 lets the longer side decide, else it is the orientation.
    void Orient(int alignMode);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetOrientation() const { return m_orientation; }
    // L: pixels along the bar's axis, as last oriented.
    int GetLengthAlong() const { return m_along; }
    // A: pixels across it, now.
    int GetExtentAcross() const;
    // Too small a map shows no bar, only its white ground.
    bool HasBar() const;

    // The outlined bar, and inside its outline the part that hit tests count.
    MapRect GetBarRect() const;
    MapRect GetInnerBarRect() const;
    MapRect GetBandRect(const MapBand& band) const;

    // p(offset): the pixel along the map of a document offset.
    int MarkerPosition(uint64_t offset, uint64_t docLength) const;
    std::array<MapPoint, 3> GetMarker(Marker marker, uint64_t offset, uint64_t docLength) const;

    // `offset` gets the document offset hit (the bar) or the marker's offset.
    Hit HitTest(int x, int y, uint64_t docLength, uint64_t selectionStart,
                uint64_t selectionEnd, uint64_t& offset) const;

    // The bands of `doc` along a bar of `lengthAlong` pixels.
    static MapBands ComputeBands(const HexDoc& doc, int lengthAlong);

private:
    MapRect FromAlongAcross(int along, int alongLength, int across, int acrossLength) const;
    int AlongOf(int x, int y) const { return m_orientation == kHorizontal ? x : y; }
    int AcrossOf(int x, int y) const { return m_orientation == kHorizontal ? y : x; }

    int m_width = 0;
    int m_height = 0;
    int m_orientation = kHorizontal;
    int m_along = 0;
};
