/*
 * Checks the text, highlight and link that the FAT description gives for a cursor position, plus
 * the MBR partition-table text and its helpers. The partition tests feed hand-built 512-byte
 * sectors to DescribeMbr. The position tests build a small FAT image with FatImage, attach a
 * FatVolume to a MemoryDoc over its bytes and compare DescribeCursor's result case by case.
 * Telling where a chain starts needs backward.fat, which BuildBackwardFat writes into the current
 * folder after a scripted yes, so those tests run in a temporary folder of their own.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace std::string_literals;

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "formats/fatdescription.h"
#include "formats/fatvolume.h"
#include "support/doc_fixtures.h"
#include "support/fat_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// Builds a boot sector of 512 zero bytes with the 0x55 0xAA signature at bytes 510 and 511, and
// copies record j into the 16-byte slot at 446 + 16 * j, so the third record lands at 478. An
// empty record leaves its slot zeroed.
std::vector<uint8_t> Mbr(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> sector(512);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    for (size_t j = 0; j < records.size(); ++j)
        std::copy(records[j].begin(), records[j].end(), sector.begin() + 446 + 16 * j);
    return sector;
}

// A partition record: boot indicator, type, start sector and sector count.
std::vector<uint8_t> Record(uint8_t boot, uint8_t type, uint32_t start, uint32_t count)
{
    // Start goes to bytes 8 to 11 and count to bytes 12 to 15, least significant byte first: start
    // 63 gives 3F 00 00 00.
    std::vector<uint8_t> r(16);
    r[0] = boot;
    r[4] = type;
    for (int i = 0; i < 4; ++i) {
        r[8 + i] = uint8_t(start >> (8 * i));
        r[12 + i] = uint8_t(count >> (8 * i));
    }
    return r;
}

TEST(FatDescription, PartitionTables)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> sector;
        bool isMbr;
        std::string text;
    };
    // The same sector as the first case but with byte 511 cleared, so only the signature tells the
    // two apart.
    std::vector<uint8_t> unsigned_ = Mbr({Record(0x80, 0x07, 63, 1000)});
    unsigned_[511] = 0;
    // Starts and sizes are shown in bytes, sectors times 512, in hex grouped by four digits: 63 *
    // 512 = 0x7E00, and 1000 * 512 = 0x7D000 is written 7 D000. A boot indicator of 0x01 is
    // expected to reject the sector. In the last case the empty middle slot is still listed, and
    // 0xFFFFFFFF * 512 = 0x1FFFFFFFE00 widens every value in that table to eleven digits.
    const Case cases[] = {
        {"one active record", Mbr({Record(0x80, 0x07, 63, 1000)}), true,
         "Partition table with 1 record:\n"
         "start=7E00, size=7 D000, type=0x07 (HPFS/NTFS, 4.2BSD), active=Y\n"},
        {"boot indicator 1", Mbr({Record(0x01, 0x07, 63, 1000)}), false, ""},
        {"no signature", unsigned_, false, ""},
        {"no records", Mbr({}), false, ""},
        {"a gap and the largest record, past any disk's end",
         Mbr({Record(0, 0x0B, 1, 2), {}, Record(0, 0x00, 0xFFFFFFFF, 0xFFFFFFFF)}), true,
         "Partition table with 3 records:\n"
         "start=000 0000 0200, size=000 0000 0400, type=0x0B (FAT32, HPFS), active=n\n"
         "start=000 0000 0000, size=000 0000 0000, type=0x00 (Empty), active=n\n"
         "start=1FF FFFF FE00, size=1FF FFFF FE00, type=0x00 (Empty), active=n\n"},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text shows that a rejected sector leaves the text empty rather
        // than untouched.
        wxString text = "old";
        EXPECT_EQ(DescribeMbr(c.sector.data(), text), c.isMbr) << c.what;
        EXPECT_EQ(text.utf8_string(), c.text) << c.what;
    }
}

TEST(FatDescription, PartitionTypeNames)
{
    const std::pair<uint8_t, const char*> cases[] = {
        {0x00, "Empty"},       {0x07, "HPFS/NTFS, 4.2BSD"}, {0x0B, "FAT32, HPFS"},
        {0x0D, "Boot"},        {0x10, "OPUS, AdvFS"},       {0x83, "Linux"},
        {0x99, "Unknown"},     {0xFF, "XENIX BBT"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(GetPartitionTypeName(type), name) << int(type);
    // The first byte is the least significant, so 78 56 34 12 reads as 0x12345678.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(ReadUInt32LE(bytes), 0x12345678u);
}

// Runs in a folder of its own, where "backward.fat" is made.
class FatPositions : public testing::Test {
protected:
    // m_previous was taken when the fixture was built, before this change, so TearDown can go back
    // to it.
    void SetUp() override { std::filesystem::current_path(m_folder.Path()); }
    void TearDown() override { std::filesystem::current_path(m_previous); }

private:
    TempFolder m_folder;
    std::filesystem::path m_previous = std::filesystem::current_path();
};

TEST_F(FatPositions, TextHighlightAndLink)
{
    // Clusters 5, 6, 7 and 9 form one file, 2 and 3 loop back on each other, 4 is a directory
    // listed in the root, 8 stays free, and 17 is a second directory whose cluster runs off the
    // image's end.
    FatImage image;
    image.Chain({5, 6, 7, 9});
    image.Chain({2, 3});
    image.SetEntry(3, 2); // a loop
    image.Chain({4});     // a directory
    const uint64_t dir = image.ClusterOffset(4), root = image.RootStart();
    image.PutEntry(dir, ShortEntry(".          ", 0x10, 4, 0));
    image.PutEntry(dir + 32, ShortEntry("..         ", 0x10, 0, 0));
    // Date 0x5264 is year 41 from 1980 (2021), month 3, day 4; time 0x28A5 is 5 hours, 5 minutes
    // and 5 two-second units, so 05:05:10, the text in details below.
    image.PutEntry(dir + 64, ShortEntry("FILE    TXT", 0x20, 5, 2000, 0x5264, 0x28A5));
    // Byte 0xE5 marks the entry deleted, and its name is expected to show a question mark there.
    image.PutEntry(dir + 96, ShortEntry("\xE5" "ONE    TXT", 0x20, 9, 1));
    // 0x41 is the last-part flag 0x40 with sequence 1, so this single part names the entry after
    // it, EMPTY.
    image.PutEntry(dir + 128, LongNamePart(0x41, u"long"));
    image.PutEntry(dir + 160, ShortEntry("EMPTY      ", 0x20, 0, 0));
    image.PutEntry(root + 32, ShortEntry("SUB        ", 0x10, 4, 0));
    // The last cluster is a directory cut short in its last entry.
    image.Chain({17});
    image.PutEntry(image.ClusterOffset(17), ShortEntry(".          ", 0x10, 17, 0));
    // Dropping 16 bytes leaves the image's final 32-byte entry half present, so a cursor there has
    // no whole entry to name.
    image.bytes.resize(image.bytes.size() - 16);

    // The FAT takes one 512-byte sector here, so the second copy starts right after the first.
    const uint64_t fat2 = image.FatStart() + 512, dataEnd = image.bytes.size();
    // Date, time, the size 2000 with a thousands comma and first cluster 5, in the columns the
    // entry text uses.
    const std::string details = "2021-03-04  05:05:10          2,000         5";
    struct Case {
        const char* what;
        bool withMap;
        uint64_t cursor;
        std::string text;
        uint64_t highlightStart, highlightLength; // length 0: none
        uint64_t linkStart, linkTarget;           // start 0: none
    };
    // FAT16 entries are two bytes, so entry n sits at n * 2. Without the map, cursor fat2 + 12
    // sees cluster 6 onward only: cluster 0 of 3, and the highlight covers the adjacent entries 6
    // and 7, 4 bytes. With the map the start is 5, so entries 5 to 7 give start fat2 + 10 and
    // length 6; entry 9 is not adjacent and is left out. A directory entry links to its first
    // cluster's data, or to the root for a ".." with cluster 0.
    const Case cases[] = {
        {"second FAT, cluster 6, no map", false, fat2 + 12,
         "FAT 2  Cluster 6 (0x6)\n This object starts at cluster 0x6\n  Now at cluster 0 of 3",
         fat2 + 12, 4, 0, 0},
        {"second FAT, cluster 6", true, fat2 + 13,
         "FAT 2  Cluster 6 (0x6)\n This object starts at cluster 0x5\n  Now at cluster 1 of 4",
         fat2 + 10, 6, 0, 0},
        {"a chain that loops", true, image.FatStart() + 6,
         "FAT 1  Cluster 3 (0x3)\n This object starts at cluster 0x2\n  Now at cluster 1 of 2"
         "\n The chain loops.",
         image.FatStart() + 4, 4, 0, 0},
        {"a free cluster's data", false, image.ClusterOffset(8) + 100,
         "Data   Cluster 8 (0x8)\n FAT reports this cluster is unused.", 0, 0, 0, 0},
        {"a file entry", false, dir + 70,
         "Data   Cluster 4 (0x4)\n This object starts at cluster 0x4\n  Now at cluster 0 of 1"
         "\n It is a directory.\n\n FILE.TXT\n " + details,
         0, 0, dir + 64, image.ClusterOffset(5)},
        {"\"..\" with cluster 0", false, dir + 32,
         "Data   Cluster 4 (0x4)\n This object starts at cluster 0x4\n  Now at cluster 0 of 1"
         "\n It is a directory.\n\n ..\n 1980-00-00  00:00:00              0         0",
         0, 0, dir + 32, root},
        {"a deleted entry", false, dir + 127,
         "Data   Cluster 4 (0x4)\n This object starts at cluster 0x4\n  Now at cluster 0 of 1"
         "\n It is a directory.\n\n ?ONE.TXT\n 1980-00-00  00:00:00              1         9"
         "\n Deleted.",
         0, 0, dir + 96, image.ClusterOffset(9)},
        {"a long-name part", false, dir + 130,
         "Data   Cluster 4 (0x4)\n This object starts at cluster 0x4\n  Now at cluster 0 of 1"
         "\n It is a directory.",
         0, 0, 0, 0},
        {"an empty file, named by the part before it", false, dir + 160,
         "Data   Cluster 4 (0x4)\n This object starts at cluster 0x4\n  Now at cluster 0 of 1"
         "\n It is a directory.\n\n long\n 1980-00-00  00:00:00              0         0",
         0, 0, 0, 0},
        {"the root directory", false, root + 40,
         "Root directory 1 (0x1)\n It is a directory.\n\n SUB\n 1980-00-00  00:00:00"
         "              0         4",
         0, 0, root + 32, dir},
        {"an entry cut short by the end", false, dataEnd - 1,
         "Data   Cluster 17 (0x11)\n This object starts at cluster 0x11\n  Now at cluster 0 of 1"
         "\n It is a directory.",
         0, 0, 0, 0},
        {"the boot sector", false, 5, "Boot sector", 0, 0, 0, 0},
    };
    MemoryDoc memory(image.bytes);
    FatVolume volume;
    ASSERT_TRUE(volume.Attach(memory.doc));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The map is built once, by the first case that asks, and stays open for every later case,
        // so moving cases around changes which see a known start, such as the loop's start 0x2.
        if (c.withMap && !volume.IsMapOpen()) {
            ScriptedPrompts prompts;
            prompts.yesNoAnswers = {true};
            volume.BuildBackwardFat();
        }
        FatDescription d = DescribeCursor(volume, memory.doc, c.cursor);
        EXPECT_EQ(d.text.utf8_string(), c.text);
        EXPECT_EQ(d.highlight, c.highlightLength != 0);
        if (d.highlight) {
            EXPECT_EQ(d.highlightStart, c.highlightStart);
            EXPECT_EQ(d.highlightLength, c.highlightLength);
        }
        EXPECT_EQ(d.link, c.linkStart != 0);
        if (d.link) {
            EXPECT_EQ(d.linkStart, c.linkStart);
            // A link always spans one 32-byte directory entry.
            EXPECT_EQ(d.linkLength, 32u);
            EXPECT_EQ(d.linkTarget, c.linkTarget);
        }
    }
}

// While the reverse map is out of date the start of an object is not known, and the text says
// so rather than a start that the map cannot tell; once the FAT matches it again, it is told.
TEST_F(FatPositions, AnOutOfDateMapIsSaid)
{
    FatImage image;
    image.Chain({5, 6, 7});
    MemoryDoc memory(image.bytes);
    FatVolume volume;
    ASSERT_TRUE(volume.Attach(memory.doc));
    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    volume.BuildBackwardFat();
    // Entry 6 of the first FAT, at two bytes an entry.
    const uint64_t cursor = image.FatStart() + 6 * 2;
    const std::string current =
        "FAT 1  Cluster 6 (0x6)\n This object starts at cluster 0x5\n  Now at cluster 1 of 3";
    EXPECT_EQ(DescribeCursor(volume, memory.doc, cursor).text.utf8_string(), current);

    const uint8_t free16[2] = {0, 0};
    // Freeing cluster 5 makes the FAT's bytes differ from those the map was built from.
    ASSERT_TRUE(memory.doc->ReplaceAt(image.FatStart() + 5 * 2, 2, free16, 2));
    EXPECT_EQ(DescribeCursor(volume, memory.doc, cursor).text.utf8_string(),
              "FAT 1  Cluster 6 (0x6)\n backward.fat is out of date: where this object starts is "
              "not known.");
    // Undo brings back the FAT the map was built from, and the start is told again without a
    // rebuild.
    ASSERT_TRUE(memory.doc->Undo());
    EXPECT_EQ(DescribeCursor(volume, memory.doc, cursor).text.utf8_string(), current);
}

// The name line of the entry at the cursor, as the view shows it.
TEST_F(FatPositions, EntryNamesAreTheLongNameAndShowEveryByte)
{
    FatGeometry g;
    // 32 root entries fill two 512-byte sectors, enough for every entry placed below.
    g.rootEntries = 32;
    FatImage image(g);
    const uint64_t root = image.RootStart();
    // Parts lie before their short entry in reverse order: 0x42 is the last part, sequence 2, and
    // 0x01 is sequence 1, so the name reads "a very long n" followed by "ame.txt".
    image.PutEntry(root, LongNamePart(0x42, u"ame.txt"));
    image.PutEntry(root + 32, LongNamePart(0x01, u"a very long n"));
    image.PutEntry(root + 64, ShortEntry("AVERYL~1TXT", 0x20, 0, 0));
    // Control bytes are expected as their code page 437 glyphs, 0x0A as U+25D9 and 0x01 as U+263A.
    image.PutEntry(root + 96, ShortEntry("LF\nNAME\x01TX", 0x20, 0, 0));
    // The s suffix makes a std::string that keeps the embedded NUL, which the name is expected to
    // show as a middle dot.
    image.PutEntry(root + 128, ShortEntry("NUL\0NAMETXT"s, 0x20, 0, 0));
    // A stale part before the one marked last is not this name's.
    image.PutEntry(root + 160, LongNamePart(0x01, u"stale"));
    image.PutEntry(root + 192, LongNamePart(0x41, u"Own"));
    image.PutEntry(root + 224, ShortEntry("OWN        ", 0x20, 0, 0));
    // A deleted entry's parts are deleted too: the short name shows.
    image.PutEntry(root + 256, LongNamePart(0xE5, u"gone"));
    image.PutEntry(root + 288, ShortEntry("\xE5" "ONE    TXT", 0x20, 0, 0));
    // The parts of a name at the start of a directory's second cluster lie in its first.
    image.Chain({4, 5});
    const uint64_t dir = image.ClusterOffset(4), second = image.ClusterOffset(5);
    image.PutEntry(dir, ShortEntry(".          ", 0x10, 4, 0));
    image.PutEntry(dir + 32, ShortEntry("..         ", 0x10, 0, 0));
    image.PutEntry(second - 32, LongNamePart(0x41, u"Crossing.Name"));
    image.PutEntry(second, ShortEntry("CROSSI~1NAM", 0x20, 0, 0));
    const struct {
        uint64_t cursor;
        std::string name;
    } cases[] = {
        {root + 70, "a very long name.txt"},
        {root + 96, "LF\u25D9NAME\u263A.TX"},
        {root + 140, "NUL\u00B7NAME.TXT"},
        {root + 224, "Own"},
        {root + 300, "?ONE.TXT"},
        // Unused: its bytes are all zero.
        {root + 330, "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7.\u00B7\u00B7\u00B7"},
        {second + 1, "Crossing.Name"},
    };
    MemoryDoc memory(image.bytes);
    FatVolume volume;
    ASSERT_TRUE(volume.Attach(memory.doc));
    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    volume.BuildBackwardFat(); // the second cluster is a directory's by its chain
    for (const auto& c : cases) {
        const std::string text = DescribeCursor(volume, memory.doc, c.cursor).text.utf8_string();
        // The name line follows the first blank line and runs to the next newline.
        const size_t at = text.find("\n\n ");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(at + 3, text.find('\n', at + 3) - (at + 3)), c.name) << c.cursor;
    }
}

TEST(FatDescription, NotAFatVolume)
{
    // Empty, short and sector-sized documents of 0x41 bytes; Attach's result is left unchecked,
    // since only the description is tested.
    for (size_t size : {size_t(0), size_t(60), size_t(4096)}) {
        MemoryDoc memory(std::vector<uint8_t>(size, 0x41));
        FatVolume volume;
        volume.Attach(memory.doc);
        FatDescription d = DescribeCursor(volume, memory.doc, size / 2);
        // Region and cluster both read as zero, with no highlight and no link.
        EXPECT_EQ(d.text, "0  0 (0x0)") << size;
        EXPECT_FALSE(d.highlight || d.link);
    }
    FatVolume volume;
    // A null document gives no text at all.
    EXPECT_TRUE(DescribeCursor(volume, nullptr, 0).text.empty());
}

} // namespace
