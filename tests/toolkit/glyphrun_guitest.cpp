// Glyph runs against Pango drawing the same glyphs at the same places, one call at a time, over
// DejaVu faces (installed by the set-up): the pictures must be the same to the last bit.
#include "toolkit/glyphrun_gui.h"

#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include "toolkit/fontface_gui.h"

namespace {

// One call: characters from x, `step` pixels apart, in a colour (0x00BBGGRR).
struct Call {
    // Drawn one glyph per character, so each wchar_t gets its own position.
    std::wstring text;
    int x;
    int step;
    uint32_t colour;
};

wxFont Face(const char* name, int emPixels, bool bold = false, bool italic = false)
{
    return FontFace::WithEmPixels(wxFont(wxFontInfo(12).FaceName(name).Bold(bold).Italic(italic)),
                                  emPixels);
}

PangoFont* LoadPango(const wxFont& font)
{
    // The returned font is a new reference; each caller releases it with g_object_unref.
    return pango_context_load_font(gdk_pango_context_get(), font.GetNativeFontInfo()->description);
}

// How Pango draws the characters the font has at our positions: a glyph string of our
// advances, in the font only.
void DrawWithPango(wxDC& dc, PangoFont* font, const std::vector<Call>& calls, int y)
{
    // Pango draws straight onto the cairo context behind the DC's graphics context, so the
    // reference picture uses the same target the run draws on.
    cairo_t* cr = static_cast<cairo_t*>(dc.GetGraphicsContext()->GetNativeContext());
    // A character gets its nominal glyph only when this font covers it exactly and harfbuzz maps
    // it; otherwise PANGO_GLYPH_EMPTY draws nothing but still advances, so no glyph from a
    // fallback font enters the reference.
    PangoCoverage* coverage = pango_font_get_coverage(font, pango_language_get_default());
    hb_font_t* hb = pango_font_get_hb_font(font);
    for (const Call& call : calls) {
        int count = int(call.text.size());
        PangoGlyphString* glyphs = pango_glyph_string_new();
        pango_glyph_string_set_size(glyphs, count);
        for (int i = 0; i < count; ++i) {
            hb_codepoint_t index = 0;
            bool covered =
                pango_coverage_get(coverage, int(call.text[size_t(i)])) == PANGO_COVERAGE_EXACT &&
                hb_font_get_nominal_glyph(hb, hb_codepoint_t(call.text[size_t(i)]), &index);
            PangoGlyphInfo& glyph = glyphs->glyphs[i];
            glyph.glyph = covered ? PangoGlyph(index) : PANGO_GLYPH_EMPTY;
            glyph.geometry.x_offset = 0;
            glyph.geometry.y_offset = 0;
            // Every glyph advances exactly step pixels with zero offsets, so glyph i starts at
            // call.x + i * step, the same positions AddToRun computes.
            glyph.geometry.width = call.step * PANGO_SCALE;
            glyph.attr.is_cluster_start = 1;
            glyphs->log_clusters[i] = i;
        }
        cairo_save(cr);
        uint32_t c = call.colour;
        // The low byte is red: 0x1E9C5D gives red 0x5D, green 0x9C, blue 0x1E.
        cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                             (c >> 16 & 0xFF) / 255.0);
        // Pango takes the baseline here, while AddToRun is given the top y; the test passes y plus
        // the ascent to this function.
        cairo_move_to(cr, call.x, y);
        pango_cairo_show_glyph_string(cr, font, glyphs);
        cairo_restore(cr);
        pango_glyph_string_free(glyphs);
    }
    pango_coverage_unref(coverage);
}

void AddToRun(GlyphRun& run, const std::vector<Call>& calls, int y)
{
    for (const Call& call : calls) {
        std::vector<int> x;
        // For call.x 40 and step 5 the positions are 40, 45, 50 and so on, one per character.
        for (size_t i = 0; i < call.text.size(); ++i)
            x.push_back(call.x + int(i) * call.step);
        // One Add per Call, in order, so later glyphs cover earlier ones just as the Pango calls
        // do.
        run.Add(call.text.c_str(), x.data(), int(x.size()), y, call.colour);
    }
}

enum class Background {
    Bands, // narrow, so that glyphs are blended over many colours
    Halves // wide: most glyphs stand on one colour, as in the view
};

void PaintBackground(wxDC& dc, const wxSize& size, Background background)
{
    const wxColour bands[] = {wxColour(0, 0, 0), wxColour(255, 255, 255), wxColour(200, 30, 90),
                              wxColour(20, 160, 240), wxColour(128, 128, 0)};
    // Bands are 7 pixels wide; Halves rounds up so two bands cover an odd width, e.g. 301 gives
    // 151.
    const int width = background == Background::Bands ? 7 : (size.x + 1) / 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 0; i * width < size.x; ++i) {
        // Starting at index 1, the halves are white and then (200, 30, 90).
        dc.SetBrush(wxBrush(bands[(i + 1) % 5]));
        dc.DrawRectangle(i * width, 0, width, size.y);
    }
}

struct Picture {
    wxImage image;
    std::vector<unsigned char> alpha;
};

// The picture of `draw` over a background, in a 24-bit or a 32-bit bitmap, within `clip` when
// it is not empty.
template <typename Draw>
Picture Drawn(const wxSize& size, Background background, int depth, const wxRegion& clip,
              Draw draw)
{
    wxBitmap bitmap(size, depth);
    {
        wxMemoryDC dc(bitmap);
        PaintBackground(dc, size, background);
        if (clip.IsEmpty()) {
            draw(dc);
        } else {
            wxDCClipper clipper(dc, clip);
            draw(dc);
        }
    }
    Picture picture{bitmap.ConvertToImage(), {}};
    if (picture.image.HasAlpha())
        picture.alpha.assign(picture.image.GetAlpha(), picture.image.GetAlpha() + size.x * size.y);
    return picture;
}

bool Same(const Picture& a, const Picture& b)
{
    const wxImage& x = a.image;
    const wxImage& y = b.image;
    // Compares sizes, alpha and every RGB byte, three per pixel, with no tolerance.
    return x.GetSize() == y.GetSize() && a.alpha == b.alpha &&
           std::equal(x.GetData(), x.GetData() + x.GetWidth() * x.GetHeight() * 3, y.GetData());
}

// Mixes ASCII, accented Latin, symbols, block elements and a Thai letter; characters a face lacks
// are left blank by the Pango reference, so the run must leave them blank too for the pictures to
// match.
const std::wstring kText = L" 0123456789ABCDEF Hamburgefonstiv gjpqy ÅÉÖçß€‰§¶µ ☺♥♪▒█ ก";

TEST(GlyphRun, DrawsWhatPangoDrawsOneCallAfterAnother)
{
    struct Case {
        wxFont font;
        int step;
    };
    // Monospaced, bold italic, serif italic and proportional faces, each with its own step.
    const Case cases[] = {
        {Face("DejaVu Sans Mono", 17), 10},
        {Face("DejaVu Sans Mono", 22, true, true), 13},
        {Face("DejaVu Serif", 26, false, true), 12},
        {Face("DejaVu Sans", 13), 8},
    };
    // The union of two overlapping rectangles gives a clip region that is not a single rectangle.
    wxRegion clip(wxRect(30, 0, 200, 100));
    clip.Union(wxRect(260, 20, 300, 30));
    for (const Case& c : cases) {
        FontFace face(c.font);
        ASSERT_TRUE(face.IsOk());
        PangoFont* pango = LoadPango(c.font);
        // y is the top passed to the run; baseline converts it for Pango.
        const int y = 10, baseline = y + face.GetMetrics().ascent;
        // The width leaves 5 pixels on the left and room at the right for glyphs that reach past
        // their last step.
        const wxSize size(int(kText.size()) * c.step + 40, face.GetMetrics().height + 30);
        // A cell per character, as the view draws them, in turns of colours; then calls of
        // several characters closer than their width, whose glyphs overlap.
        std::vector<Call> calls;
        for (size_t i = 0; i < kText.size(); ++i)
            calls.push_back({kText.substr(i, 1), 5 + int(i) * c.step, c.step,
                             i % 3 == 0   ? 0x1E9C5Du
                             : i % 3 == 1 ? 0xF0F0F0u
                                          : 0x4000C0u});
        // A step of half the cell makes wide glyphs overlap their neighbours.
        calls.push_back({L"WWMM@@", 40, c.step / 2, 0x30E030});
        calls.push_back({L"0F", 200, c.step, 0x102030});
        // The same glyph in the same colour over each half, and over what was drawn before.
        calls.push_back({L"8", 5 + c.step, c.step, 0x1E9C5D});
        calls.push_back({L"8", size.x - 5 - 2 * c.step, c.step, 0x1E9C5D});
        calls.push_back({L"@", 5 + 3 * c.step / 2, c.step, 0x1E9C5D});
        // Two backgrounds, two depths and two clips give eight comparisons per face.
        for (Background background : {Background::Bands, Background::Halves})
            for (int depth : {24, 32})
                for (const wxRegion& region : {wxRegion(), clip}) {
                    Picture expected = Drawn(size, background, depth, region, [&](wxDC& dc) {
                        DrawWithPango(dc, pango, calls, baseline);
                    });
                    // Built exactly as the expected picture; only the drawing lambda differs.
                    Picture drawn = Drawn(size, background, depth, region, [&](wxDC& dc) {
                        GlyphRun run(face);
                        AddToRun(run, calls, y);
                        run.Flush(dc);
                    });
                    EXPECT_TRUE(Same(drawn, expected))
                        << c.font.GetNativeFontInfoDesc()
                        << (background == Background::Bands ? ", bands" : ", halves")
                        << ", depth " << depth << (region.IsEmpty() ? "" : ", clipped");
                }
        // Releases the reference from LoadPango once all variants of this face are done.
        g_object_unref(pango);
    }
}

// Glyphs blended from their coverage only when that gives cairo's own pixels; coloured
// (subpixel) coverage is left to cairo.
TEST(GlyphRun, OnlyGreyCoverageIsBlended)
{
    wxFont font = Face("DejaVu Sans Mono", 17);
    PangoFont* pango = LoadPango(font);
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pango));
    hb_font_t* hb = pango_font_get_hb_font(pango);
    // The same face, font matrix and CTM are recreated with only the antialias mode changed, so
    // any difference in exactness comes from that mode alone.
    for (cairo_antialias_t antialias : {CAIRO_ANTIALIAS_GRAY, CAIRO_ANTIALIAS_SUBPIXEL}) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_scaled_font_get_font_options(scaled, options);
        cairo_font_options_set_antialias(options, antialias);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
        cairo_matrix_t matrix, ctm;
        cairo_scaled_font_get_font_matrix(scaled, &matrix);
        cairo_scaled_font_get_ctm(scaled, &ctm);
        cairo_scaled_font_t* variant = cairo_scaled_font_create(
            cairo_scaled_font_get_font_face(scaled), &matrix, &ctm, options);
        GlyphImages images(variant);
        for (wchar_t c : std::wstring(L"0123456789ABCDEFgjÅ")) {
            hb_codepoint_t index = 0;
            ASSERT_TRUE(hb_font_get_nominal_glyph(hb, hb_codepoint_t(c), &index));
            const GlyphImages::Image& image = images.Get(index);
            // Exact images are expected for grey antialiasing only.
            EXPECT_EQ(image.exact, antialias == CAIRO_ANTIALIAS_GRAY) << char(c);
            // An exact image must carry its coverage.
            EXPECT_FALSE(image.exact && image.coverage.empty()) << char(c);
        }
        cairo_scaled_font_destroy(variant);
        cairo_font_options_destroy(options);
    }
    g_object_unref(pango);
}

TEST(GlyphRun, TouchesWhereItsGlyphsAre)
{
    FontFace face(Face("DejaVu Sans Mono", 17));
    GlyphRun run(face);
    // An empty run touches nothing, however large the rectangle.
    EXPECT_FALSE(run.Touches(wxRect(0, 0, 1000, 1000)));
    const int x[] = {100, 110};
    run.Add(L"H ", x, 2, 50, 0);
    // Half an em above the baseline, inside the H's 10-pixel cell from x 100.
    const int top = 50 + face.GetMetrics().ascent - face.GetEmPixels() / 2;
    EXPECT_TRUE(run.Touches(wxRect(100, top, 10, 2)));
    // The space at 110 has no ink.
    EXPECT_FALSE(run.Touches(wxRect(110, 50, 10, 30))); // the space
    EXPECT_FALSE(run.Touches(wxRect(0, 0, 95, 100)));
    // The rectangle ends at y 45, above the top of 50 the run was given.
    EXPECT_FALSE(run.Touches(wxRect(100, 0, 10, 45)));
    wxBitmap bitmap(200, 100, 24);
    wxMemoryDC dc(bitmap);
    run.Flush(dc);
    // Flush draws and then empties the run, so afterwards it touches nothing.
    EXPECT_TRUE(run.IsEmpty());
    EXPECT_FALSE(run.Touches(wxRect(100, top, 10, 2)));
}

} // namespace
