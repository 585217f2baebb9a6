/*
 * Builds a colour table from a text definition or from a JASC-PAL file. oxPalette is a
 * reference-counted wxObject, and its oxPaletteData holds both the entries and the computed table.
 * An entry is one index with a colour, or a range from a start index and colour to an end index
 * and colour. Every changing call goes through ExclusiveData, so copies sharing the data are not
 * affected. Parse turns definitions into entries, Rebuild computes the table from them, and ToText
 * writes the entries back in the definition syntax.
 */
#include "settings/palette.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "util/numformat.h"

namespace {

// A palette file of 256 colours takes a few KiB; nothing sensible needs more than this.
constexpr uint64_t kMaxPaletteFileBytes = 1 << 20;

// Each of these characters is a token of its own in PaletteTokenizer, even with no blanks around
// it.
const char kDefinitionDelimiters[] = "()-,;";

// Extracts one byte of a colour; for example, 0x123456 at shift 8 gives 0x34.
uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

wxString ColourText(uint32_t colour)
{
    return ColourToString(Channel(colour, 0), Channel(colour, 8), Channel(colour, 16));
}

// An endIndex of -1 marks an entry for a single index.
bool IsRange(const PaletteEntry& entry)
{
    return entry.endIndex != -1;
}

// Whether two range entries have the same span and the same colours.
bool SameShape(const PaletteEntry& a, const PaletteEntry& b)
{
    // Start indices are not compared, so ranges 0-10 and 20-30 with the same two colours share a
    // shape.
    return IsRange(a) && IsRange(b) && a.endIndex - a.startIndex == b.endIndex - b.startIndex &&
           a.startColour == b.startColour && a.endColour == b.endColour;
}

// Whether the `k` entries at `next` continue the block of `k` entries at `previous`: each
// starts where its partner ends, in its partner's end colour, and all share one shape.
bool ContinuesBlock(const std::vector<PaletteEntry>& entries, size_t previous, size_t next,
                    size_t k)
{
    // Keeps the block that is examined inside the entry list.
    if (next + k > entries.size())
        return false;
    for (size_t m = 0; m < k; ++m) {
        const PaletteEntry& before = entries[previous + m];
        const PaletteEntry& entry = entries[next + m];
        // Every entry in the next block is compared with that block's first entry, and with its
        // partner at the same offset in the previous block.
        if (!SameShape(entry, entries[next]) || entry.startIndex != before.endIndex ||
            entry.startColour != before.endColour)
            return false;
    }
    return true;
}

// The lines of a text file; LF, CRLF and CR all end a line.
std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    // "\r\n" counts as one line end, so "a\r\nb" gives "a" and "b". A last line with no line end
    // is still kept.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A colour line of a palette file: exactly three decimal numbers of 0 to 255.
bool ReadPalLine(const std::string& line, uint32_t& colour)
{
    uint32_t channels[3];
    size_t count = 0;
    size_t i = 0;
    while (i < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r\n", i);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(line.find_first_of(" \t\r\n", start), line.size());
        const std::string piece = line.substr(start, end - start);
        i = end;
        char* rest = nullptr;
        const long value = std::strtol(piece.c_str(), &rest, 10);
        // Rejects a fourth number, a piece with trailing non-digits such as "12x", and values
        // outside 0 to 255. "255 128" fails the count check below.
        if (count == 3 || *rest != '\0' || value < 0 || value > 255)
            return false;
        channels[count++] = static_cast<uint32_t>(value);
    }
    if (count != 3)
        return false;
    colour = MakeRgb(channels[0], channels[1], channels[2]);
    return true;
}

// Reads at most kMaxPaletteFileBytes of a regular file; returns an error text.
wxString ReadPaletteFileBytes(const wxString& path, std::string& bytes)
{
    int error = 0;
    FileKind kind = FileKind::Regular;
    // When the open fails for a path that is not a regular file, the message names its kind
    // instead of a system error.
    const int fd = OpenRegularFile(path, false, error, kind);
    if (fd < 0) {
        if (kind != FileKind::Regular)
            return wxString::Format("\"%s\" is %s, not a palette file.", path, DescribeFileKind(kind));
        return wxString::Format("Couldn't open \"%s\".\n%s", path,
                                wxString::FromUTF8(SystemErrorText(error)));
    }
    uint64_t length = 0;
    bool ok = GetFileLength(fd, length);
    if (ok) {
        // Only the first kMaxPaletteFileBytes of a longer file are read; the rest is ignored.
        bytes.resize(std::min(length, kMaxPaletteFileBytes));
        ok = ReadAt(fd, 0, &bytes[0], bytes.size());
    }
    // errno is saved before CloseFile, which could change it.
    const int readError = errno;
    CloseFile(fd);
    if (!ok)
        return wxString::Format("Couldn't read \"%s\".\n%s", path,
                                wxString::FromUTF8(SystemErrorText(readError)));
    return wxString();
}

}  // namespace

// ---- PaletteTokenizer ----

PaletteTokenizer::PaletteTokenizer(const wxString& text, const wxString& delimiters)
    : m_text(text), m_delimiters(delimiters)
{
}

bool PaletteTokenizer::IsBlank(wxUniChar c) const
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool PaletteTokenizer::IsDelimiter(wxUniChar c) const
{
    return m_delimiters.Find(c) != wxNOT_FOUND;
}

void PaletteTokenizer::SkipBlanks()
{
    while (m_position < m_text.length() && IsBlank(m_text[m_position]))
        ++m_position;
}

// Peek only skips blanks; it does not consume the token. At the end of the text it returns an
// empty string, and a delimiter comes back as a one-character token.
wxString PaletteTokenizer::Peek()
{
    SkipBlanks();
    if (m_position == m_text.length())
        return wxString();
    if (IsDelimiter(m_text[m_position]))
        return m_text.substr(m_position, 1);
    size_t end = m_position;
    while (end < m_text.length() && !IsBlank(m_text[end]) && !IsDelimiter(m_text[end]))
        ++end;
    return m_text.substr(m_position, end - m_position);
}

wxString PaletteTokenizer::Next()
{
    const wxString token = Peek();
    // Peek has already moved past the blanks, so adding the token's length lands just after the
    // token.
    m_position += token.length();
    return token;
}

// Delimiters are ignored here, so text that holds only blanks, ")" and ";" counts as having no
// more tokens.
bool PaletteTokenizer::HasMore() const
{
    for (size_t i = m_position; i < m_text.length(); ++i)
        if (!IsBlank(m_text[i]) && !IsDelimiter(m_text[i]))
            return true;
    return false;
}

// Reads byte values until a token that is not one, and hands that token back in `stop` so the
// caller can check it. "1 2 3 (" gives {1, 2, 3} with stop "(".
bool ReadList(PaletteTokenizer& tokens, std::vector<int>& list, wxString& stop)
{
    list.clear();
    while (true) {
        stop = tokens.Next();
        uint8_t value = 0;
        if (!ParseByteValue(stop, value))
            break;
        list.push_back(value);
    }
    return !list.empty();
}

// Accepts a single number, closed by ")" or the end, or three byte values for red, green and blue.
// "255)" gives 255, and "255 0 0)" gives MakeRgb(255, 0, 0).
bool ReadColor(PaletteTokenizer& tokens, uint32_t& colour)
{
    const wxString first = tokens.Next();
    uint32_t number = 0;
    if (!ParseUInt32(first, number))
        return false;
    // A colour value never has more than 24 bits; a top byte would only confuse drawing.
    number &= 0xFFFFFF;
    // When only delimiters remain, the colour ends here. Any ")" stays unread, and Parse's
    // groupEnds accepts it.
    if (!tokens.HasMore()) {
        colour = number;
        return true;
    }
    const wxString second = tokens.Next();
    if (second == ")") {
        colour = number;
        return true;
    }
    const wxString third = tokens.Next();
    uint8_t red = 0, green = 0, blue = 0;
    if (!ParseByteValue(first, red) || !ParseByteValue(second, green) ||
        !ParseByteValue(third, blue))
        return false;
    // The closing ")" may be left out at the end of the text.
    if (tokens.HasMore() && tokens.Next() != ")")
        return false;
    colour = MakeRgb(red, green, blue);
    return true;
}

// ---- oxPaletteData ----

oxPaletteData::oxPaletteData()
{
    // The table starts as all zeros, as Clear also leaves it.
    m_colours.fill(0);
}

// Copies both the entries and the computed table, so a clone made while detaching needs no
// Rebuild.
oxPaletteData::oxPaletteData(const oxPaletteData& other)
    : wxObjectRefData(), m_entries(other.m_entries), m_colours(other.m_colours)
{
}

void oxPaletteData::Clear()
{
    m_entries.clear();
    m_colours.fill(0);
}

bool oxPaletteData::AddEntry(int startIndex, uint32_t startColour, int endIndex, uint32_t endColour)
{
    // An endIndex of -1 passes, because it marks a single-index entry.
    const auto inTable = [](int index) { return index >= 0 && index < kColourCount; };
    if (!inTable(startIndex) || (endIndex != -1 && !inTable(endIndex)))
        return false;
    m_entries.push_back(PaletteEntry{startIndex, endIndex, startColour & 0xFFFFFF,
                                     endColour & 0xFFFFFF});
    return true;
}

void oxPaletteData::SetColour(int index, uint32_t colour)
{
    if (index >= 0 && index < kColourCount)
        m_colours[index] = colour;
}

void oxPaletteData::Rebuild()
{
    // Indices that no entry covers take the first entry's start colour. Later entries overwrite
    // earlier ones where they overlap.
    m_colours.fill(m_entries.empty() ? 0 : m_entries.front().startColour);
    for (const PaletteEntry& entry : m_entries) {
        if (!IsRange(entry)) {
            SetColour(entry.startIndex, entry.startColour);
            continue;
        }
        int start = entry.startIndex, end = entry.endIndex;
        uint32_t from = entry.startColour, to = entry.endColour;
        // Start and end are swapped together with their colours, so "10 (a) - 5 (b)" fills the
        // same cells as "5 (b) - 10 (a)".
        if (end < start) {
            std::swap(start, end);
            std::swap(from, to);
        }
        const int span = end - start;
        if (span == 0) {
            SetColour(start, from);
            continue;
        }
        for (int i = 0; i <= span; ++i) {
            uint32_t colour = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int c1 = static_cast<int>(Channel(from, shift));
                const int c2 = static_cast<int>(Channel(to, shift));
                // Per-channel integer interpolation that truncates toward zero. From 0 to 255 over
                // span 4: i=1 gives 63, i=2 gives 127 and i=4 gives 255. From 255 to 0: i=1 gives
                // 255 + (-255)/4 = 192.
                colour |= static_cast<uint32_t>(c1 + (c2 - c1) * i / span) << shift;
            }
            SetColour(start + i, colour);
        }
    }
}

wxString oxPaletteData::Parse(const wxString& text)
{
    Clear();
    // Commas, tabs and line ends become blanks, so all of them just separate numbers.
    wxString cleaned = text;
    for (wxString::iterator it = cleaned.begin(); it != cleaned.end(); ++it)
        if (*it == ',' || *it == '\t' || *it == '\r' || *it == '\n')
            *it = ' ';
    PaletteTokenizer tokens(cleaned, kDefinitionDelimiters);

    // A group ends at ";" or at the end; a ")" that the colour reader left at the very end
    // is part of the colour.
    const auto groupEnds = [&tokens](const wxString& token) {
        return token == ";" || token.empty() || (token == ")" && !tokens.HasMore());
    };
    // Rebuilds the table before returning an error once a chain has added entries. Errors returned
    // directly leave the table holding zeros plus what SetColour wrote for earlier single groups.
    const auto chainFailed = [this](const wxString& error) {
        Rebuild();
        return error;
    };

    while (tokens.HasMore()) {
        std::vector<int> startList;
        wxString token;
        // A group looks like "1 2 (255 0 0);" or, as a chain, like "0 (0 0 0) - 10 (255 255 255)".
        if (!ReadList(tokens, startList, token))
            return "Couldn't read list of values.";
        if (token != "(")
            return wxString::Format("Expected '(', got %s.", token);
        uint32_t startColour = 0;
        if (!ReadColor(tokens, startColour))
            return "Couldn't read color.";
        token = tokens.Next();

        bool chained = false;
        // The k-th start index pairs with the k-th end index, and each link's end becomes the next
        // link's start. "0 (x) - 10 (y) - 20 (z)" adds the ranges 0-10 and 10-20.
        while (token == "-") {
            chained = true;
            std::vector<int> endList;
            if (!ReadList(tokens, endList, token))
                return chainFailed("ReadList() failed.");
            if (token != "(")
                return chainFailed(wxString::Format("Expected '(', got %s.", token));
            uint32_t endColour = 0;
            if (!ReadColor(tokens, endColour))
                return chainFailed("ReadColor() failed.");
            // The size check comes after the colour is read. Ranges added by earlier links of the
            // same chain stay in the entry list.
            if (endList.size() != startList.size())
                return chainFailed("Starting index list and ending index list are different sizes.");
            for (size_t k = 0; k < startList.size(); ++k)
                AddEntry(startList[k], startColour, endList[k], endColour);
            startList = endList;
            startColour = endColour;
            token = tokens.Next();
        }

        // Anything else after a group would be dropped without a word.
        if (!groupEnds(token)) {
            const wxString error = wxString::Format("Expected ';', got %s.", token);
            return chained ? chainFailed(error) : error;
        }
        // A single group writes the table at once and also keeps one entry per index. The closing
        // Rebuild recomputes the table anyway.
        if (!chained) {
            for (int index : startList) {
                SetColour(index, startColour);
                AddEntry(index, startColour, -1, 0);
            }
        }
    }
    Rebuild();
    return wxString();
}

// Consecutive single entries with one colour become one group, such as "1 2 (colour)". A run of
// same-shaped ranges becomes one chain for as long as ContinuesBlock holds. Groups are joined by
// "; ".
wxString oxPaletteData::ToText() const
{
    wxString text;
    size_t i = 0;
    while (i < m_entries.size()) {
        if (!text.empty())
            text += "; ";
        const PaletteEntry& first = m_entries[i];
        if (!IsRange(first)) {
            size_t j = i;
            for (; j < m_entries.size() && !IsRange(m_entries[j]) &&
                   m_entries[j].startColour == first.startColour;
                 ++j)
                text += wxString::Format("%d ", m_entries[j].startIndex);
            text += "(" + ColourText(first.startColour) + ")";
            i = j;
            continue;
        }
        size_t k = 1;
        // k counts the entries that directly follow `first` and share its shape; together with
        // `first` they form the block.
        while (i + k < m_entries.size() && SameShape(m_entries[i + k], first))
            ++k;
        size_t block = i;
        while (true) {
            for (size_t m = 0; m < k; ++m)
                text += wxString::Format("%d ", m_entries[block + m].startIndex);
            text += "(" + ColourText(m_entries[block].startColour) + ") - ";
            // Each block that continues the previous one adds another "- indices (colour)" link to
            // the same chain.
            if (!ContinuesBlock(m_entries, block, block + k, k))
                break;
            block += k;
        }
        for (size_t m = 0; m < k; ++m)
            text += wxString::Format("%d ", m_entries[block + m].endIndex);
        text += "(" + ColourText(m_entries[block].endColour) + ")";
        i = block + k;
    }
    return text;
}

bool oxPaletteData::GetEntry(size_t i, PaletteEntry& entry) const
{
    if (i >= m_entries.size())
        return false;
    entry = m_entries[i];
    return true;
}

void oxPaletteData::Blend(uint32_t colour, double factor)
{
    // Written as a negated comparison so that NaN, as well as negatives, becomes 0; the line after
    // clamps the factor at 1.
    if (!(factor >= 0.0))
        factor = 0.0;
    factor = std::min(factor, 1.0);
    for (uint32_t& entry : m_colours) {
        uint32_t blended = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const double c = Channel(entry, shift);
            const double target = Channel(colour, shift);
            // Moves each channel toward the target by `factor`, with truncation: 100 toward 200 at
            // 0.5 gives 150.
            blended |= static_cast<uint32_t>(c + (target - c) * factor) << shift;
        }
        entry = blended;
    }
}

wxString oxPaletteData::ReadPalFile(const wxString& path)
{
    std::string bytes;
    const wxString readError = ReadPaletteFileBytes(path, bytes);
    if (!readError.empty())
        return readError;
    const std::vector<std::string> lines = SplitLines(bytes);
    const auto line = [&lines](size_t i) { return i < lines.size() ? lines[i] : std::string(); };

    if (line(0) != "JASC-PAL")
        return "First line should be \"JASC-PAL\".";
    if (line(1) != "0100")
        return "Second line should be \"0100\".";
    // strtol without an end pointer reads a non-number as 0 colours. A count of zero or less adds
    // no entries.
    const long count = std::strtol(line(2).c_str(), nullptr, 10);
    if (count > kColourCount)
        return wxString::Format("The palette file lists %ld colors; a palette holds at most %d.",
                                count, kColourCount);
    for (long i = 0; i < count; ++i) {
        // Colour i is on line i + 3, after the three header lines.
        if (static_cast<size_t>(i) + 3 >= lines.size())
            return wxString::Format("File too short.  Expected %d more colors.",
                                    static_cast<int>(count - i));
        uint32_t colour = 0;
        if (!ReadPalLine(lines[i + 3], colour))
            return "Corrupted palette file.";
        AddEntry(static_cast<int>(i), colour, -1, 0);
    }
    // Indices past the listed count take the first colour, because Rebuild fills the table with
    // it.
    Rebuild();
    return wxString();
}

// ---- oxPalette ----

oxPalette::oxPalette(const wxString& definition)
{
    // An empty definition skips SetDefinition, so no palette data is allocated here.
    if (!definition.empty())
        SetDefinition(definition);
}

wxObjectRefData* oxPalette::CreateRefData() const
{
    return new oxPaletteData;
}

wxObjectRefData* oxPalette::CloneRefData(const wxObjectRefData* data) const
{
    // AllocExclusive calls this to copy data that other palettes still share.
    return new oxPaletteData(*static_cast<const oxPaletteData*>(data));
}

oxPaletteData* oxPalette::ExclusiveData()
{
    // AllocExclusive creates fresh data through CreateRefData when there is none, and clones
    // shared data through CloneRefData. Either way, the change made next reaches only this
    // palette.
    AllocExclusive();
    return static_cast<oxPaletteData*>(m_refData);
}

const oxPaletteData* oxPalette::GetPaletteData() const
{
    return static_cast<const oxPaletteData*>(m_refData);
}

wxString oxPalette::SetDefinition(const wxString& text)
{
    // The error text is kept in m_error as well as returned; an empty text means the definition
    // parsed.
    m_error = ExclusiveData()->Parse(text);
    return m_error;
}

uint32_t oxPalette::GetColour(unsigned value) const
{
    return IsOk() ? GetPaletteData()->GetColour(value) : 0;
}

size_t oxPalette::GetEntryCount() const
{
    return IsOk() ? GetPaletteData()->GetEntryCount() : 0;
}

wxString oxPalette::GetDefinitionText() const
{
    return IsOk() ? GetPaletteData()->ToText() : wxString();
}

bool oxPalette::GetEntry(size_t i, PaletteEntry& entry) const
{
    return IsOk() && GetPaletteData()->GetEntry(i, entry);
}

int oxPalette::FindEntry(int value) const
{
    // Scans from the last entry, because later entries overwrite earlier ones in Rebuild, so the
    // match is the entry that sets the value's colour. Returns -1 when no entry covers the value.
    for (size_t i = GetEntryCount(); i-- > 0;) {
        PaletteEntry entry{};
        GetEntry(i, entry);
        // A reversed range still covers its indices, because low and high come from min and max.
        const int low = IsRange(entry) ? std::min(entry.startIndex, entry.endIndex) : entry.startIndex;
        const int high = IsRange(entry) ? std::max(entry.startIndex, entry.endIndex) : entry.startIndex;
        if (value >= low && value <= high)
            return static_cast<int>(i);
    }
    return -1;
}

bool oxPalette::AddEntry(int startIndex, uint32_t startColour, int endIndex, uint32_t endColour)
{
    return ExclusiveData()->AddEntry(startIndex, startColour, endIndex, endColour);
}

void oxPalette::Rebuild()
{
    ExclusiveData()->Rebuild();
}

void oxPalette::Blend(uint32_t colour, double factor)
{
    ExclusiveData()->Blend(colour, factor);
}

wxString oxPalette::ReadPalFile(const wxString& path)
{
    return ExclusiveData()->ReadPalFile(path);
}
