/*
 * Prepares text for a message box. Runs of non-blank characters longer than kMessageMaxRun are cut
 * down around an ellipsis, and then each line is wrapped at blanks to kMessageLineWidth
 * characters. Existing line breaks are kept, because FitMessageText wraps each line on its own.
 */
#include "util/messagetext.h"

namespace {

const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

bool IsBreak(wxUniChar ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n';
}

wxString ShortenLongRuns(const wxString& text)
{
    // `kept` characters at each end plus the ellipsis give a run of at most kMessageMaxRun
    // characters.
    const size_t kept = (kMessageMaxRun - 1) / 2;
    wxString out;
    size_t i = 0;
    while (i < text.length()) {
        size_t end = i;
        while (end < text.length() && !IsBreak(text[end]))
            ++end;
        if (end - i > kMessageMaxRun)
            out += text.substr(i, kept) + kEllipsis + text.substr(end - kept, kept);
        else
            out += text.substr(i, end - i);
        // The blank, TAB or LF that ended the run is copied as it is.
        if (end < text.length())
            out += text[end];
        i = end + 1;
    }
    return out;
}

void AppendWrapped(const wxString& line, wxString& out)
{
    size_t start = 0;
    while (line.length() - start > kMessageLineWidth) {
        size_t cut = start + kMessageLineWidth;
        // Walks back from the width limit to the last blank, and that blank is replaced by the
        // line break.
        while (cut > start && line[cut] != ' ' && line[cut] != '\t')
            --cut;
        if (cut == start) { // no blank within the width
            // A hard cut at the width, so no output line is longer than kMessageLineWidth.
            out += line.substr(start, kMessageLineWidth) + '\n';
            start += kMessageLineWidth;
        } else {
            out += line.substr(start, cut - start) + '\n';
            start = cut + 1;
        }
    }
    out += line.substr(start);
}

} // namespace

wxString FitMessageText(const wxString& text)
{
    const wxString shortened = ShortenLongRuns(text);
    wxString out;
    size_t start = 0;
    while (true) {
        const size_t newline = shortened.find('\n', start);
        AppendWrapped(
            shortened.substr(start, newline == wxString::npos ? wxString::npos : newline - start),
            out);
        if (newline == wxString::npos)
            return out;
        out += '\n';
        start = newline + 1;
    }
}
