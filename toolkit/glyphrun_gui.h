// Text of one font drawn the way cairo draws it, but without cairo's cost per call: the glyphs
// of many calls are gathered in a run and blended into the target image in one go, from the
// coverage cairo itself gives each glyph. A glyph or a target this cannot draw exactly is
// drawn by cairo.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/dc.h>
#include <wx/gdicmn.h>

class FontFace;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

// The coverage of each glyph of a cairo font, made on first use. A glyph is blended only once
// blending its coverage has been seen to give what cairo draws, over two backgrounds in both
// 32-bit image formats.
class GlyphImages {
public:
    struct Image {
        // The coverage box, from the glyph's origin on the baseline (y grows down).
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage;
        // Where cairo may draw the glyph: the coverage box when exact, else the box checked.
        wxRect reach;
        bool exact = false;

        // The pixels of the coverage box after blending over `background` in `colour`
        // (0xFFRRGGBB), kept for the few pairs of colours a view draws with; null for an
        // image that is not exact or empty, and for a pair beyond those kept.
        const uint32_t* PaintedOver(uint32_t background, uint32_t colour);

    private:
        // By background << 32 | colour.
        std::unordered_map<uint64_t, std::vector<uint32_t>> m_painted;
    };

    explicit GlyphImages(cairo_scaled_font_t* font);
    ~GlyphImages();
    GlyphImages(const GlyphImages&) = delete;
    GlyphImages& operator=(const GlyphImages&) = delete;

    Image& Get(uint32_t glyph);

private:
    Image Make(uint32_t glyph) const;

    cairo_scaled_font_t* m_pFont;
    std::vector<std::unique_ptr<Image>> m_images;
};

// Characters of one font gathered from several calls and drawn together by Flush, exactly as
// drawing each call's characters by itself, one call after the other, would draw them. What
// is drawn over them must wait for the Flush: Touches tells whether it would meet them.
class GlyphRun {
public:
    explicit GlyphRun(const FontFace& face) : m_face(face) {}

    // text[i] with its origin at (x[i], y), y being the top of the line, in `colour`
    // (0x00BBGGRR). A character the font lacks draws nothing.
    void Add(const wchar_t* text, const int* x, int count, int y, uint32_t colour);
    bool IsEmpty() const { return m_glyphs.empty(); }
    bool Touches(const wxRect& rect) const;
    // Draws what was gathered into `dc` and empties the run.
    void Flush(wxDC& dc);

private:
    struct Glyph {
        wchar_t character;
        uint32_t index;
        GlyphImages::Image* image; // null for a character the font lacks
        int x;
        int y;
        uint32_t colour;
        int call;
    };

    const FontFace& m_face;
    std::vector<Glyph> m_glyphs;
    // Calls cairo must draw: a glyph in them is not exact, or two of their glyphs overlap.
    std::vector<bool> m_cairoCalls;
    wxRect m_bounds;
};
