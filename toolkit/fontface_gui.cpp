/*
 * Wraps a wxFont for measuring and drawing. Metrics come from a screen device context, and the
 * same description is loaded through a GDK Pango context to get a coverage table, HarfBuzz glyph
 * indices and glyph extents. When Pango backs the font with cairo, its scaled font is kept and
 * handed to GlyphImages, which GlyphRun draws from. Covers gates every per-code-point query, so
 * Measure and GlyphOf ask HarfBuzz only about covered code points. ListBitmapSizes asks fontconfig
 * separately for the family's fixed-size sfnt faces and measures each size through WithEmPixels.
 */
#include "toolkit/fontface_gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gdk/gdk.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <wx/dcscreen.h>
#include <wx/fontutil.h>

#include "toolkit/glyphrun_gui.h"

namespace {

// Used when GDK has no screen or reports no positive resolution.
constexpr double kDefaultResolution = 96.0;
// Marks a cache slot that has not been looked up yet; it differs from kNoGlyph, so a missing glyph
// is cached too.
constexpr uint32_t kNotLookedUp = 0xFFFFFFFE;
// One cache slot for each 16-bit code unit, 0 to 0xFFFF.
constexpr size_t kUnitCount = 0x10000;

int PixelsUp(int pangoUnits)
{
    // Ceiling of units / PANGO_SCALE for units that are not negative: 1025 units at 1024 a pixel
    // give 2 pixels.
    return (pangoUnits + PANGO_SCALE - 1) / PANGO_SCALE;
}

// A font loaded after this carries the antialiasing into every glyph run drawn with it.
void SetAntialias(PangoContext* context, FontSmoothing smoothing)
{
    cairo_antialias_t antialias;
    switch (smoothing) {
    case FontSmoothing::Off:
        antialias = CAIRO_ANTIALIAS_NONE;
        break;
    case FontSmoothing::Grey:
        antialias = CAIRO_ANTIALIAS_GRAY;
        break;
    case FontSmoothing::Subpixel:
        antialias = CAIRO_ANTIALIAS_SUBPIXEL;
        break;
    // Unknown, or any other value, leaves the context's options as they are, so the desktop's
    // antialiasing stays.
    default:
        return;
    }
    // The current options are copied so that only antialiasing changes; the context keeps its own
    // copy, so this one is destroyed.
    const cairo_font_options_t* current = pango_cairo_context_get_font_options(context);
    cairo_font_options_t* options =
        current ? cairo_font_options_copy(current) : cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// Pango draws sfnt fonts only: a BDF or PCF face would be drawn in another font.
bool IsPangoFontFormat(FcPattern* font)
{
    // A face that reports no format string is not counted as drawable.
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    const char* name = reinterpret_cast<const char*>(format);
    // Only these two format names pass.
    return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

} // namespace

FontFace::FontFace(const wxFont& font, FontSmoothing smoothing) : m_font(font)
{
    wxScreenDC dc;
    dc.SetFont(m_font);
    wxFontMetrics fm = dc.GetFontMetrics();
    // The metrics are clamped (height and average width at least 1, internal leading not negative)
    // before the Pango steps below, so they hold even when those steps fail and IsOk is false.
    m_metrics.height = std::max(1, fm.height);
    m_metrics.ascent = fm.ascent;
    m_metrics.descent = fm.descent;
    m_metrics.internalLeading = std::max(0, fm.internalLeading);
    m_metrics.averageWidth = std::max(1, fm.averageWidth);
    m_bFixedPitch = m_font.IsFixedWidth();

    // Without a Pango description the face keeps only the device-context metrics: IsOk stays false
    // and nothing is covered.
    const wxNativeFontInfo* info = m_font.IsOk() ? m_font.GetNativeFontInfo() : nullptr;
    if (!info || !info->description)
        return;
    m_pContext = gdk_pango_context_get();
    if (!m_pContext)
        return;
    // Antialiasing is set before the font is loaded, so the loaded font takes it.
    SetAntialias(m_pContext, smoothing);
    const PangoFontDescription* desc = info->description;
    // A point size is turned into pixels at the screen's resolution (12 pt at 96 dpi gives 12 * 96
    // / 72 = 16 pixels); an absolute size is already in pixels.
    double size = double(pango_font_description_get_size(desc)) / PANGO_SCALE;
    if (!pango_font_description_get_size_is_absolute(desc))
        size = size * ScreenResolution() / 72.0;
    m_nEmPixels = std::max(1, int(std::lround(size)));
    m_pFont = pango_context_load_font(m_pContext, desc);
    if (!m_pFont)
        return;
    // Coverage is taken for the default language; without it, Covers answers false for everything.
    m_pCoverage = pango_font_get_coverage(m_pFont, pango_language_get_default());
    // The cairo font Pango itself draws this font with.
    if (PANGO_IS_CAIRO_FONT(m_pFont)) {
        // The scaled font belongs to the Pango font: the extra reference taken here is released in
        // the destructor, and GlyphImages takes one of its own.
        cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(m_pFont));
        if (scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
            m_pScaledFont = cairo_scaled_font_reference(scaled);
            m_pImages = std::make_unique<GlyphImages>(m_pScaledFont);
        }
    }
}

// Releases only what was obtained, in the reverse order of the constructor's steps.
FontFace::~FontFace()
{
    if (m_pScaledFont)
        cairo_scaled_font_destroy(m_pScaledFont);
    if (m_pCoverage)
        pango_coverage_unref(m_pCoverage);
    if (m_pFont)
        g_object_unref(m_pFont);
    if (m_pContext)
        g_object_unref(m_pContext);
}

bool FontFace::Covers(uint32_t codePoint) const
{
    // Surrogates and values past 0x10FFFF are never covered; only EXACT coverage counts, so
    // approximate coverage counts as missing.
    if (!m_pCoverage || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return false;
    return pango_coverage_get(m_pCoverage, int(codePoint)) == PANGO_COVERAGE_EXACT;
}

FontFace::Glyph FontFace::Measure(uint32_t codePoint) const
{
    Glyph glyph;
    if (!Covers(codePoint))
        return glyph;
    // A covered code point may still have no nominal glyph in HarfBuzz; then the advance stays 0
    // and the glyph counts as missing.
    hb_codepoint_t index = 0;
    if (!hb_font_get_nominal_glyph(pango_font_get_hb_font(m_pFont), codePoint, &index))
        return glyph;
    PangoRectangle ink, logical;
    pango_font_get_glyph_extents(m_pFont, index, &ink, &logical);
    // The logical width in Pango units, rounded to whole pixels.
    glyph.advance = PANGO_PIXELS(logical.width);
    // A zero-width mark still has a glyph: give it a width so it does not count as missing.
    if (glyph.advance <= 0)
        glyph.advance = std::max(1, PixelsUp(ink.x + ink.width));
    // Ink that starts left of the origin gives an overhang: an ink.x of -1500 units gives
    // PixelsUp(1500) = 2 pixels.
    if (ink.x < 0)
        glyph.leftOverhang = PixelsUp(-ink.x);
    return glyph;
}

FontFace::Ranges FontFace::GetCoveredRanges(uint32_t first, uint32_t last) const
{
    Ranges ranges;
    bool open = false;
    // The counter is 64-bit so that a last of 0xFFFFFFFF still ends the loop instead of wrapping
    // around.
    for (uint64_t cp = first; cp <= last; ++cp) {
        bool covered = Covers(uint32_t(cp));
        // A covered code point after an uncovered one opens a range, and each further covered one
        // extends it: covered 0x41..0x43 and 0x45 give (0x41, 0x43) and (0x45, 0x45).
        if (covered && !open)
            ranges.emplace_back(uint32_t(cp), uint32_t(cp));
        if (covered)
            ranges.back().second = uint32_t(cp);
        open = covered;
    }
    return ranges;
}

uint32_t FontFace::GlyphOf(uint32_t codePoint) const
{
    uint32_t* cached = nullptr;
    // Only code points below 0x10000 are cached; the 65536-slot table is allocated on first use,
    // with every slot marked as not looked up.
    if (codePoint < kUnitCount) {
        if (m_glyphs.empty())
            m_glyphs.assign(kUnitCount, kNotLookedUp);
        cached = &m_glyphs[codePoint];
        if (*cached != kNotLookedUp)
            return *cached;
    }
    hb_codepoint_t index = 0;
    // Covers is checked first, so a code point outside the font's exact coverage gets kNoGlyph
    // without asking HarfBuzz.
    bool covered = Covers(codePoint) &&
                   hb_font_get_nominal_glyph(pango_font_get_hb_font(m_pFont), codePoint, &index);
    uint32_t glyph = covered ? uint32_t(index) : kNoGlyph;
    // A found glyph and kNoGlyph are both stored, so each code unit is looked up at most once.
    if (cached)
        *cached = glyph;
    return glyph;
}

wxFont FontFace::WithEmPixels(const wxFont& font, int pixels)
{
    wxFont sized(font);
    // Pixels are turned back into points at the screen's resolution: 16 pixels at 96 dpi gives 12
    // points.
    sized.SetFractionalPointSize(pixels * 72.0 / ScreenResolution());
    return sized;
}

double FontFace::ScreenResolution()
{
    GdkScreen* screen = gdk_screen_get_default();
    // GDK gives a negative value when no resolution is set; any value that is not positive falls
    // back to 96.
    double resolution = screen ? gdk_screen_get_resolution(screen) : -1.0;
    return resolution > 0 ? resolution : kDefaultResolution;
}

std::vector<std::pair<int, int>> ListBitmapSizes(const wxFont& font)
{
    std::vector<std::pair<int, int>> sizes;
    // An invalid font or an empty face name gives no sizes, without asking fontconfig.
    const std::string family = font.IsOk() ? font.GetFaceName().utf8_string() : std::string();
    if (family.empty())
        return sizes;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_PIXEL_SIZE, FC_FONTFORMAT, nullptr);
    FcFontSet* found = nullptr;
    // Only non-scalable faces of this family are listed, with their pixel sizes and formats; if
    // any fontconfig object fails, found stays null and the loops below do nothing.
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) &&
        FcPatternAddBool(pattern, FC_SCALABLE, FcFalse))
        found = FcFontList(nullptr, pattern, objects);
    std::vector<int> heights;
    for (int i = 0; found && i < found->nfont; ++i) {
        if (!IsPangoFontFormat(found->fonts[i]))
            continue;
        double pixels = 0;
        // One face may list several pixel sizes. Each size from 1 to 65535 is rounded and kept, so
        // sizes repeated across faces are kept more than once.
        for (int k = 0;
             FcPatternGetDouble(found->fonts[i], FC_PIXEL_SIZE, k, &pixels) == FcResultMatch; ++k) {
            if (pixels >= 1 && pixels <= 0xFFFF)
                heights.push_back(int(std::lround(pixels)));
        }
    }
    // The fontconfig objects are freed before any measuring, since only the heights are needed
    // from here on.
    if (found)
        FcFontSetDestroy(found);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);

    // Each height becomes a font of that em size, and the width is taken from "0" drawn on the
    // screen DC.
    wxScreenDC dc;
    for (int height : heights) {
        dc.SetFont(FontFace::WithEmPixels(font, height));
        sizes.emplace_back(dc.GetTextExtent("0").GetWidth(), height);
    }
    return sizes;
}
