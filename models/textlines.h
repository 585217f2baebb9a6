// The lines of a read-only text as its view shows them, without the window: where each line
// begins and ends, which line holds a position, the words a double click or Ctrl+arrow keys
// move by, and the columns of its tab stops. Positions count the text's characters.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

// Every this many columns a tab stop.
constexpr size_t kTabColumns = 8;

class TextLines {
public:
    // Lines end at LF, CR, CR LF and U+2029, as GTK's text view breaks them; the break is no
    // part of the line. A text ending in a break has an empty last line.
    void Assign(const wxString& text);

    size_t Count() const { return m_starts.size(); }
    size_t Start(size_t line) const { return m_starts[line]; }
    // The end of the line's characters, before its break.
    size_t End(size_t line) const { return m_ends[line]; }
    // The line holding position `pos` (clamped to the text); a break belongs to its line.
    size_t LineOf(size_t pos) const;
    // The most columns any line takes, tabs taken to their stops.
    size_t WidestColumns() const { return m_widest; }

private:
    std::vector<size_t> m_starts{0};
    std::vector<size_t> m_ends{0};
    size_t m_widest = 0;
};

// The word a double click at `pos` selects: the run of letters and digits (or of other
// characters that are not blanks) holding it, [start, end); at a blank, that one character.
void WordAround(const wxString& text, size_t pos, size_t& start, size_t& end);
// Where Ctrl+Right and Ctrl+Left go from `pos`: the end of the next word, the start of the
// previous one (GTK's word moves).
size_t NextWordEnd(const wxString& text, size_t pos);
size_t PreviousWordStart(const wxString& text, size_t pos);
