/*
 * Draws the hex view's text quickly while matching cairo's own rendering. GlyphImages renders each
 * glyph once through cairo into a coverage mask, and marks the mask exact only when blending it
 * reproduces cairo's pixels over test backgrounds and colours. GlyphRun::Add queues glyphs for
 * each call and flags the calls that must go through cairo, because an image is inexact or two
 * glyphs overlap. Flush then either blends masks straight into the target's image data or calls
 * cairo_show_glyphs, and uses wxDC::DrawText when there is no cairo context. The pixels of a glyph
 * blended over a uniform background are cached in its image for each colour pair.
 */
#include "toolkit/glyphrun_gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>
#include <wx/graphics.h>

#include "toolkit/fontface_gui.h"

namespace {

// The alpha byte of a 0xAARRGGBB pixel, set to full.
constexpr uint32_t kOpaque = 0xFF000000;

// The channels of two 32-bit pixels, and the pixels as bytes.
typedef uint16_t Channels __attribute__((vector_size(16)));
typedef uint8_t PixelBytes __attribute__((vector_size(8)));

// x * y / 255 in each lane, rounded as pixman rounds it.
inline Channels MulUn8(Channels x, Channels y)
{
    // 255 * 255 + 0x80 = 65153 still fits a 16-bit lane; adding t >> 8 and then shifting divides
    // by 255 with rounding: x = y = 128 gives t = 16512, then (16512 + 64) >> 8 = 64, the same as
    // 128 * 128 / 255 = 64.25 rounded.
    Channels t = x * y + 0x80;
    return (t + (t >> 8)) >> 8;
}

// An opaque colour (the channels of two pixels of it) over two pixels through coverages m0
// and m1, as pixman composites a glyph: each channel colour * m + pixel * (255 - m), both
// products rounded (the sum, which pixman saturates, never passes 255).
inline void OverTwo(uint32_t* pixels, Channels colour, uint16_t m0, uint16_t m1)
{
    // memcpy moves the two pixels into and out of the vector without aliasing casts.
    PixelBytes bytes;
    std::memcpy(&bytes, pixels, sizeof bytes);
    // The first four lanes are the first pixel's bytes, alpha included, and are weighted by m0;
    // the other four are the second pixel's, weighted by m1.
    Channels m = {m0, m0, m0, m0, m1, m1, m1, m1};
    // Alpha is blended like the colour bytes: the colour's full alpha weighted by m plus the
    // pixel's alpha weighted by 255 - m.
    Channels sum = MulUn8(colour, m) + MulUn8(__builtin_convertvector(bytes, Channels), 255 - m);
    // Converting back keeps the low 8 bits of each lane; the sum stays within 255, so nothing is
    // cut off.
    bytes = __builtin_convertvector(sum, PixelBytes);
    std::memcpy(pixels, &bytes, sizeof bytes);
}

// An opaque colour (0xFFRRGGBB) blended over `count` pixels through their coverage.
void BlendRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t colour)
{
    // The colour is written twice so that one vector holds it for both pixels of each pair.
    const uint32_t pair[2] = {colour, colour};
    PixelBytes bytes;
    std::memcpy(&bytes, pair, sizeof bytes);
    const Channels channels = __builtin_convertvector(bytes, Channels);
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        uint16_t m0 = coverage[x], m1 = coverage[x + 1];
        // A pair with no coverage is left alone. A fully covered pair is overwritten, which is
        // what the blend gives at m = 255: MulUn8(c, 255) = c and MulUn8(p, 0) = 0.
        if ((m0 | m1) == 0)
            continue;
        if ((m0 & m1) == 255)
            pixels[x] = pixels[x + 1] = colour;
        else
            OverTwo(pixels + x, channels, m0, m1);
    }
    // With an odd count one pixel is left over. It is blended as the first of a pair whose second
    // pixel is a scratch 0 at coverage 0, so nothing past the row is read or written.
    if (x < count && coverage[x]) {
        uint32_t last[2] = {pixels[x], 0};
        OverTwo(last, channels, coverage[x], 0);
        pixels[x] = last[0];
    }
}

uint32_t PixelOf(uint32_t bgr)
{
    // Reorders a colour with red in its low byte into an opaque 0xFFRRGGBB pixel: 0x0000FF becomes
    // 0xFFFF0000.
    return kOpaque | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

void SetCairoColour(cairo_t* cr, uint32_t bgr)
{
    // The low byte is red, as in PixelOf.
    cairo_set_source_rgb(cr, (bgr & 0xFF) / 255.0, (bgr >> 8 & 0xFF) / 255.0,
                         (bgr >> 16 & 0xFF) / 255.0);
}

// The pixels of `box` (from the glyph's origin) after cairo draws glyph `index` in `colour`
// over `background`, in an image of `format`.
std::vector<uint32_t> CairoDrawn(cairo_scaled_font_t* font, uint32_t index, const wxRect& box,
                                 cairo_format_t format, uint32_t background, uint32_t colour)
{
    // The result holds the box's pixels row after row, without the surface's stride padding.
    std::vector<uint32_t> pixels(size_t(box.width) * size_t(box.height));
    cairo_surface_t* surface = cairo_image_surface_create(format, box.width, box.height);
    // The surface is flushed before its data is written directly.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // A failed surface has no data; the empty vector tells callers that the drawing could not be
    // made.
    if (!data) {
        cairo_surface_destroy(surface);
        return {};
    }
    // The background is written as raw 32-bit pixels, and mark_dirty tells cairo that the data
    // changed behind its back.
    for (int y = 0; y < box.height; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(data + y * stride), box.width, background);
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    SetCairoColour(cr, colour);
    // The glyph's origin is placed at (-box.x, -box.y) so that the box's top-left corner lands on
    // the surface's (0, 0): a box from (-10, -20) puts the origin at (10, 20).
    cairo_glyph_t glyph = {index, double(-box.x), double(-box.y)};
    cairo_show_glyphs(cr, &glyph, 1);
    cairo_destroy(cr);
    // The flush makes cairo finish drawing before the data is read back.
    cairo_surface_flush(surface);
    for (int y = 0; y < box.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + y * stride), box.width,
                    pixels.begin() + ptrdiff_t(y) * box.width);
    cairo_surface_destroy(surface);
    return pixels;
}

// Whether every pixel of `box` in an image of `stride` bytes a row is `pixel`.
bool IsUniform(const unsigned char* data, int stride, const wxRect& box, uint32_t pixel)
{
    for (int y = box.y; y < box.y + box.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride) + box.x;
        // The XORs of a row are ORed together, so each row is tested with one branch.
        uint32_t differ = 0;
        for (int x = 0; x < box.width; ++x)
            differ |= row[x] ^ pixel;
        if (differ)
            return false;
    }
    return true;
}

} // namespace

// Holds its own reference to the scaled font, released in the destructor.
GlyphImages::GlyphImages(cairo_scaled_font_t* font) : m_pFont(cairo_scaled_font_reference(font)) {}

GlyphImages::~GlyphImages()
{
    cairo_scaled_font_destroy(m_pFont);
}

GlyphImages::Image& GlyphImages::Get(uint32_t glyph)
{
    // Images are indexed by glyph number and made on first request, and the vector grows to the
    // highest index asked for. Each Image sits behind a unique_ptr, so it keeps its address when
    // the vector grows, and the pointers GlyphRun holds stay valid.
    if (glyph >= m_images.size())
        m_images.resize(size_t(glyph) + 1);
    if (!m_images[glyph])
        m_images[glyph] = std::make_unique<Image>(Make(glyph));
    return *m_images[glyph];
}

GlyphImages::Image GlyphImages::Make(uint32_t index) const
{
    Image image;
    // A box well beyond the glyph's ink and the font's line: cairo's own drawing of the glyph
    // is taken from it, and checked over all of it.
    cairo_font_extents_t font;
    cairo_scaled_font_extents(m_pFont, &font);
    cairo_glyph_t glyph = {index, 0, 0};
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(m_pFont, &glyph, 1, &ink);
    // The margin is half the line height and at least 4 pixels: ascent 12 and descent 3 give
    // ceil(7.5) = 8.
    double margin = std::max(4.0, std::ceil((font.ascent + font.descent) / 2));
    // The box spans the ink, the origin, the advance and the font's ascent and descent, widened on
    // every side by the margin.
    int left = int(std::floor(std::min(ink.x_bearing, 0.0) - margin));
    int top = int(std::floor(std::min(ink.y_bearing, -font.ascent) - margin));
    int right = int(std::ceil(std::max(ink.x_bearing + ink.width, ink.x_advance) + margin));
    int bottom = int(std::ceil(std::max(ink.y_bearing + ink.height, font.descent) + margin));
    wxRect box(left, top, right - left, bottom - top);
    image.reach = box;
    // A box that is empty or wider or taller than 4096 pixels gives an image with no coverage that
    // is not exact, so Add sends its call to cairo.
    if (box.width <= 0 || box.height <= 0 || box.width > 4096 || box.height > 4096)
        return image;

    // The coverage: white over black, in the format that keeps every channel.
    const uint32_t black = kOpaque, white = 0xFFFFFFFF;
    // White on opaque black in ARGB32 makes every colour byte of a pixel equal to its coverage; a
    // failed drawing leaves the image inexact.
    std::vector<uint32_t> drawn =
        CairoDrawn(m_pFont, index, box, CAIRO_FORMAT_ARGB32, black, 0xFFFFFF);
    if (drawn.empty())
        return image;
    // x0 and y0 start past the box and x1 and y1 at -1, so x1 stays -1 when no pixel has ink.
    int x0 = box.width, y0 = box.height, x1 = -1, y1 = -1;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            uint32_t p = drawn[size_t(y) * size_t(box.width) + size_t(x)];
            uint32_t blue = p & 0xFF;
            // Coloured coverage (subpixel or colour glyphs) is not a single value.
            if ((p >> 16 & 0xFF) != blue || (p >> 8 & 0xFF) != blue)
                return image;
            // The blue byte is the coverage; the bounding box of the non-zero values becomes the
            // image.
            if (blue) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    // Ink at the edge of the box may go on beyond it.
    if (x1 >= 0 && (x0 == 0 || y0 == 0 || x1 == box.width - 1 || y1 == box.height - 1))
        return image;
    // With no ink the coverage stays empty, and the checks below then compare cairo's output with
    // the plain background.
    if (x1 >= 0) {
        image.left = box.x + x0;
        image.top = box.y + y0;
        image.width = x1 - x0 + 1;
        image.height = y1 - y0 + 1;
        // The coverage is copied out row by row, cropped to the inked box.
        image.coverage.resize(size_t(image.width) * size_t(image.height));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.coverage[size_t(y) * size_t(image.width) + size_t(x)] =
                    uint8_t(drawn[size_t(y0 + y) * size_t(box.width) + size_t(x0 + x)] & 0xFF);
    }

    // Blending must give what cairo draws, pixel for pixel, over other backgrounds and colours.
    struct Check {
        cairo_format_t format;
        uint32_t background;
        uint32_t colour;
    };
    // Two backgrounds in each format, each with its own colour, so that the comparison covers both
    // formats and several channel values.
    const Check checks[] = {
        {CAIRO_FORMAT_RGB24, 0xFF2040E0, 0x5D9C1E},
        {CAIRO_FORMAT_RGB24, white, 0x800000},
        {CAIRO_FORMAT_ARGB32, 0xFFF0C010, 0x1EE07B},
        {CAIRO_FORMAT_ARGB32, 0x80402010, 0x102030},
    };
    for (const Check& check : checks) {
        std::vector<uint32_t> expected =
            CairoDrawn(m_pFont, index, box, check.format, check.background, check.colour);
        if (expected.empty())
            return image;
        // The mask is blended into a copy filled with the background, at the image's place in the
        // box, and compared with cairo's pixels over the whole box, so any ink cairo puts outside
        // the mask also fails the check.
        std::vector<uint32_t> blended(expected.size(), check.background);
        for (int y = 0; y < image.height; ++y)
            BlendRow(&blended[size_t(image.top - box.y + y) * size_t(box.width) +
                              size_t(image.left - box.x)],
                     &image.coverage[size_t(y) * size_t(image.width)], image.width,
                     PixelOf(check.colour));
        // An RGB24 pixel's top byte carries nothing, so only the colour bytes are compared for
        // that format.
        const uint32_t keep = check.format == CAIRO_FORMAT_RGB24 ? 0xFFFFFF : 0xFFFFFFFF;
        for (size_t i = 0; i < blended.size(); ++i)
            if ((blended[i] ^ expected[i]) & keep)
                return image;
    }
    // Only once all four checks pass is the image exact, and its reach shrinks from the search box
    // to the inked box.
    image.exact = true;
    image.reach = wxRect(image.left, image.top, image.width, image.height);
    return image;
}

const uint32_t* GlyphImages::Image::PaintedOver(uint32_t background, uint32_t colour)
{
    // Bytes may each have a colour of their own: a hex digit is drawn in the colours of the
    // bytes it starts or ends, and over a few backgrounds.
    constexpr size_t kKept = 128;
    // Inexact or inkless images have nothing to cache; a null result makes Flush blend the mask
    // instead.
    if (!exact || coverage.empty())
        return nullptr;
    // The background in the high half and the colour in the low half give one key for each pair.
    const uint64_t key = uint64_t(background) << 32 | colour;
    auto found = m_painted.find(key);
    if (found != m_painted.end())
        return found->second.data();
    // Once 128 pairs are stored no more are added, and the caller blends directly instead.
    if (m_painted.size() == kKept)
        return nullptr;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), background);
    for (int y = 0; y < height; ++y)
        BlendRow(&pixels[size_t(y) * size_t(width)], &coverage[size_t(y) * size_t(width)], width,
                 colour);
    // The pixels are moved into the map and entries are never removed, so the returned pointer is
    // to the stored pixels.
    return m_painted.emplace(key, std::move(pixels)).first->second.data();
}

void GlyphRun::Add(const wchar_t* text, const int* x, int count, int y, uint32_t colour)
{
    if (count <= 0)
        return;
    // Each Add gets the next call number; its entry in m_cairoCalls tells Flush whether the whole
    // call must be drawn through cairo.
    const int call = int(m_cairoCalls.size());
    const size_t first = m_glyphs.size();
    bool cairo = false;
    // Glyph images are placed relative to the baseline, which lies one ascent below y.
    const int baseline = y + m_face.GetMetrics().ascent;
    for (int i = 0; i < count; ++i) {
        // Each wchar_t unit goes through GlyphOf, whose cache covers units below 0x10000.
        uint32_t index = m_face.GlyphOf(uint32_t(text[i]));
        // Without a glyph, or without a cairo-backed image store, an entry has no image: both of
        // Flush's cairo paths skip it, and only the DrawText path draws it.
        GlyphImages::Image* image = index != FontFace::kNoGlyph && m_face.m_pImages
                                        ? &m_face.m_pImages->Get(index)
                                        : nullptr;
        m_glyphs.push_back({text[i], index, image, x[i], y, colour, call});
        if (!image)
            continue;
        // One inexact image sends the whole call to cairo, and once set the flag stays set for
        // that call.
        cairo = cairo || !image->exact;
        wxRect reach = image->reach;
        reach.Offset(x[i], baseline);
        // Overlapping glyphs of one call are added up by cairo before they are drawn.
        for (size_t j = first; j < m_glyphs.size() - 1 && !cairo; ++j) {
            // Each earlier imaged glyph of this call is tested against the new one; the loop stops
            // at the first overlap.
            const Glyph& other = m_glyphs[j];
            if (!other.image)
                continue;
            wxRect otherReach = other.image->reach;
            otherReach.Offset(other.x, baseline);
            cairo = reach.Intersects(otherReach);
        }
        // m_bounds gathers the reach of every imaged glyph, for Touches.
        m_bounds.Union(reach);
    }
    // The flag is pushed even when no glyph had an image, so call numbers and flags stay in step.
    m_cairoCalls.push_back(cairo);
}

bool GlyphRun::Touches(const wxRect& rect) const
{
    // The gathered bounds reject most rectangles at once; otherwise each imaged glyph's reach is
    // placed at its own baseline and tested.
    if (!m_bounds.Intersects(rect))
        return false;
    const int ascent = m_face.GetMetrics().ascent;
    for (const Glyph& glyph : m_glyphs) {
        if (!glyph.image)
            continue;
        wxRect reach = glyph.image->reach;
        reach.Offset(glyph.x, glyph.y + ascent);
        if (reach.Intersects(rect))
            return true;
    }
    return false;
}

void GlyphRun::Flush(wxDC& dc)
{
    if (m_glyphs.empty())
        return;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_scaled_font_t* font = m_face.m_pScaledFont;
    cairo_t* cr = gc && font ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    // Without a graphics context or a cairo font, every queued character is drawn with DrawText in
    // its own colour, whether the font has a glyph or not, and the queue is emptied.
    if (!cr) {
        for (const Glyph& glyph : m_glyphs) {
            uint32_t c = glyph.colour;
            dc.SetTextForeground(wxColour(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
            dc.DrawText(wxString(glyph.character), glyph.x, glyph.y);
        }
        m_glyphs.clear();
        m_cairoCalls.clear();
        m_bounds = wxRect();
        return;
    }

    // Blending straight into the target needs an image in a 32-bit format that device units
    // map onto one to one, drawn over, with a clip of whole pixels.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double offsetX = 0, offsetY = 0, scaleX = 0, scaleY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_format_t format = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE
                                ? cairo_image_surface_get_format(target)
                                : CAIRO_FORMAT_INVALID;
    // Any transform, device offset or scale, a pushed group, an operator other than OVER, or a
    // target that is not a 32-bit image rules out direct blending.
    bool blend = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_get_group_target(cr) == target &&
                 cairo_get_operator(cr) == CAIRO_OPERATOR_OVER &&
                 (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32) &&
                 matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 &&
                 matrix.x0 == 0 && matrix.y0 == 0 && offsetX == 0 && offsetY == 0 && scaleX == 1 &&
                 scaleY == 1;
    std::vector<wxRect> clips;
    if (blend) {
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        // The clip must be expressible as rectangles, each on whole pixels; otherwise blending is
        // off.
        blend = list->status == CAIRO_STATUS_SUCCESS;
        for (int i = 0; blend && i < list->num_rectangles; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            blend = r.x == std::floor(r.x) && r.y == std::floor(r.y) &&
                    r.width == std::floor(r.width) && r.height == std::floor(r.height);
            clips.emplace_back(int(r.x), int(r.y), int(r.width), int(r.height));
        }
        cairo_rectangle_list_destroy(list);
    }
    unsigned char* data = nullptr;
    int stride = 0;
    wxRect surface;
    if (blend) {
        // The target is flushed so that cairo's pending drawing is in its bytes before they are
        // read and written directly.
        cairo_surface_flush(target);
        data = cairo_image_surface_get_data(target);
        stride = cairo_image_surface_get_stride(target);
        surface = wxRect(0, 0, cairo_image_surface_get_width(target),
                         cairo_image_surface_get_height(target));
        blend = data != nullptr;
    }

    const int ascent = m_face.GetMetrics().ascent;
    std::vector<cairo_glyph_t> glyphs;
    // Glyphs are taken one Add call at a time: end is one past the last glyph with the same call
    // number.
    for (size_t i = 0; i < m_glyphs.size();) {
        const int call = m_glyphs[i].call;
        size_t end = i;
        while (end < m_glyphs.size() && m_glyphs[end].call == call)
            ++end;
        // Calls that are not flagged for cairo are blended directly from their masks.
        if (blend && !m_cairoCalls[size_t(call)]) {
            for (; i < end; ++i) {
                const Glyph& glyph = m_glyphs[i];
                GlyphImages::Image* image = glyph.image;
                if (!image || image->coverage.empty())
                    continue;
                const uint32_t colour = PixelOf(glyph.colour);
                const wxRect box(glyph.x + image->left, glyph.y + ascent + image->top, image->width,
                                 image->height);
                // A glyph over one colour, the common case, is the same pixels every time.
                const uint32_t* painted = nullptr;
                // The cached painted pixels are used only when the glyph's box lies wholly on the
                // surface and every pixel under it equals its top-left pixel.
                if (box.Intersect(surface) == box) {
                    const uint32_t background = reinterpret_cast<const uint32_t*>(
                        data + ptrdiff_t(box.y) * stride)[box.x];
                    if (IsUniform(data, stride, box, background))
                        painted = image->PaintedOver(background, colour);
                }
                // Each clip rectangle gets its own part of the box, and pixels are written only
                // there.
                for (const wxRect& clip : clips) {
                    wxRect part = box.Intersect(clip).Intersect(surface);
                    if (painted) {
                        // Rows are copied from the painted pixels at the part's offset inside the
                        // glyph's box, part.x - box.x columns and part.y - box.y rows in.
                        for (int y = part.y; y < part.y + part.height; ++y)
                            std::copy_n(&painted[size_t(y - box.y) * size_t(image->width) +
                                                 size_t(part.x - box.x)],
                                        part.width,
                                        reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride) +
                                            part.x);
                        continue;
                    }
                    for (int y = part.y; y < part.y + part.height; ++y)
                        BlendRow(reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride) + part.x,
                                 &image->coverage[size_t(y - box.y) * size_t(image->width) +
                                                  size_t(part.x - box.x)],
                                 part.width, colour);
                }
            }
            continue;
        }
        // A call flagged for cairo, or any call when blending is off, draws its imaged glyphs with
        // one cairo_show_glyphs on their baseline.
        glyphs.clear();
        for (; i < end; ++i)
            if (m_glyphs[i].image)
                glyphs.push_back(
                    {m_glyphs[i].index, double(m_glyphs[i].x), double(m_glyphs[i].y + ascent)});
        if (glyphs.empty())
            continue;
        // While bytes are being written directly, cairo is told beforehand that the data changed,
        // and the flush afterwards puts cairo's pixels in place before the next direct write.
        if (blend)
            cairo_surface_mark_dirty(target);
        // The context's source is the device context's own: it gets it back.
        cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
        // Every glyph of a call has the colour given to that Add, so the last glyph's colour
        // serves for all of them.
        SetCairoColour(cr, m_glyphs[end - 1].colour);
        cairo_set_scaled_font(cr, font);
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        cairo_set_source(cr, source);
        cairo_pattern_destroy(source);
        if (blend)
            cairo_surface_flush(target);
    }
    // After the last direct write, cairo is told that the data changed.
    if (blend)
        cairo_surface_mark_dirty(target);
    // The queue, the call flags and the bounds are reset together, so the next Add starts again at
    // call number 0.
    m_glyphs.clear();
    m_cairoCalls.clear();
    m_bounds = wxRect();
}
