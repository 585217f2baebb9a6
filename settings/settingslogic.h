// What the display settings dialog shows and reads back: the font quality's choice, the code
// page typed, the rows of the palette's entry list and the colour ramp's info line.
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "settings/palette.h"

// The items of the "Font style" choice, in order.
extern const char* const kFontQualityChoices[4];
// The item that shows a font quality: 3 "Non AA", 4 "Anti-alias", 5 "ClearType", any other
// value "Default".
int FontQualityChoice(int quality);
// The font quality an item writes: "Default" -1, "Anti-alias" 4, "Non AA" 3, "ClearType" 5.
int FontQualityOfChoice(int choice);

// The code page of the box's text: 0 for an empty text, else a number that is a known code
// page. False for anything else.
bool ParseCodePageText(const wxString& text, int& codePage);

// An entry's row: "%d (%s)" for a single value, "%d (%s) - %d (%s)" for a range, with the
// colours as "%d %d %d" (red, green, blue).
wxString PaletteEntryRow(const PaletteEntry& entry);
// One row per entry of the palette, in order.
wxArrayString PaletteRows(const oxPalette& palette);
// The definition text of the rows: each followed by "; ".
wxString JoinPaletteRows(const wxArrayString& rows);
// The row at which the definition of the rows (JoinPaletteRows) stops parsing, with the
// parser's error text in `error`; -1 when it parses whole. A row may read alone and fail
// after the one before it, such as one that ends in "-" or ";".
int FirstUnreadablePaletteRow(const wxArrayString& rows, wxString& error);
// The info line's text for an entry list row that does not parse: "Entry %d "%s": %s" with
// its number from 1, its text and the parser's error.
wxString UnreadablePaletteRowText(int row, const wxString& text, const wxString& error);

// "%d 0x%02X '%c' (%s)" of a byte value, its character (a blank for a control character,
// which a text box would cut short) and its colour.
wxString BarInfoText(int value, uint32_t colour);
