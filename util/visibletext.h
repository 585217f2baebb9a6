// Text made from a document's bytes, made fit for a window: a control refuses a text holding
// NUL (GTK takes nothing at all then), and other control characters break its lines or
// vanish. Every such text passes through here before a control shows it.
#pragma once

#include <wx/string.h>

enum class LineBreaks {
    Replace, // one line: TAB, LF and CR get their stand-ins too
    Keep,    // a multi-line control: TAB, LF and CR stay as they are
};

// One character for one, so a position in the result is the position in `text`: a C0 control
// character and DEL become the glyphs the hex view's text pane draws for them, their glyph
// forms and a middle dot for NUL (fonts that lack the control pictures of U+2400 have these);
// a C1 control character, a line or paragraph separator, a surrogate and anything past
// U+10FFFF become U+FFFD.
wxString VisibleText(const wxString& text, LineBreaks breaks = LineBreaks::Replace);
// The character VisibleText gives for `c`.
wxUniChar::value_type VisibleChar(wxUniChar::value_type c, LineBreaks breaks);

// The glyph form of a control character, as code page 437 draws bytes 0x01-0x1F and 0x7F
// (U+263A for U+0001, ..., U+2302 for U+007F); every other character is returned as it is.
wchar_t GlyphFormOfControl(wchar_t c);
