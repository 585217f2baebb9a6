/*
 * Tests oxPalette, which gives each byte value 0 to 255 a colour from a text definition. A
 * definition lists single indices and ranges, each range blended between the colours at its two
 * ends, with groups separated by ';'. The tests check parsing and its exact error messages, that
 * GetDefinitionText parses back to the same colours, and the index checks in AddEntry. They also
 * check that copies share data until Blend changes one, and that JASC-PAL palette files are read
 * correctly.
 */
#include "settings/palette.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/doc_fixtures.h"

namespace {

// Two ranges, 0 to 128 and 128 to 255, make two entries. Index 64 lies halfway through the first,
// so green is 93 + (156 - 93) / 2 = 124 after truncation.
const char kDefaultDefinition[] = "0 ( 0 93 30 ) - 128 ( 0 156 30 ) - 255 ( 127 210 157 )";
// A hex colour such as 00c0ffh gives MakeRgb(255, 192, 0). Several indices before one colour all
// get that colour, and 'A' 'a' - 'Z' 'z' makes two ranges at once.
const char kLongDefinition[] =
    "0 (10 100 30) - 128 (96 150 60) - 255 (100 220 170); '\\r' '\\n' (00c0ffh); "
    "'\\t' 32 (006080h); 'A' 'a' (80 80 255) - 'Z' 'z' (155 155 255); "
    "'0' (150 50 120) - '9' (200 60 180)";

TEST(Palette, DefaultDefinition)
{
    oxPalette palette(kDefaultDefinition);
    EXPECT_EQ(palette.GetError(), "");
    EXPECT_EQ(palette.GetEntryCount(), 2u);
    EXPECT_EQ(palette.GetColour(0), MakeRgb(0, 93, 30));
    EXPECT_EQ(palette.GetColour(64), MakeRgb(0, 124, 30));
    EXPECT_EQ(palette.GetColour(128), MakeRgb(0, 156, 30));
    EXPECT_EQ(palette.GetColour(255), MakeRgb(127, 210, 157));
    // 0x100 + 64 gives the same colour as 64.
    EXPECT_EQ(palette.GetColour(0x100 + 64), MakeRgb(0, 124, 30));
    EXPECT_EQ(palette.GetDefinitionText(), "0 (0 93 30) - 128 (0 156 30) - 255 (127 210 157)");
}

TEST(Palette, LongDefinition)
{
    oxPalette palette(kLongDefinition);
    ASSERT_EQ(palette.GetError(), "");
    EXPECT_EQ(palette.GetColour('\r'), MakeRgb(255, 192, 0));
    EXPECT_EQ(palette.GetColour('\n'), MakeRgb(255, 192, 0));
    EXPECT_EQ(palette.GetColour('\t'), MakeRgb(128, 96, 0));
    EXPECT_EQ(palette.GetColour(32), MakeRgb(128, 96, 0));
    for (int offset : {0, 'a' - 'A'}) {
        EXPECT_EQ(palette.GetColour('A' + offset), MakeRgb(80, 80, 255));
        // M is 12 of the 25 steps from A to Z, so each blended channel is 80 + 75 * 12 / 25 = 116
        // with integer division.
        EXPECT_EQ(palette.GetColour('M' + offset), MakeRgb(80 + 75 * 12 / 25, 80 + 75 * 12 / 25, 255));
        EXPECT_EQ(palette.GetColour('Z' + offset), MakeRgb(155, 155, 255));
    }
    EXPECT_EQ(palette.GetColour('0'), MakeRgb(150, 50, 120));
    EXPECT_EQ(palette.GetColour('9'), MakeRgb(200, 60, 180));
    // Entries are numbered in definition order, with paired indices split into separate entries:
    // the two ranges are 0 and 1, '\r' is 2 and the letter ranges are 6 and 7. Index 128, shared
    // by both ranges, is found in entry 1.
    EXPECT_EQ(palette.FindEntry('Q'), 6);
    EXPECT_EQ(palette.FindEntry('q'), 7);
    EXPECT_EQ(palette.FindEntry(128), 1);
    EXPECT_EQ(palette.FindEntry(13), 2);
}

TEST(Palette, SmallDefinitions)
{
    // Index 99 belongs to no entry, yet it reads as red too.
    oxPalette singles("10 20 (255 0 0)");
    EXPECT_EQ(singles.GetColour(10), MakeRgb(255, 0, 0));
    EXPECT_EQ(singles.GetColour(99), MakeRgb(255, 0, 0));
    // A single value gives MakeRgb(255, 0, 0), and a number wider than 24 bits keeps only its low
    // 24 bits.
    EXPECT_EQ(oxPalette("0 (255)").GetColour(0), MakeRgb(255, 0, 0));
    EXPECT_EQ(oxPalette("0 (0x12345678)").GetColour(0), 0x345678u);

    // Both ends of a range the same index.
    oxPalette point("5 (1 2 3) - 5 (4 5 6)");
    EXPECT_EQ(point.GetError(), "");
    EXPECT_EQ(point.GetColour(5), MakeRgb(1, 2, 3));
    // A range written backwards.
    oxPalette backwards("255 (255 0 0) - 0 (0 0 0)");
    EXPECT_EQ(backwards.GetColour(0), 0u);
    EXPECT_EQ(backwards.GetColour(255), MakeRgb(255, 0, 0));

    // An empty definition in the constructor leaves the palette not ok, with colour 0 everywhere.
    // SetDefinition with empty text returns no error and then counts as ok with no entries.
    oxPalette empty("");
    EXPECT_FALSE(empty.IsOk());
    EXPECT_EQ(empty.GetColour(7), 0u);
    EXPECT_EQ(empty.SetDefinition(""), "");
    EXPECT_TRUE(empty.IsOk());
    EXPECT_EQ(empty.GetEntryCount(), 0u);
}

TEST(Palette, ParseErrors)
{
    // Messages are compared exactly. An index of 256 fails reading the index list, a channel over
    // 255 or a fourth value fails reading the colour, and a range end without an index fails in
    // ReadList.
    struct Case {
        const char* definition;
        const char* error;
        uint32_t colourOf0;
    } cases[] = {
        {"0 [", "Expected '(', got [.", 0},
        {"(1 2 3)", "Couldn't read list of values.", 0},
        {"0 (x)", "Couldn't read color.", 0},
        {"0 (1 2 300)", "Couldn't read color.", 0},
        {"0 (1 2 3 4)", "Couldn't read color.", 0},
        {"0 1 (9 9 9) - 2 (1 1 1)", "Starting index list and ending index list are different sizes.", 0},
        {"0 (1 1 1) - (2 2 2)", "ReadList() failed.", 0},
        {"0 (1 1 1) - 5 [", "Expected '(', got [.", 0},
        {"0 (1 1 1) - 5 (q)", "ReadColor() failed.", 0},
        {"0 (7 7 7) - 9 (7 7 7) - 300 (1 1 1)", "ReadList() failed.", MakeRgb(7, 7, 7)},
        // Groups must be closed by ";": nothing after a group is dropped silently.
        {"0 (1 2 3) 5 (4 5 6)", "Expected ';', got 5.", 0},
        {"0 (1 2 3) 5 6 (4 5 6)", "Expected ';', got 5.", 0},
        {"0 (1 2 3) 5", "Expected ';', got 5.", 0},
        {"0 (1 1 1) - 9 (2 2 2) 7 (3 3 3)", "Expected ';', got 7.", MakeRgb(1, 1, 1)},
        {"1 (4 4 4); 0 [", "Expected '(', got [.", 0},
        {"256 (1 2 3)", "Couldn't read list of values.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        oxPalette palette(c.definition);
        EXPECT_EQ(palette.GetError(), c.error);
        // Where a range was read in full before the error, as in the 7 7 7 and 1 1 1 cases, index
        // 0 keeps that range's colour; every other case leaves 0.
        EXPECT_EQ(palette.GetColour(0), c.colourOf0);
    }
    // An error in a later group keeps the single indices earlier groups set.
    EXPECT_EQ(oxPalette("1 (4 4 4); 0 [").GetColour(1), MakeRgb(4, 4, 4));
}

TEST(Palette, DefinitionTextParsesToTheSamePalette)
{
    oxPalette handMade;
    // Cases the text form must join or keep apart: 65..90 and 97..122 share their end colours,
    // 90..100 starts where 65..90 ends, and 130..140 starts with a matching colour but continues
    // nothing. 3 and 4 are single indices of one colour; -1 as the second index makes an entry
    // single.
    handMade.AddEntry(65, MakeRgb(1, 1, 1), 90, MakeRgb(9, 9, 9));
    handMade.AddEntry(97, MakeRgb(1, 1, 1), 122, MakeRgb(9, 9, 9));
    handMade.AddEntry(90, MakeRgb(9, 9, 9), 100, MakeRgb(5, 5, 5));
    handMade.AddEntry(130, MakeRgb(9, 9, 9), 140, MakeRgb(5, 5, 5));  // does not continue 97..122
    handMade.AddEntry(3, MakeRgb(2, 2, 2), -1, 0);
    handMade.AddEntry(4, MakeRgb(2, 2, 2), -1, 0);
    // Entries added by hand reach the colour table only through Rebuild, as the partial file read
    // below also shows.
    handMade.Rebuild();

    for (const oxPalette& original :
         {oxPalette(kDefaultDefinition), oxPalette(kLongDefinition), handMade}) {
        const wxString text = original.GetDefinitionText();
        SCOPED_TRACE(text);
        oxPalette parsed(text);
        EXPECT_EQ(parsed.GetError(), "");
        // The counts must match as well, so the text neither merges nor splits entries.
        EXPECT_EQ(parsed.GetEntryCount(), original.GetEntryCount());
        for (unsigned v = 0; v < 256; ++v)
            ASSERT_EQ(parsed.GetColour(v), original.GetColour(v)) << v;
    }
}

TEST(Palette, EntriesOutsideTheTableAreRefused)
{
    oxPalette palette;
    // Indices 256 and -1 are refused, and so is an end of 1000. The range from 255 down to 0 is
    // accepted and is the only entry counted.
    EXPECT_FALSE(palette.AddEntry(256, 1, -1, 0));
    EXPECT_FALSE(palette.AddEntry(-1, 1, -1, 0));
    EXPECT_FALSE(palette.AddEntry(0, 1, 1000, 2));
    EXPECT_TRUE(palette.AddEntry(255, 1, 0, 2));
    EXPECT_EQ(palette.GetEntryCount(), 1u);
}

TEST(Palette, CopiesShareUntilChanged)
{
    oxPalette original(kDefaultDefinition);
    // The copy shares the original's data until Blend gives it data of its own; the original's
    // colours stay as they were.
    oxPalette copy = original;
    EXPECT_EQ(copy.GetPaletteData(), original.GetPaletteData());
    copy.Blend(MakeRgb(64, 21, 64), kPaletteBlendFactor);
    EXPECT_NE(copy.GetPaletteData(), original.GetPaletteData());
    EXPECT_EQ(original.GetColour(0), MakeRgb(0, 93, 30));

    oxPalette black("0 (0 0 0)");
    black.Blend(MakeRgb(64, 21, 64), kPaletteBlendFactor);
    // Blending black by about a fifth toward 64, 21, 64 truncates to 12, 4, 12.
    EXPECT_EQ(black.GetColour(0), MakeRgb(12, 4, 12));
    // The single-precision factor is slightly above 0.2, so 200 toward 0 truncates to 159.
    oxPalette grey("0 (200 200 200)");
    grey.Blend(0, kPaletteBlendFactor);
    EXPECT_EQ(grey.GetColour(0), MakeRgb(159, 159, 159));
    // A factor of 7 gives exactly the target colour, not a colour beyond it.
    grey.Blend(MakeRgb(1, 2, 3), 7.0);
    EXPECT_EQ(grey.GetColour(0), MakeRgb(1, 2, 3));
}

class PalFileTest : public testing::Test {
protected:
    // Binary mode keeps the \r\n line ends as written; the path is returned for ReadPalFile.
    wxString Write(const std::string& name, const std::string& content)
    {
        const std::string path = m_folder.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    TempFolder m_folder;
};

TEST_F(PalFileTest, ReadsColours)
{
    oxPalette palette;
    // Lines may end in \r\n and values may be split by a tab. Three colours fill indices 0 to 2,
    // and index 3, past the file's colours, reads as index 0's colour.
    EXPECT_EQ(palette.ReadPalFile(Write("a.pal", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4\t5 6\r\n255 0 7\r\n")), "");
    EXPECT_EQ(palette.GetEntryCount(), 3u);
    EXPECT_EQ(palette.GetColour(0), MakeRgb(1, 2, 3));
    EXPECT_EQ(palette.GetColour(1), MakeRgb(4, 5, 6));
    EXPECT_EQ(palette.GetColour(2), MakeRgb(255, 0, 7));
    EXPECT_EQ(palette.GetColour(3), MakeRgb(1, 2, 3));

    // 256 colours, the largest count a palette holds; the red channel of each line is its index.
    std::string full = "JASC-PAL\n0100\n256\n";
    for (int i = 0; i < 256; ++i)
        full += std::to_string(i) + " 0 0\n";
    oxPalette all;
    EXPECT_EQ(all.ReadPalFile(Write("full.pal", full)), "");
    EXPECT_EQ(all.GetColour(200), MakeRgb(200, 0, 0));
}

TEST_F(PalFileTest, Errors)
{
    // A space after JASC-PAL fails the first-line check. A colour with two or four values, a value
    // over 255 or a letter makes the file corrupt, and a count over 256 is refused.
    struct Case {
        const char* content;
        const char* error;
    } cases[] = {
        {"", "First line should be \"JASC-PAL\"."},
        {"JASC-PAL \n0100\n0\n", "First line should be \"JASC-PAL\"."},
        {"JASC-PAL\n0101\n0\n", "Second line should be \"0100\"."},
        {"JASC-PAL\n0100\n2\n1 2 3\n", "File too short.  Expected 1 more colors."},
        {"JASC-PAL\n0100\n1\n1 2\n", "Corrupted palette file."},
        {"JASC-PAL\n0100\n1\n1 2 300\n", "Corrupted palette file."},
        {"JASC-PAL\n0100\n1\n1 2 3 4\n", "Corrupted palette file."},
        {"JASC-PAL\n0100\n1\n1 2 x\n", "Corrupted palette file."},
        {"JASC-PAL\n0100\n300\n", "The palette file lists 300 colors; a palette holds at most 256."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        oxPalette palette;
        EXPECT_EQ(palette.ReadPalFile(Write("bad.pal", c.content)), c.error);
    }
    oxPalette palette;
    // A folder and a missing file each fail with their own message.
    EXPECT_EQ(palette.ReadPalFile(m_folder.Path()), "\"" + m_folder.Path() + "\" is a folder, not a palette file.");
    EXPECT_TRUE(palette.ReadPalFile(m_folder.File("missing.pal")).StartsWith("Couldn't open"));

    // After an error the colours read so far stay as entries; nothing is rebuilt.
    oxPalette partial;
    // Only two of the three colours are present: both stay as entries, but index 0 still reads 0
    // because no rebuild follows the error.
    partial.ReadPalFile(Write("partial.pal", "JASC-PAL\n0100\n3\n9 9 9\n8 8 8\n"));
    EXPECT_EQ(partial.GetEntryCount(), 2u);
    EXPECT_EQ(partial.GetColour(0), 0u);
}

}  // namespace
