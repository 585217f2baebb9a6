/*
 * Computes the file map's picture in pixels and the colour of each stretch of the document on it.
 * Orient picks the axis and the length along from the size last given to SetSize. The rectangle,
 * marker and hit-test methods work in (along, across) terms and map back to x and y through the
 * orientation. Document offsets map onto pixels through the 128-bit Scale. ComputeBands is static
 * and needs only the document's segment list and the bar's length.
 */
#include "models/filemapgeometry.h"

#include <algorithm>
#include <cmath>

#include "document/hexdoc.h"
#include "document/segment.h"

namespace {

// The colour of a segment that begins at `docOffset` in `doc`.
MapBrush BrushOf(const HexDoc& doc, const Segment& segment, uint64_t docOffset)
{
    // A segment from another source is new content. A segment from the document's own source is
    // compared with where its bytes would sit if nothing had moved. Example: the document starts
    // at 100 in its source, and a segment at document offset 20 takes source bytes from 150. Its
    // unmoved offset is 120, which is below 150, so its bytes now lie earlier and it gets
    // MovedTowardStart.
    if (segment.m_pSource != doc.GetSource())
        return MapBrush::OtherSource;
    const uint64_t unmoved = doc.GetStartInSource() + docOffset;
    if (segment.m_nSourceOffset == unmoved)
        return MapBrush::InPlace;
    return segment.m_nSourceOffset > unmoved ? MapBrush::MovedTowardStart
                                             : MapBrush::MovedTowardEnd;
}

// A length of document bytes in pixels: products of 64-bit offsets and pixel counts need
// more than 64 bits.
uint64_t Scale(uint64_t value, uint64_t numerator, uint64_t denominator)
{
    // The product is formed in 128 bits before the division, because an offset of 2^62 times 8
    // pixels would already wrap in 64 bits.
    return uint64_t((unsigned __int128)value * numerator / denominator);
}

} // namespace

void FileMapGeometry::SetSize(int width, int height)
{
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
}

void FileMapGeometry::Orient(int alignMode)
{
    // Only the two orientation values force a direction. Any other mode, 0 included, lets the
    // longer side decide, and a square map comes out vertical.
    if (alignMode == kHorizontal || alignMode == kVertical)
        m_orientation = alignMode;
    else
        m_orientation = m_width > m_height ? kHorizontal : kVertical;
    m_along = m_orientation == kHorizontal ? m_width : m_height;
}

int FileMapGeometry::GetExtentAcross() const
{
    return m_orientation == kHorizontal ? m_height : m_width;
}

bool FileMapGeometry::HasBar() const
{
    // At these minimums the inner bar is one pixel long (7 - 6), and every marker falls on pixel
    // 3.
    return m_along >= 7 && GetExtentAcross() >= 10;
}

MapRect FileMapGeometry::FromAlongAcross(int along, int alongLength, int across,
                                         int acrossLength) const
{
    if (m_orientation == kHorizontal)
        return {along, across, alongLength, acrossLength};
    return {across, along, acrossLength, alongLength};
}

MapRect FileMapGeometry::GetBarRect() const
{
    // The outline keeps 2 pixels clear at each end along and 4 on each side across; the inner bar
    // and the bands sit one pixel further in.
    return FromAlongAcross(2, m_along - 4, 4, GetExtentAcross() - 8);
}

MapRect FileMapGeometry::GetInnerBarRect() const
{
    return FromAlongAcross(3, m_along - 6, 5, GetExtentAcross() - 10);
}

MapRect FileMapGeometry::GetBandRect(const MapBand& band) const
{
    return FromAlongAcross(band.along, band.length, 5, GetExtentAcross() - 10);
}

int FileMapGeometry::MarkerPosition(uint64_t offset, uint64_t docLength) const
{
    // Without a document, or without room along, every marker sits on the first inner pixel.
    if (docLength == 0 || m_along < 7)
        return 3;
    // Offsets from 0 to docLength map onto pixels 3 to m_along - 4, inside the inner bar. Example:
    // with m_along 107 and docLength 1000, offset 500 gives 500 * 100 / 1000 + 3 = 53.
    return int(Scale(offset, uint64_t(m_along - 7), docLength)) + 3;
}

std::array<MapPoint, 3> FileMapGeometry::GetMarker(Marker marker, uint64_t offset,
                                                    uint64_t docLength) const
{
    const int p = MarkerPosition(offset, docLength);
    // By (along, across): the selection's markers hang from the edge at across 0, those of
    // the shown part stand on the far edge; a start points back along the bar, an end on.
    const int side = marker == kSelectionStart || marker == kFirstVisible ? -3 : 3;
    const int far = GetExtentAcross() - 1;
    std::array<MapPoint, 3> points;
    // Each marker is a right triangle with three-pixel legs: its corner lies at (p, edge), one leg
    // runs along toward `side` and the other runs across into the map.
    if (marker == kSelectionStart || marker == kSelectionEnd)
        points = {MapPoint{p + side, 0}, MapPoint{p, 0}, MapPoint{p, 3}};
    else
        points = {MapPoint{p, far - 3}, MapPoint{p, far}, MapPoint{p + side, far}};
    // The points are built as (along, across), which is (x, y) on a horizontal map; a vertical map
    // swaps them.
    if (m_orientation == kVertical)
        for (MapPoint& point : points)
            point = {point.y, point.x};
    return points;
}

FileMapGeometry::Hit FileMapGeometry::HitTest(int x, int y, uint64_t docLength,
                                              uint64_t selectionStart, uint64_t selectionEnd,
                                              uint64_t& offset) const
{
    if (!HasBar() || docLength == 0)
        return kNothing;
    const MapRect inner = GetInnerBarRect();
    if (inner.Contains(x, y)) {
        // This is the inverse of MarkerPosition over the inner bar's length. With m_along 107 the
        // inner bar spans 101 pixels, so along 53 in a 1000-byte document gives 50 * 1000 / 101 =
        // 495.
        offset = Scale(docLength, uint64_t(AlongOf(x, y) - 3), uint64_t(m_along - 6));
        return kBar;
    }
    const int along = AlongOf(x, y);
    const int across = AcrossOf(x, y);
    // Marker hits count only in the selection markers' strip, across 0 to 3, which the inner bar
    // (from across 5) does not overlap.
    if (across < 0 || across >= 4)
        return kNothing;
    // The start marker's hit box is the four pixels before p, and the end marker's is the four
    // from p on; where they overlap, the start wins because it is tested first.
    const int startMark = MarkerPosition(selectionStart, docLength) - 4;
    if (along >= startMark && along < startMark + 4) {
        offset = selectionStart;
        return kSelectionStartMark;
    }
    const int endMark = MarkerPosition(selectionEnd, docLength);
    if (along >= endMark && along < endMark + 4) {
        offset = selectionEnd;
        return kSelectionEndMark;
    }
    return kNothing;
}

MapBands FileMapGeometry::ComputeBands(const HexDoc& doc, int lengthAlong)
{
    MapBands result;
    const uint64_t docLength = doc.GetSize();
    // The segments lie between the head and the tail, so a first segment equal to the tail means
    // there are none.
    const Segment* first = doc.GetHead()->m_pNext;
    if (docLength == 0 || lengthAlong < 7 || first == doc.GetTail())
        return result;
    result.base = BrushOf(doc, *first, 0);
    // Bytes map onto lengthAlong - 6 pixels starting at pixel 3, matching the inner bar.
    const double scale = double(lengthAlong - 6) / double(docLength);

    // Each run not in the bar's colour paints its pixels in document order, so a later run
    // covers an earlier one where both round to the same pixel, as drawing them would.
    constexpr uint8_t kUnpainted = 0xFF;
    // 0xFF is none of MapBrush's values, so it marks the pixels where the base colour shows
    // through.
    std::vector<uint8_t> pixels(size_t(lengthAlong), kUnpainted);
    auto paint = [&](uint64_t runStart, uint64_t runEnd, MapBrush brush) {
        if (brush == result.base)
            return;
        const int along = int(std::floor(double(runStart) * scale)) + 3;
        // A run shorter than a pixel still paints one: with scale 0.1, bytes 250 to 255 paint
        // pixel 28 alone.
        const int length = std::max(1, int(std::floor(double(runEnd - runStart) * scale)));
        for (int i = along; i < along + length && i < lengthAlong; ++i)
            pixels[size_t(i)] = uint8_t(brush);
    };

    uint64_t runStart = 0;
    uint64_t position = 0;
    MapBrush runBrush = result.base;
    // Neighbouring segments with the same brush extend one run, so a run closes only when the
    // brush changes.
    for (const Segment* s = first; s != doc.GetTail(); s = s->m_pNext) {
        const MapBrush brush = BrushOf(doc, *s, position);
        if (brush != runBrush) {
            paint(runStart, position, runBrush);
            runStart = position;
            runBrush = brush;
        }
        position += s->m_nLength;
    }
    // The last run closes at the document's end.
    paint(runStart, docLength, runBrush);

    // Equal neighbouring pixels join into one band, and unpainted stretches give no band.
    for (int i = 0; i < lengthAlong;) {
        int end = i + 1;
        while (end < lengthAlong && pixels[size_t(end)] == pixels[size_t(i)])
            ++end;
        if (pixels[size_t(i)] != kUnpainted)
            result.bands.push_back({i, end - i, MapBrush(pixels[size_t(i)])});
        i = end;
    }
    return result;
}
