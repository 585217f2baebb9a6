// A font as the hex view measures and draws it: metrics from a device context, and per code
// point whether the font itself has a glyph (never a fallback font's), its advance and how
// far its ink reaches left of its origin, from Pango and HarfBuzz. Pango draws every font at
// any size: there are no raster fonts and no character sets.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>

#include "platform/fontsmoothing.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFont PangoFont;
typedef struct _PangoCoverage PangoCoverage;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

class GlyphImages;

class FontFace {
public:
    // The glyph index of a character the font lacks.
    static constexpr uint32_t kNoGlyph = 0xFFFFFFFF;

    struct Metrics {
        int height = 1; // ascent + descent
        int ascent = 1;
        int descent = 0;
        int internalLeading = 0;
        int averageWidth = 1;
    };
    struct Glyph {
        int advance = 0;      // 0: the font has no glyph for the code point
        int leftOverhang = 0; // pixels the ink reaches left of the origin
    };
    // Inclusive runs of code points the font covers.
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

    // The font is loaded, and drawn, with `smoothing`; Unknown keeps the desktop's.
    explicit FontFace(const wxFont& font, FontSmoothing smoothing = FontSmoothing::Unknown);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // False when Pango found no font for the description: then nothing is covered.
    bool IsOk() const { return m_pFont != nullptr; }
    const wxFont& GetFont() const { return m_font; }
    const Metrics& GetMetrics() const { return m_metrics; }
    bool IsFixedPitch() const { return m_bFixedPitch; }
    // The character height (em size) in pixels.
    int GetEmPixels() const { return m_nEmPixels; }

    bool Covers(uint32_t codePoint) const;
    Glyph Measure(uint32_t codePoint) const;
    // The covered runs among first..last; surrogate code points are never covered.
    Ranges GetCoveredRanges(uint32_t first, uint32_t last) const;

    // `font` with an em size of `pixels` on the screen.
    static wxFont WithEmPixels(const wxFont& font, int pixels);
    // Pixels per inch of the screen's text.
    static double ScreenResolution();

private:
    // Draws the font's text (toolkit/glyphrun_gui).
    friend class GlyphRun;

    // The font's glyph for a code point, kNoGlyph when it has none.
    uint32_t GlyphOf(uint32_t codePoint) const;

    wxFont m_font;
    PangoContext* m_pContext = nullptr;
    PangoFont* m_pFont = nullptr;
    PangoCoverage* m_pCoverage = nullptr;
    cairo_scaled_font_t* m_pScaledFont = nullptr;
    std::unique_ptr<GlyphImages> m_pImages;
    // GlyphOf of the UTF-16 units, looked up on first use.
    mutable std::vector<uint32_t> m_glyphs;
    Metrics m_metrics;
    bool m_bFixedPitch = false;
    int m_nEmPixels = 1;
};

// The sizes of the bitmap-only (not scalable) faces of `font`'s family that Pango can draw
// (sfnt ones), as (width, height) in pixels: each pixel size that fontconfig lists for them is
// a height, the width is that of "0" in the font at that height. Empty when the family has no
// such face, or when fontconfig is told to reject bitmap fonts (Debian's 70-no-bitmaps.conf).
std::vector<std::pair<int, int>> ListBitmapSizes(const wxFont& font);
