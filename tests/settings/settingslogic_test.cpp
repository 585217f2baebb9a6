/*
 * Tests the helpers behind the settings dialog. They map font quality values to the four shown
 * choices and back, parse code page text, and split an oxPalette into one row per entry and join
 * rows back into a definition. They also find the first row at which the joined text stops parsing
 * and build the info line for a byte value.
 */
#include "settings/settingslogic.h"

#include <vector>

#include <gtest/gtest.h>

#include "settings/viewsettings.h"

namespace {

TEST(SettingsLogic, FontQualityIsShownAndWrittenBack)
{
    struct Case {
        int quality;
        const char* shown;
        int written;
        FontSmoothing smoothing;
    } cases[] = {
        {3, "Non AA", 3, FontSmoothing::Off},         {4, "Anti-alias", 4, FontSmoothing::Grey},
        {5, "ClearType", 5, FontSmoothing::Subpixel}, {1, "Default", -1, FontSmoothing::Unknown},
        {-1, "Default", -1, FontSmoothing::Unknown},  {0, "Default", -1, FontSmoothing::Unknown},
        {6, "Default", -1, FontSmoothing::Unknown},
    };
    for (const Case& c : cases) {
        // Any quality other than 3, 4 or 5 maps to the "Default" choice, which writes back -1.
        const int choice = FontQualityChoice(c.quality);
        ASSERT_GE(choice, 0);
        ASSERT_LT(choice, 4);
        EXPECT_STREQ(kFontQualityChoices[choice], c.shown) << c.quality;
        EXPECT_EQ(FontQualityOfChoice(choice), c.written) << c.quality;
        EXPECT_EQ(SmoothingOfFontQuality(c.quality), c.smoothing) << c.quality;
    }
}

TEST(SettingsLogic, CodePageText)
{
    struct Case {
        const char* text;
        bool ok;
        int codePage;
    } cases[] = {
        {"", true, 0},         {"0", true, 0},
        {"1252", true, 1252},  {"0x4E4", true, 1252},
        {"437", true, 437},    {"65001", true, 65001},
        {"FF", false, -1},     {"99999", false, -1},
        {"12 52x", false, -1}, {"4294968548", false, -1},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a failed parse leaves the output as it was. Empty text gives
        // 0, and "0x4E4" reads as hexadecimal 1252.
        int codePage = -1;
        EXPECT_EQ(ParseCodePageText(c.text, codePage), c.ok) << c.text;
        EXPECT_EQ(codePage, c.codePage) << c.text;
    }
}

TEST(SettingsLogic, PaletteRowsNameEachEntry)
{
    // Two values sharing one colour become two rows, and a range that starts and ends at 7 becomes
    // the single row "7 (1 2 3)".
    oxPalette palette("0 (10 20 30) - 128 (40 50 60); 65 66 (0xFF0000); 7 (1 2 3) - 7 (4 5 6)");
    ASSERT_EQ(palette.GetError(), "");
    wxArrayString rows = PaletteRows(palette);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "0 (10 20 30) - 128 (40 50 60)");
    EXPECT_EQ(rows[1], "65 (0 0 255)");
    EXPECT_EQ(rows[2], "66 (0 0 255)");
    EXPECT_EQ(rows[3], "7 (1 2 3)");
    // Each row, the last included, is followed by "; ".
    EXPECT_EQ(JoinPaletteRows(rows), "0 (10 20 30) - 128 (40 50 60); 65 (0 0 255); "
                                     "66 (0 0 255); 7 (1 2 3); ");
}

// The entry list rebuilds the palette from its rows: nothing may change on the way.
TEST(SettingsLogic, RowsJoinedParseBackToTheSameColours)
{
    const char* definitions[] = {
        ViewSettings::kDefaultTextPalette,
        "0 (10 100 30) - 128 (96 150 60) - 255 (100 220 170); '\\r' '\\n' (00c0ffh); "
        "'\\t' 32 (006080h); 'A' 'a' (80 80 255) - 'Z' 'z' (155 155 255); "
        "'0' (150 50 120) - '9' (200 60 180)",
        "255 (1 2 3) - 0 (200 100 50); 17 (0x123456)",
    };
    for (const char* definition : definitions) {
        oxPalette palette(definition);
        ASSERT_EQ(palette.GetError(), "") << definition;
        oxPalette rebuilt;
        // SetDefinition returns error text, empty on success.
        EXPECT_EQ(rebuilt.SetDefinition(JoinPaletteRows(PaletteRows(palette))), "") << definition;
        EXPECT_EQ(rebuilt.GetEntryCount(), palette.GetEntryCount()) << definition;
        // All 256 byte values are compared, so a colour changed anywhere in a range is caught.
        for (unsigned value = 0; value < 256; ++value)
            EXPECT_EQ(rebuilt.GetColour(value), palette.GetColour(value))
                << definition << " at " << value;
    }
}

TEST(SettingsLogic, FirstUnreadableRowIsWhereTheJoinedRowsStopParsing)
{
    const struct {
        std::vector<const char*> rows;
        int row;
        const char* error;
    } cases[] = {
        {{"1 (1 1 1)", "2 (2 2 2)"}, -1, ""},
        {{}, -1, ""},
        {{"1 (1 1 1)", "x", "y"}, 1, "Couldn't read list of values."},
        // Rows that read alone but not after the row before them.
        {{"1 (1 1 1) -", "2 (2 2 2)"}, 1, "ReadList() failed."},
        {{"1 (1 1 1);", "2 (2 2 2)"}, 1, "Couldn't read list of values."},
    };
    for (const auto& c : cases) {
        wxArrayString rows;
        for (const char* row : c.rows)
            rows.Add(row);
        // Starting with "stale" shows the error is overwritten even when every row reads, leaving
        // it empty.
        wxString error = "stale";
        EXPECT_EQ(FirstUnreadablePaletteRow(rows, error), c.row) << JoinPaletteRows(rows);
        EXPECT_EQ(error, c.error) << JoinPaletteRows(rows);
    }
    // The row index is zero-based, while the text numbers entries from 1.
    EXPECT_EQ(UnreadablePaletteRowText(1, "x", "Couldn't read list of values."),
              "Entry 2 \"x\": Couldn't read list of values.");
}

TEST(SettingsLogic, InfoLineShowsControlCharactersAsBlanks)
{
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {65, "65 0x41 'A' (1 2 3)"},   {0, "0 0x00 ' ' (1 2 3)"},
        {31, "31 0x1F ' ' (1 2 3)"},   {127, "127 0x7F ' ' (1 2 3)"},
        {159, "159 0x9F ' ' (1 2 3)"}, {233, "233 0xE9 '\xC3\xA9' (1 2 3)"},
    };
    // Values 0–31 and 127–159 are shown as a blank; 233 is shown as its Latin-1 character, encoded
    // in UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(BarInfoText(c.value, MakeRgb(1, 2, 3)), wxString::FromUTF8(c.text)) << c.value;
}

} // namespace
