/*
 * Tests ViewSettings loading from and saving to a config object. Saved captures every entry a save
 * writes. kDefaults is what a load from an empty config saves, which shows that bad stored values
 * fall back to defaults and that only stored keys reach the file. On load the selection and
 * modified palettes are derived from the text palette, and the font quality can follow the
 * desktop's smoothing through a replaceable query.
 */
#include "settings/viewsettings.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/config_fixtures.h"
#include "support/doc_fixtures.h"

namespace {

using Entries = ConfigEntries;

// Saves into a fresh empty config and returns all its entries, so a test compares the complete
// saved result at once.
Entries Saved(const ViewSettings& settings)
{
    auto config = ConfigFrom({});
    settings.Save(*config);
    return EntriesOf(*config);
}

// The full set of keys a save writes; a missing or extra key fails every comparison against it.
const Entries kDefaults = {
    {"iLineBytes", "16"}, {"iAddressDigits", "10"}, {"iExtraLineSpace", "0"},
    {"iAddressBase", "16"}, {"iByteBase", "16"}, {"iDigitGrouping", "4"}, {"iGroupSpace", "7"},
    {"iPanePad", "10"}, {"bGridLines", "0"}, {"bPrettyAddress", "0"}, {"bAdjustLineBytes", "0"},
    {"bAbsoluteAddresses", "1"}, {"bShowRuler", "1"}, {"bHighlightModified", "1"},
    {"bStickyAddr", "1"}, {"bFontCharsOnly", "1"}, {"iCodePage", "0"}, {"sFont", ""},
    {"bFakeMonoSpace", "1"},
    {"TextPalette", "0 ( 0 93 30 ) - 128 ( 0 156 30 ) - 255 ( 127 210 157 )"},
    {"clrSelBack", "64 21 64"}, {"clrSelBorder", "0 255 255"}, {"clrModBack", "56 20 20"},
    {"clrAdr", "0 255 255"}, {"clrAdrBack", "64 64 64"}, {"clrWndBack", "0 0 0"},
    {"clrTextBack", "0 0 0"}, {"clrAnsiBack", "0 0 0"}, {"clrUnicodeBack", "0 0 0"},
    {"clrGrid", "128 128 128"}, {"clrHighlight", "200 200 0"}, {"bEvenOddColors", "0"},
    {"clrEOText0", "0 0 128"}, {"clrEOText1", "0 0 128"}, {"clrEOBack0", "255 255 255"},
    {"clrEOBack1", "240 240 240"},
};

TEST(ViewSettings, DefaultsWithoutASettingsFile)
{
    ViewSettings settings;
    auto empty = ConfigFrom({});
    settings.Load(*empty);
    EXPECT_EQ(Saved(settings), kDefaults);
    // Value 64 lies halfway between entries 0 and 128: green 93 + (156 − 93) × 64 / 128 = 124.5
    // truncates to 124.
    EXPECT_EQ(settings.palText.GetColour(64), MakeRgb(0, 124, 30));
    // The factor is 0.2f, a little above 0.2: 30 + (20 - 30) x 0.2f truncates to 27.
    EXPECT_EQ(settings.palSelection.GetColour(0), MakeRgb(12, 78, 36));
    // Blended the same way towards clrModBack 56 20 20: red 0 + 56 × 0.2f truncates to 11, and
    // blue again to 27.
    EXPECT_EQ(settings.palModified.GetColour(0), MakeRgb(11, 78, 27));
    EXPECT_EQ(settings.GetTextBackground(), MakeRgb(0, 0, 0));
    EXPECT_EQ(settings.iByteOrder, 0);
    EXPECT_TRUE(settings.bZeroAsBlank);
    EXPECT_EQ(settings.GetFontQuality(), 1);
}

TEST(ViewSettings, SaveThenLoadRestoresEveryStoredKey)
{
    const Entries changed = {
        {"iLineBytes", "32"}, {"iAddressDigits", "12"}, {"iExtraLineSpace", "2"},
        {"iAddressBase", "10"}, {"iByteBase", "8"}, {"iDigitGrouping", "8"}, {"iGroupSpace", "3"},
        {"iPanePad", "4"}, {"bGridLines", "1"}, {"bPrettyAddress", "1"}, {"bAdjustLineBytes", "1"},
        {"bAbsoluteAddresses", "0"}, {"bShowRuler", "0"}, {"bHighlightModified", "0"},
        {"bStickyAddr", "0"}, {"bFontCharsOnly", "0"}, {"iCodePage", "437"},
        {"sFont", "Monospace Bold 11"}, {"bFakeMonoSpace", "0"}, {"TextPalette", "0 (1 2 3)"},
        {"clrSelBack", "1 2 3"}, {"clrSelBorder", "4 5 6"}, {"clrModBack", "7 8 9"},
        {"clrAdr", "10 11 12"}, {"clrAdrBack", "13 14 15"}, {"clrWndBack", "16 17 18"},
        {"clrTextBack", "19 20 21"}, {"clrAnsiBack", "22 23 24"}, {"clrUnicodeBack", "25 26 27"},
        {"clrGrid", "28 29 30"}, {"clrHighlight", "31 32 33"}, {"bEvenOddColors", "1"},
        {"clrEOText0", "34 35 36"}, {"clrEOText1", "37 38 39"}, {"clrEOBack0", "40 41 42"},
        {"clrEOBack1", "43 44 45"},
    };
    ViewSettings loaded;
    loaded.Load(*ConfigFrom(changed));
    // What is not stored must not reach the file.
    loaded.iByteOrder = 1;
    loaded.bZeroAsBlank = false;
    loaded.iFontQuality = 5;
    loaded.asCodePageHistory.push_back("1252");
    const Entries saved = Saved(loaded);
    EXPECT_EQ(saved, changed);

    ViewSettings fresh;
    fresh.Load(*ConfigFrom(saved));
    EXPECT_EQ(Saved(fresh), changed);
    // With bEvenOddColors on, the text background is clrEOBack0 rather than clrTextBack.
    EXPECT_EQ(fresh.GetTextBackground(), MakeRgb(40, 41, 42));
    // A single entry at 0 also colours the values after it.
    EXPECT_EQ(fresh.palText.GetColour(9), MakeRgb(1, 2, 3));
}

TEST(ViewSettings, OutOfRangeValuesKeepTheirDefaults)
{
    const Entries bad = {
        {"iLineBytes", "0"}, {"iAddressDigits", "-1"}, {"iExtraLineSpace", "100000"},
        {"iAddressBase", "1"}, {"iByteBase", "17"}, {"iDigitGrouping", "0"},
        {"iGroupSpace", "99999999999"}, {"iPanePad", "ten"}, {"iCodePage", "-5"},
        {"bGridLines", "2"}, {"bShowRuler", "yes"}, {"clrSelBack", "1 2"},
        {"clrModBack", "1 2 3 4"}, {"clrAdr", "300 0 0"}, {"clrGrid", ""},
    };
    ViewSettings settings;
    // The bad values cover zero, a base outside the accepted range, overflow, text instead of a
    // number, too few or too many colour parts, a part over 255 and an empty value.
    settings.Load(*ConfigFrom(bad));
    EXPECT_EQ(Saved(settings), kDefaults);
}

TEST(ViewSettings, ColoursReadInEveryForm)
{
    ViewSettings settings;
    settings.Load(*ConfigFrom({{"clrSelBack", "4199744"},
                               {"clrModBack", "0x10 'A' 3"},
                               {"clrAdr", "0xFF000000"},
                               {"clrGrid", " 1\t2  3 "}}));
    // A single number is a packed colour: 4199744 is 64 × 65536 + 21 × 256 + 64.
    EXPECT_EQ(settings.clrSelBack, MakeRgb(64, 21, 64));
    // Parts may be hexadecimal or quoted characters: 0x10 is 16 and 'A' is 65.
    EXPECT_EQ(settings.clrModBack, MakeRgb(16, 65, 3));
    // Only bits above the three colour bytes are set, so the colour is black rather than the
    // default.
    EXPECT_EQ(settings.clrAdr, 0u);
    EXPECT_EQ(settings.clrGrid, MakeRgb(1, 2, 3));
    // A colour is saved back as three decimal parts, whatever form it was read in.
    EXPECT_EQ(Saved(settings).at("clrSelBack"), "64 21 64");
}

TEST(ViewSettings, TextPaletteNamingAPaletteFile)
{
    TempFolder folder;
    const std::string path = folder.File("colours.pal");
    // A palette file with two colours: value 2 takes colour 0 again, so the two colours repeat
    // across the values.
    std::ofstream(path) << "JASC-PAL\n0100\n2\n10 20 30\n40 50 60\n";

    ViewSettings settings;
    settings.Load(*ConfigFrom({{"TextPalette", path}}));
    // Loaded from a file, the selection and modified palettes take the file's colours without
    // blending.
    for (const oxPalette* palette : {&settings.palText, &settings.palSelection, &settings.palModified}) {
        EXPECT_EQ(palette->GetColour(0), MakeRgb(10, 20, 30));
        EXPECT_EQ(palette->GetColour(1), MakeRgb(40, 50, 60));
        EXPECT_EQ(palette->GetColour(2), MakeRgb(10, 20, 30));
    }
    EXPECT_EQ(Saved(settings).at("TextPalette"), path);
}

TEST(ViewSettings, PaletteThatFailsKeepsItsText)
{
    TempFolder folder;
    // A file that announces two colours but holds one, a folder instead of a file, and a broken
    // definition.
    std::ofstream(folder.File("bad.pal")) << "JASC-PAL\n0100\n2\n10 20 30\n";
    for (const wxString& text : {wxString(folder.File("bad.pal")), wxString(folder.Path()),
                                 wxString("0 (1 2 3) - 9 [")}) {
        SCOPED_TRACE(text);
        ViewSettings settings;
        settings.Load(*ConfigFrom({{"TextPalette", text}}));
        // The text is kept as it was, so saving does not lose it.
        EXPECT_EQ(settings.TextPalette, text);
        EXPECT_EQ(Saved(settings).at("TextPalette"), text);
    }
}

TEST(ViewSettings, FontQualityFromTheDesktop)
{
    struct Case {
        FontSmoothing smoothing;
        int quality;
    } cases[] = {{FontSmoothing::Unknown, 1}, {FontSmoothing::Off, 1}, {FontSmoothing::Grey, 4},
                 {FontSmoothing::Subpixel, 5}};
    ViewSettings settings;
    // -1 follows the desktop; both Unknown and Off smoothing give quality 1.
    settings.iFontQuality = -1;
    for (const Case& c : cases) {
        SetFontSmoothingQuery([&c] { return c.smoothing; });
        EXPECT_EQ(settings.GetFontQuality(), c.quality);
    }
    // An explicit quality is returned as stored, regardless of the desktop query.
    settings.iFontQuality = 3;
    EXPECT_EQ(settings.GetFontQuality(), 3);
    SetFontSmoothingQuery(nullptr);
    settings.iFontQuality = -1;
    // With the query cleared and -1 stored, the quality is 1.
    EXPECT_EQ(settings.GetFontQuality(), 1);
}

}  // namespace
