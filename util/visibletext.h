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
// character and DEL become their pictures (U+2400 to U+2421, NUL as U+2400), a C1 control
// character, a line or paragraph separator, a surrogate and anything past U+10FFFF become
// U+FFFD.
wxString VisibleText(const wxString& text, LineBreaks breaks = LineBreaks::Replace);
// The character VisibleText gives for `c`.
wxUniChar::value_type VisibleChar(wxUniChar::value_type c, LineBreaks breaks);
