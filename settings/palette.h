// The text palette: 256 colours, one per byte value, built from a palette definition text or
// read from a JASC-PAL palette file. Colours are 0x00BBGGRR values.
//
// Definition language: groups separated by ";". A group is a list of byte values (numbers in
// any recognised base or quoted characters) followed by a colour in parentheses, either
// "(red green blue)" or "(0x00BBGGRR)"; a chain "- list (colour)" turns the group into ranges
// from each start index to the end index at the same position, coloured along a straight
// line. For example "0 (0 93 30) - 128 (0 156 30) - 255 (127 210 157)".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>

constexpr uint32_t MakeRgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | green << 8 | blue << 16;
}

// The factor by which the selection and modified palettes lean toward their backgrounds.
constexpr float kPaletteBlendFactor = 0.2f;

// Splits a definition text into tokens: a single delimiter character, or a run of
// characters up to the next blank or delimiter. Blanks are space, TAB, CR and LF.
class PaletteTokenizer {
public:
    PaletteTokenizer(const wxString& text, const wxString& delimiters);

    // The next token, or an empty one at the end.
    wxString Peek();
    // The next token, removed from the text.
    wxString Next();
    // Whether the rest holds a character that is neither a blank nor a delimiter.
    bool HasMore() const;

private:
    bool IsBlank(wxUniChar c) const;
    bool IsDelimiter(wxUniChar c) const;
    void SkipBlanks();

    wxString m_text;
    wxString m_delimiters;
    size_t m_position = 0;
};

// Reads tokens while each is a byte value and appends them to the emptied `list`; the token
// that ended it is consumed and given in `stop`. True when the list holds a value.
bool ReadList(PaletteTokenizer& tokens, std::vector<int>& list, wxString& stop);
// Reads a colour: one 32-bit number (taken as 0x00BBGGRR, the top byte dropped), or red,
// green and blue byte values, optionally closed by ")".
bool ReadColor(PaletteTokenizer& tokens, uint32_t& colour);

// One definition entry: an index, or a range of indices when `endIndex` is not -1.
struct PaletteEntry {
    int startIndex;
    int endIndex;
    uint32_t startColour;
    uint32_t endColour;
};

class oxPaletteData : public wxObjectRefData {
public:
    static constexpr int kColourCount = 256;

    oxPaletteData();
    oxPaletteData(const oxPaletteData& other);

    // Parses a definition into the data (entries and colours). Returns the error text, empty
    // on success.
    wxString Parse(const wxString& text);
    // Removes every entry and sets every colour to 0.
    void Clear();
    // Appends an entry (the colours are not rebuilt). An index outside 0..255 is refused.
    bool AddEntry(int startIndex, uint32_t startColour, int endIndex, uint32_t endColour);
    // Fills the colours from the entries.
    void Rebuild();
    // The definition text of the entries.
    wxString ToText() const;
    bool GetEntry(size_t i, PaletteEntry& entry) const;
    size_t GetEntryCount() const { return m_entries.size(); }
    uint32_t GetColour(unsigned value) const { return m_colours[value & 0xFF]; }
    int GetCount() const { return kColourCount; }
    // Moves every colour toward `colour` by `factor` (clamped to 0..1).
    void Blend(uint32_t colour, double factor);
    // Appends the colours of a JASC-PAL file as entries and rebuilds. Returns the error text,
    // empty on success; after an error the entries read so far stay, the colours unrebuilt.
    wxString ReadPalFile(const wxString& path);

private:
    void SetColour(int index, uint32_t colour);

    std::vector<PaletteEntry> m_entries;
    std::array<uint32_t, kColourCount> m_colours;
};

// A palette value. Copies share their data until one of them changes.
class oxPalette : public wxObject {
public:
    // No data for an empty text; otherwise the parsed definition, keeping its error text.
    explicit oxPalette(const wxString& definition = wxString());
    oxPalette(const oxPalette& other) = default;
    oxPalette& operator=(const oxPalette& other) = default;
    ~oxPalette() override = default;

    // Parses a definition into the palette; returns the error text, empty on success.
    wxString SetDefinition(const wxString& text);
    // The error text of the last parse.
    const wxString& GetError() const { return m_error; }
    bool IsOk() const { return m_refData != nullptr; }
    // The colour of value & 0xFF; 0 without data.
    uint32_t GetColour(unsigned value) const;
    size_t GetEntryCount() const;
    // The definition text of the entries; empty without data.
    wxString GetDefinitionText() const;
    bool GetEntry(size_t i, PaletteEntry& entry) const;
    // The last entry that covers `value`, or -1.
    int FindEntry(int value) const;
    bool AddEntry(int startIndex, uint32_t startColour, int endIndex, uint32_t endColour);
    void Rebuild();
    void Blend(uint32_t colour, double factor);
    // Reads a JASC-PAL file into the palette; returns the error text (not kept).
    wxString ReadPalFile(const wxString& path);
    const oxPaletteData* GetPaletteData() const;

protected:
    wxObjectRefData* CreateRefData() const override;
    wxObjectRefData* CloneRefData(const wxObjectRefData* data) const override;

private:
    oxPaletteData* ExclusiveData();

    wxString m_error;
};
