/*
 * Maps the display settings dialog's controls to stored values and back. Font quality items go
 * through one table. A code page's text is checked for range and validity. Palette entries become
 * list rows and rows become one definition text. A byte value becomes the colour ramp's info line.
 */
#include "settings/settingslogic.h"

#include "platform/codepage.h"
#include "util/numformat.h"

namespace {

// The choice's items and the quality each writes, in the same order.
const int kChoiceQualities[] = {-1, 4, 3, 5};

// The largest code-page number the settings file keeps.
constexpr uint32_t kMaxCodePage = 65535;

// The low byte is red: 0x00204080 gives red 128, green 64, blue 32.
wxString ColourText(uint32_t bgr)
{
    return ColourToString(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

bool IsControlChar(int value)
{
    // C0 controls, plus 127 to 159 (DEL and the C1 range).
    return value < 32 || (value >= 127 && value < 160);
}

} // namespace

const char* const kFontQualityChoices[4] = {"Default", "Anti-alias", "Non AA", "ClearType"};

int FontQualityChoice(int quality)
{
    // Starting at 1 sends -1 and any unlisted quality to item 0; 3, for example, finds item 2,
    // "Non AA".
    for (int i = 1; i < int(WXSIZEOF(kChoiceQualities)); ++i)
        if (kChoiceQualities[i] == quality)
            return i;
    return 0;
}

int FontQualityOfChoice(int choice)
{
    // Any item out of range, negative ones too, falls back to item 0's -1.
    return choice > 0 && choice < int(WXSIZEOF(kChoiceQualities)) ? kChoiceQualities[choice]
                                                                  : kChoiceQualities[0];
}

bool ParseCodePageText(const wxString& text, int& codePage)
{
    if (text.empty()) {
        codePage = 0;
        return true;
    }
    uint32_t value = 0;
    // The bound is checked before the cast to int, and a typed 0 skips the code-page check just as
    // an empty box does.
    if (!ParseUInt32(text, value) || value > kMaxCodePage ||
        (value != 0 && !IsValidCodePage(int(value))))
        return false;
    codePage = int(value);
    return true;
}

wxString PaletteEntryRow(const PaletteEntry& entry)
{
    if (entry.endIndex == -1 || entry.endIndex == entry.startIndex)
        return wxString::Format("%d (%s)", entry.startIndex, ColourText(entry.startColour));
    return wxString::Format("%d (%s) - %d (%s)", entry.startIndex, ColourText(entry.startColour),
                            entry.endIndex, ColourText(entry.endColour));
}

wxArrayString PaletteRows(const oxPalette& palette)
{
    wxArrayString rows;
    PaletteEntry entry{};
    for (size_t i = 0; palette.GetEntry(i, entry); ++i)
        rows.Add(PaletteEntryRow(entry));
    return rows;
}

wxString JoinPaletteRows(const wxArrayString& rows)
{
    wxString text;
    for (const wxString& row : rows)
        text += row + "; ";
    return text;
}

int FirstUnreadablePaletteRow(const wxArrayString& rows, wxString& error)
{
    oxPalette palette;
    wxString text;
    for (size_t row = 0; row < rows.size(); ++row) {
        // The text grows a row at a time and is parsed whole each time, so the error lands on the
        // first row at which the definition so far fails, even if that row reads alone.
        text += rows[row] + "; ";
        error = palette.SetDefinition(text);
        if (!error.empty())
            return int(row);
    }
    error.clear();
    return -1;
}

wxString UnreadablePaletteRowText(int row, const wxString& text, const wxString& error)
{
    return wxString::Format("Entry %d \"%s\": %s", row + 1, text, error);
}

wxString BarInfoText(int value, uint32_t colour)
{
    const wxUniChar shown = IsControlChar(value) ? wxUniChar(' ') : wxUniChar(unsigned(value));
    return wxString::Format("%d 0x%02X '%s' (%s)", value, value, wxString(shown),
                            ColourText(colour));
}
