#include "util/visibletext.h"

namespace {

constexpr wxUniChar::value_type kNulPicture = 0x2400; // the C0 pictures run on to U+241F
constexpr wxUniChar::value_type kDeletePicture = 0x2421;
constexpr wxUniChar::value_type kReplacement = 0xFFFD;

} // namespace

wxUniChar::value_type VisibleChar(wxUniChar::value_type c, LineBreaks breaks)
{
    if (c < 0x20) {
        if (breaks == LineBreaks::Keep && (c == '\t' || c == '\n' || c == '\r'))
            return c;
        return kNulPicture + c;
    }
    if (c == 0x7F)
        return kDeletePicture;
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
