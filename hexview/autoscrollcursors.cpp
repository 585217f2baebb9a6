/*
 * Autoscroll pointers and the origin marker are drawn from geometry. ShapeMask rasterises a
 * shape's arrow heads, each a triangle tested with cross-product signs, plus a centre dot on a
 * square, scaled from a 32-pixel design. The pointer image paints the mask black with a one-pixel
 * white outline and leaves the rest transparent, and GetAutoScrollCursor caches one wxCursor per
 * shape. The marker image draws the neutral shape's mask in dark grey on a light disc with a dark
 * rim, with the background colour outside the disc.
 */
#include "hexview/autoscrollcursors.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace ScrollMath;

namespace {

// Unit vectors of the eight directions, in the order of the shapes (y grows downward).
constexpr double kDiagonal = 0.70710678118654752;
// ArrowsOf's values index this table directly, so the eight directional shapes must be values 0 to
// 7 in this order, up first and then clockwise.
constexpr double kDirections[8][2] = {
    {0, -1}, {kDiagonal, -kDiagonal}, {1, 0}, {kDiagonal, kDiagonal},
    {0, 1},  {-kDiagonal, kDiagonal}, {-1, 0}, {-kDiagonal, -kDiagonal},
};

// The directions each shape shows.
std::vector<int> ArrowsOf(AutoScrollCursor shape)
{
    switch (shape) {
    case kCursorVerticalOnly:
        return {kCursorUp, kCursorDown};
    case kCursorHorizontalOnly:
        return {kCursorLeft, kCursorRight};
    case kCursorBoth:
        return {kCursorUp, kCursorRight, kCursorDown, kCursorLeft};
    // Every other shape is a single direction whose own value indexes kDirections.
    default:
        return {int(shape)};
    }
}

double Cross(double ax, double ay, double bx, double by, double px, double py)
{
    // This is the z part of (b − a) × (p − a); its sign tells which side of the line ab the point
    // p lies on.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Whether the point lies in an arrow head pointing along `dir` from a centre, its tip
// `reach` out, its base `base` out and `halfWidth` to each side.
bool InArrow(double px, double py, double cx, double cy, const double* dir, double reach,
             double base, double halfWidth)
{
    double tipX = cx + dir[0] * reach, tipY = cy + dir[1] * reach;
    double midX = cx + dir[0] * base, midY = cy + dir[1] * base;
    // The two base corners lie along the direction's perpendicular (−dir.y, dir.x), on each side
    // of the base point.
    double leftX = midX - dir[1] * halfWidth, leftY = midY + dir[0] * halfWidth;
    double rightX = midX + dir[1] * halfWidth, rightY = midY - dir[0] * halfWidth;
    double d1 = Cross(tipX, tipY, leftX, leftY, px, py);
    double d2 = Cross(leftX, leftY, rightX, rightY, px, py);
    double d3 = Cross(rightX, rightY, tipX, tipY, px, py);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // The point is inside when no two of the three signs disagree, and zeros count as inside, so
    // points on an edge belong to the arrow.
    return !(negative && positive);
}

// A mask of the shape on a square of `size` pixels: its arrows and a centre dot.
std::vector<bool> ShapeMask(AutoScrollCursor shape, int size)
{
    // For 32 pixels the centre is 15.5, between pixels; for the 31-pixel marker it is 15, on a
    // pixel.
    double centre = (size - 1) / 2.0;
    // The marker's scale is 31 / 32 ≈ 0.97, which puts its arrow tips 13 × 0.97 ≈ 12.6 pixels out.
    double scale = size / 32.0;
    std::vector<int> arrows = ArrowsOf(shape);
    std::vector<bool> mask(size_t(size * size), false);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool in = std::hypot(x - centre, y - centre) <= 2.0 * scale;
            for (int arrow : arrows)
                in = in || InArrow(x, y, centre, centre, kDirections[arrow], 13 * scale,
                                   6 * scale, 5 * scale);
            mask[size_t(y * size + x)] = in;
        }
    }
    return mask;
}

bool MaskAt(const std::vector<bool>& mask, int size, int x, int y)
{
    // Points off the square count as outside, so NextToMask needs no edge cases at the border.
    return x >= 0 && y >= 0 && x < size && y < size && mask[size_t(y * size + x)];
}

bool NextToMask(const std::vector<bool>& mask, int size, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (MaskAt(mask, size, x + dx, y + dy))
                return true;
    return false;
}

} // namespace

wxImage MakeAutoScrollCursorImage(AutoScrollCursor shape)
{
    const int size = kAutoScrollCursorSize;
    std::vector<bool> mask = ShapeMask(shape, size);
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool in = MaskAt(mask, size, x, y);
            // Pixels touching the mask, diagonals included, form the white outline that keeps the
            // black arrows visible on dark content.
            bool outline = !in && NextToMask(mask, size, x, y);
            unsigned char grey = in ? 0 : 255;
            image.SetRGB(x, y, grey, grey, grey);
            image.SetAlpha(x, y, in || outline ? 255 : 0);
        }
    }
    // On a 32-pixel image the hot spot is pixel 16, the pixel just past the 15.5 centre.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, size / 2);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, size / 2);
    return image;
}

const wxCursor& GetAutoScrollCursor(AutoScrollCursor shape)
{
    static std::array<std::unique_ptr<wxCursor>, kCursorCount> cursors;
    // A value past the table falls back to kCursorBoth.
    size_t index = size_t(shape) < cursors.size() ? size_t(shape) : size_t(kCursorBoth);
    // Each cursor is kept in the static array until the program ends, so the returned references
    // stay valid.
    if (!cursors[index])
        cursors[index] = std::make_unique<wxCursor>(
            MakeAutoScrollCursorImage(AutoScrollCursor(index)));
    return *cursors[index];
}

wxImage MakeAutoScrollMarkerImage(AutoScrollCursor neutral, const wxColour& background)
{
    const int size = kAutoScrollMarkerSize;
    std::vector<bool> mask = ShapeMask(neutral, size);
    double centre = (size - 1) / 2.0;
    wxImage image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = std::hypot(x - centre, y - centre);
            // With size 31, pixels more than 15.5 out take the background, so corner (0, 0), at
            // hypot(15, 15) ≈ 21.2, does. Pixels from 14 to 15.5 out form the dark rim.
            if (r > size / 2.0)
                image.SetRGB(x, y, background.Red(), background.Green(), background.Blue());
            else if (r > size / 2.0 - 1.5 || MaskAt(mask, size, x, y))
                image.SetRGB(x, y, 48, 48, 48);
            else
                image.SetRGB(x, y, 240, 240, 240);
        }
    }
    return image;
}
