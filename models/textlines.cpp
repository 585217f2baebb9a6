/*
 * Splits a read-only text into lines and finds words in it. Assign scans the text once, recording
 * each line's start and end and the widest line's columns, and LineOf binary-searches those
 * starts. The word functions work on the text directly, with letters, digits and '_' as word
 * characters.
 */
#include "models/textlines.h"

#include <algorithm>

#include <wx/wxcrt.h>

namespace {

bool IsWordChar(wxUniChar c)
{
    return wxIsalnum(c) || c == '_';
}

} // namespace

void TextLines::Assign(const wxString& text)
{
    m_starts.clear();
    m_ends.clear();
    m_widest = 0;
    const wchar_t* chars = text.wc_str();
    const size_t count = text.length();
    size_t start = 0, columns = 0;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t c = chars[i];
        if (c == '\t') {
            // Advances to the next multiple of kTabColumns: 3 columns become 8, and 8 become 16.
            columns += kTabColumns - columns % kTabColumns;
            continue;
        }
        if (c != '\n' && c != '\r' && c != 0x2029) {
            ++columns;
            continue;
        }
        m_starts.push_back(start);
        m_ends.push_back(i);
        m_widest = std::max(m_widest, columns);
        columns = 0;
        // CR LF is one break: the LF is skipped so it opens no empty line.
        if (c == '\r' && i + 1 < count && chars[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The text after the last break is always a line, empty when the text ends in a break.
    m_starts.push_back(start);
    m_ends.push_back(count);
    m_widest = std::max(m_widest, columns);
}

size_t TextLines::LineOf(size_t pos) const
{
    // The last line starting at or before pos.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
    return after == m_starts.begin() ? 0 : size_t(after - m_starts.begin()) - 1;
}

void WordAround(const wxString& text, size_t pos, size_t& start, size_t& end)
{
    const size_t count = text.length();
    pos = std::min(pos, count);
    // At the end the word is empty; at a blank it is that one character.
    if (pos == count || wxIsspace(text[pos])) {
        start = pos;
        end = std::min(pos + 1, count);
        return;
    }
    const bool word = IsWordChar(text[pos]);
    // A run groups non-blank characters of the same class, so at '+' in a+=b the word is +=.
    const auto same = [&](size_t i) {
        return !wxIsspace(text[i]) && IsWordChar(text[i]) == word;
    };
    start = pos;
    while (start > 0 && same(start - 1))
        --start;
    end = pos;
    while (end < count && same(end))
        ++end;
}

size_t NextWordEnd(const wxString& text, size_t pos)
{
    const size_t count = text.length();
    // Skips to the next word, then past it; at the end, pos stays at the length.
    while (pos < count && !IsWordChar(text[pos]))
        ++pos;
    while (pos < count && IsWordChar(text[pos]))
        ++pos;
    return pos;
}

size_t PreviousWordStart(const wxString& text, size_t pos)
{
    pos = std::min(pos, text.length());
    while (pos > 0 && !IsWordChar(text[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(text[pos - 1]))
        --pos;
    return pos;
}
