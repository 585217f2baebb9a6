// The display settings of one hex view. Each view holds its own copy, taken from the one
// process-wide last-used record (LastUsedViewSettings) and copied back when the view closes;
// the frame loads and saves the last-used record. Fields named like configuration keys are
// stored under those keys; the others live only in memory. Colours are 0x00BBGGRR values.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/arrstr.h>
#include <wx/confbase.h>
#include <wx/string.h>

#include "platform/fontsmoothing.h"
#include "settings/palette.h"

class ViewSettings {
public:
    static constexpr char kDefaultTextPalette[] =
        "0 ( 0 93 30 ) - 128 ( 0 156 30 ) - 255 ( 127 210 157 )";

    // Defaults everywhere; the palettes stay empty until Load or SetTextPalette.
    ViewSettings() = default;

    // Reads every stored key that the configuration holds, then builds the palettes.
    void Load(wxConfigBase& config);
    // Writes every stored key.
    void Save(wxConfigBase& config) const;

    // Stores `text` as TextPalette and builds the three palettes from it: the text palette
    // from the definition, the selection and modified palettes from it blended toward
    // clrSelBack and clrModBack. A parse error goes to the debug console; the palettes keep
    // what the parser left.
    void SetTextPalette(const wxString& text);

    // The font quality when set (0 or more); otherwise from the desktop's font smoothing:
    // greyscale 4, subpixel 5, off or unknown 1.
    int GetFontQuality() const;
    // The background of text: clrEOBack0 with bEvenOddColors, else clrWndBack.
    uint32_t GetTextBackground() const { return bEvenOddColors ? clrEOBack0 : clrWndBack; }

    int iLineBytes = 16;
    int iAddressDigits = 10;
    int iPanePad = 10;
    int iExtraLineSpace = 0;
    int iAddressBase = 16;
    int iByteBase = 16;
    int iByteOrder = 0;  // not stored: 0 little-endian, else big-endian
    int iDigitGrouping = 4;
    int iGroupSpace = 7;
    bool bGridLines = false;
    bool bPrettyAddress = false;
    bool bAdjustLineBytes = false;
    bool bAbsoluteAddresses = true;
    bool bShowRuler = true;
    bool bHighlightModified = true;
    bool bStickyAddr = true;
    bool bFontCharsOnly = true;
    bool bZeroAsBlank = true;  // not stored
    int iCodePage = 0;         // 0: code page 0 of platform/codepage
    wxArrayString asCodePageHistory;  // not stored; most recent first
    wxString sFont;                   // font description; empty for the default font
    bool bFakeMonoSpace = true;
    int iFontQuality = 1;  // not stored; negative: from the desktop
    wxString TextPalette = kDefaultTextPalette;  // a definition or a palette file's path
    uint32_t clrTextBack = MakeRgb(0, 0, 0);
    uint32_t clrSelBack = MakeRgb(64, 21, 64);
    uint32_t clrSelBorder = MakeRgb(0, 255, 255);
    uint32_t clrModBack = MakeRgb(56, 20, 20);
    uint32_t clrAdr = MakeRgb(0, 255, 255);
    uint32_t clrAdrBack = MakeRgb(64, 64, 64);
    uint32_t clrWndBack = MakeRgb(0, 0, 0);
    uint32_t clrGrid = MakeRgb(128, 128, 128);
    uint32_t clrAnsiBack = MakeRgb(0, 0, 0);
    uint32_t clrUnicodeBack = MakeRgb(0, 0, 0);
    uint32_t clrHighlight = MakeRgb(200, 200, 0);
    bool bEvenOddColors = false;
    uint32_t clrEOText0 = MakeRgb(0, 0, 128);
    uint32_t clrEOText1 = MakeRgb(0, 0, 128);
    uint32_t clrEOBack0 = MakeRgb(255, 255, 255);
    uint32_t clrEOBack1 = MakeRgb(240, 240, 240);

    // Derived from TextPalette.
    oxPalette palText;
    oxPalette palSelection;
    oxPalette palModified;
};

// The smoothing the view's font is made with for a font quality: 3 off, 4 greyscale,
// 5 subpixel; Unknown, which leaves it to the desktop, for any other quality.
FontSmoothing SmoothingOfFontQuality(int quality);

// The process-wide last-used record.
ViewSettings& LastUsedViewSettings();

// Where GetFontQuality learns the desktop's font smoothing. Until one is installed (the GUI
// installs QueryDesktopFontSmoothing) the smoothing is unknown; tests install their own.
using FontSmoothingQuery = std::function<FontSmoothing()>;
void SetFontSmoothingQuery(FontSmoothingQuery query);
