/*
 * Maps each character to a single visible character, so lengths and positions are preserved.
 * VisibleText applies VisibleChar to every character of a string. VisibleChar chooses between
 * keeping the character, a middle dot for NUL, a glyph from GlyphFormOfControl, or U+FFFD.
 */
#include "util/visibletext.h"

namespace {

// NUL has no glyph form; it shows as the hex view's text pane shows it by default.
constexpr wxUniChar::value_type kNulStandIn = 0x00B7; // middle dot
constexpr wxUniChar::value_type kReplacement = 0xFFFD;

} // namespace

wxUniChar::value_type VisibleChar(wxUniChar::value_type c, LineBreaks breaks)
{
    // This check runs before the control-character mapping, so with Keep these three characters
    // escape the glyph table.
    if (breaks == LineBreaks::Keep && (c == '\t' || c == '\n' || c == '\r'))
        return c;
    // NUL is handled before the table lookup because the table's first entry is 0 itself.
    if (c == 0)
        return kNulStandIn;
    if (c < 0x20 || c == 0x7F)
        return wxUniChar::value_type(GlyphFormOfControl(wchar_t(c)));
    if ((c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF) ||
        c > 0x10FFFF)
        return kReplacement;
    return c;
}

wxString VisibleText(const wxString& text, LineBreaks breaks)
{
    wxString shown;
    shown.reserve(text.length());
    for (wxUniChar c : text)
        shown += wxUniChar(VisibleChar(c.GetValue(), breaks));
    return shown;
}

wchar_t GlyphFormOfControl(wchar_t c)
{
    static const wchar_t kGlyphs[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    // The lower bound matters where wchar_t is signed: negative values fall through unchanged.
    if (c >= 0 && c < 32)
        return kGlyphs[c];
    return c == 0x7F ? wchar_t(0x2302) : c;
}
