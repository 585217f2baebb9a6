/*
 * Exercises FatVolume on FAT12, FAT16 and FAT32 images: reading the layout from the boot sector,
 * mapping offsets to regions and entries, reading FAT entries, summing up chains, listing
 * directories, finding paths, and refusing or bounding damaged volumes. Images come from FatImage
 * fixtures or, in the parametrised test, from mkfs.fat and mtools through ToolImage; each is
 * wrapped in a MemoryDoc and attached. Walking a chain backwards needs backward.fat, which
 * BuildBackwardFat writes to the current folder after a scripted yes, so tests touching it switch
 * into a temporary folder first. Console output is captured to check what each step prints.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "formats/fatvolume.h"
#include "support/doc_fixtures.h"
#include "support/fat_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// A volume attached to a document over the image's bytes.
struct Volume {
    // Attach runs in the constructor, so a test only checks attached; volume is declared after
    // memory, so it is destroyed first, while the document still exists.
    explicit Volume(std::vector<uint8_t> bytes) : memory(std::move(bytes))
    {
        attached = volume.Attach(memory.doc);
    }
    MemoryDoc memory;
    FatVolume volume;
    bool attached = false;
};

// What `work` prints to the debug console, without the document's own cache reports.
std::vector<std::string> ConsoleLines(const std::function<void()>& work)
{
    // Uses googletest's internal capture; the flush pushes anything still buffered in stdout into
    // the capture before it is read.
    testing::internal::CaptureStdout();
    work();
    std::fflush(stdout);
    std::string text = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // rfind at position 0 is a prefix test, so only lines starting with "Cache filled" are
        // dropped.
        if (line.rfind("Cache filled", 0) != 0)
            lines.push_back(line);
        // With no further newline, end is npos, so substr took the rest and the loop ends; empty
        // output yields no lines.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Runs the test in a folder of its own, where "backward.fat" is made.
class InTempFolder {
public:
    // The previous folder is taken in the initializer, before the body switches; the destructor
    // body runs before m_folder is destroyed, so the folder is left before it goes away.
    InTempFolder() : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_folder.Path());
    }
    ~InTempFolder() { std::filesystem::current_path(m_previous); }
    std::string File(const std::string& name) const { return m_folder.File(name); }

private:
    TempFolder m_folder;
    std::filesystem::path m_previous;
};

// Builds "backward.fat" for the volume, answering its question.
void BuildMap(FatVolume& volume)
{
    // The prompts object answers the build question yes and lives only for this call.
    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    volume.BuildBackwardFat();
}

// Reads up to size bytes of the chain from first, one cluster at a time, trimming the last piece:
// 1500 bytes in 512-byte clusters reads 512, 512 and 476. It stops early at a cluster
// IsValidCluster rejects or at a failed read, so a short result shows a broken chain.
std::vector<uint8_t> ReadChain(Volume& v, uint64_t first, size_t size)
{
    std::vector<uint8_t> bytes;
    const uint32_t clusterBytes = v.volume.GetLayout().clusterBytes;
    for (uint64_t c = first; bytes.size() < size && v.volume.IsValidCluster(c);
         c = uint64_t(v.volume.GetNextCluster(c, true))) {
        std::vector<uint8_t> piece(std::min<size_t>(clusterBytes, size - bytes.size()));
        if (!v.memory.doc->Read(v.volume.GetRegionOffset(kFatRegionData, c), uint32_t(piece.size()),
                                piece.data()))
            break;
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

FatChainInfo ChainOf(FatVolume& volume, uint64_t cluster, bool* ok = nullptr)
{
    FatChainInfo info;
    // kChainAll asks GetChainInfo for every field; ok, when given, receives whether it answered at
    // all.
    info.mask = kChainAll;
    bool answered = volume.GetChainInfo(cluster, &info);
    if (ok)
        *ok = answered;
    return info;
}

// ---- Images made by mkfs.fat and mtools ----

class ToolMadeVolume : public testing::TestWithParam<int> {};

TEST_P(ToolMadeVolume, FilesFoldersAndChainsReadBack)
{
    const int type = GetParam();
    TempFolder folder;
    ToolImage image(folder.Path(), type);
    ASSERT_TRUE(image.IsOk()) << "mkfs.fat failed";
    const int64_t march2021 = 1614834368; // 2021-03-04 05:06:08 UTC
    struct File {
        std::string path;
        size_t size;
        std::vector<uint8_t> bytes;
    };
    std::vector<File> files = {{"/Some Folder/A rather long file name.txt", 1500, {}},
                               {"/A.BIN", 1500, {}},
                               {"/C.BIN", 300, {}},
                               {"/D.BIN", 2000, {}}};
    // Seeds 1, 18, 35 and 52 give each file different bytes, so a chain read back from the wrong
    // file fails the compare.
    for (size_t i = 0; i < files.size(); ++i)
        files[i].bytes = ScrambledBytes(files[i].size, uint8_t(17 * i + 1));
    ASSERT_TRUE(image.MakeFolder("/Some Folder"));
    ASSERT_TRUE(image.Copy(files[0].path, files[0].bytes, march2021));
    // gone.bin and B.BIN each take two 512-byte clusters, so deleting them leaves two gaps for
    // D.BIN to be split across.
    ASSERT_TRUE(image.Copy("/Some Folder/gone.bin", ScrambledBytes(700), march2021));
    ASSERT_TRUE(image.Delete("/Some Folder/gone.bin"));
    ASSERT_TRUE(image.Copy(files[1].path, files[1].bytes, march2021));
    ASSERT_TRUE(image.Copy("/B.BIN", ScrambledBytes(1000), march2021));
    ASSERT_TRUE(image.Copy(files[2].path, files[2].bytes, march2021));
    ASSERT_TRUE(image.Delete("/B.BIN"));
    // Written into the gaps the deleted files left, and on after C.BIN.
    ASSERT_TRUE(image.Copy(files[3].path, files[3].bytes, march2021));

    Volume v(ReadWholeFile(image.Path()));
    ASSERT_TRUE(v.attached);
    EXPECT_EQ(v.volume.GetType(), type);
    EXPECT_EQ(v.volume.GetLayout().clusterBytes, 512u);

    for (const File& f : files) {
        int64_t first = v.volume.FindPath(f.path);
        ASSERT_TRUE(v.volume.IsValidCluster(uint64_t(first))) << f.path;
        EXPECT_EQ(ReadChain(v, uint64_t(first), f.size), f.bytes) << f.path;
        FatChainInfo info = ChainOf(v.volume, uint64_t(first));
        // Cluster counts round up: 1500 bytes need 3, 300 need 1 and 2000 need 4.
        EXPECT_EQ(info.total, (f.size + 511) / 512) << f.path;
        EXPECT_EQ(info.loops, 0u);
    }
    int64_t d = v.volume.FindPath("/D.BIN");
    FatChainInfo info = ChainOf(v.volume, uint64_t(d));
    // Fewer contiguous clusters after the first than clusters after it means the chain jumps
    // somewhere.
    EXPECT_LT(info.contiguousAfter, info.after) << "D.BIN was written in one piece";

    // A drive prefix, backslashes and other letter case still find the file, and its 8.3 alias
    // finds the same cluster.
    int64_t longName = v.volume.FindPath("C:\\Some Folder\\a rather long file name.txt");
    EXPECT_EQ(longName, v.volume.FindPath("/SOME FOLDER/ARATHE~1.TXT"));
    EXPECT_EQ(v.volume.FindPath("/Some Folder/gone.bin"), -1);
    EXPECT_EQ(v.volume.FindPath("/Some Folder/missing"), -1);

    int64_t sub = v.volume.FindPath("/Some Folder");
    ASSERT_TRUE(v.volume.IsDirectoryCluster(uint64_t(sub)));
    EXPECT_FALSE(v.volume.IsDirectoryCluster(uint64_t(longName)));
    int count = 0;
    // Four entries are counted but three lines printed; lines[2] is the file, in columns of date,
    // time, size with commas, first cluster in hex and long name.
    std::vector<std::string> lines = ConsoleLines([&] { count = v.volume.DumpDirectory(uint64_t(sub)); });
    // ".", "..", the file and the deleted one, which is not printed.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(lines.size(), 3u);
    char expected[128];
    std::snprintf(expected, sizeof expected, "2021-03-04  05:06:08          1,500  %8X  %s",
                  unsigned(longName), "A rather long file name.txt");
    EXPECT_EQ(lines[2], expected);

    // The reverse map, built and then walked back from the middle of the fragmented file.
    InTempFolder here;
    // The folder switch just above lasts to the test's end, so the map is written into the
    // temporary folder.
    BuildMap(v.volume);
    struct stat st;
    ASSERT_EQ(stat(here.File("backward.fat").c_str(), &st), 0);
    // The map holds four bytes per cluster.
    EXPECT_EQ(uint64_t(st.st_size), uint64_t(v.volume.GetLayout().clusterCount) * 4);
    // Two forward steps from D.BIN's first cluster reach its third, so the map must walk back two
    // clusters to the start.
    uint64_t third = uint64_t(v.volume.GetNextCluster(uint64_t(v.volume.GetNextCluster(uint64_t(d), true)), true));
    FatChainInfo middle = ChainOf(v.volume, third);
    EXPECT_EQ(middle.first, uint32_t(d));
    EXPECT_EQ(middle.before, 2u);
    EXPECT_EQ(middle.total, 4u);
}

// Test names end in FAT12, FAT16 or FAT32 rather than an index.
INSTANTIATE_TEST_SUITE_P(Types, ToolMadeVolume, testing::Values(12, 16, 32),
                         [](const testing::TestParamInfo<int>& info) {
                             return "FAT" + std::to_string(info.param);
                         });

// ---- Layout ----

TEST(FatVolume, TypeComesFromTheTypeTexts)
{
    // FAT32 keeps its sectors per FAT where the others have their type text.
    struct Case {
        int layout;
        const char* at54;
        const char* at82;
        int type;
    };
    // The text at byte 54 is expected to win: FAT12 on a FAT16 layout reads as 12, and FAT16 there
    // outweighs a FAT32 text at 82. FAT32 counts only at byte 82, so FAT32 at 54 is refused, and
    // "FAT3    " at 82 is not FAT32.
    const Case cases[] = {
        {16, "FAT12   ", "", 12},        {16, "FAT16   ", "FAT32   ", 16},
        {32, "        ", "FAT32   ", 32}, {16, "FAT32   ", "        ", 0},
        {32, "NTFS    ", "FAT3    ", 0},
    };
    for (const Case& c : cases) {
        FatGeometry g;
        g.type = c.layout;
        FatImage image(g);
        // An empty text copies nothing and leaves the fixture's own bytes in place.
        std::copy_n(c.at54, std::strlen(c.at54), image.bytes.begin() + 54);
        std::copy_n(c.at82, std::strlen(c.at82), image.bytes.begin() + 82);
        Volume v(image.bytes);
        EXPECT_EQ(v.volume.GetType(), c.type) << c.at54 << "|" << c.at82;
        // A volume with no type is expected to be neither attached nor valid.
        EXPECT_EQ(v.attached, c.type != 0);
        EXPECT_EQ(v.volume.IsValid(), c.type != 0);
    }
}

TEST(FatVolume, RootDirectoryTakesWholeSectors)
{
    for (uint32_t entries : {512u, 112u, 1u}) {
        FatGeometry g;
        g.rootEntries = entries;
        Volume v(FatImage(g).bytes);
        const FatLayout& l = v.volume.GetLayout();
        // Root entries take 32 bytes each, rounded up to whole 512-byte sectors: 512 entries take
        // 16384 bytes, 112 take 3584 (7 sectors), and 1 still takes 512.
        EXPECT_EQ(l.dataStart - l.rootStart, (entries * 32 + 511) / 512 * 512) << entries;
    }
}

TEST(FatVolume, RegionsOfOffsets)
{
    FatGeometry g;
    // Two reserved sectors put byte 512 in the reserved region, and three FATs show that only the
    // first two are named.
    g.reservedSectors = 2;
    g.fatCount = 3;
    FatImage image(g);
    Volume v(image.bytes);
    const uint64_t fat = image.FatStart(), root = image.RootStart(), data = image.DataStart();
    struct Case {
        uint64_t offset;
        int region;
        uint64_t index; // 99 when untouched
    };
    // FAT16 entries are two bytes, so fat + 4 and fat + 512 + 5 are both entry 2. Root + 64 is
    // root entry 2. Data + 3 * 512 + 7 lies in the fourth data cluster, number 5, since data
    // starts at cluster 2. The index stays 99 where a region has no entries.
    const Case cases[] = {
        {0, kFatRegionBootSector, 99},
        {511, kFatRegionBootSector, 99},
        {512, kFatRegionReserved, 99},
        {fat + 4, kFatRegionFirstFat, 2},
        {fat + 512 + 5, kFatRegionSecondFat, 2},
        {fat + 1024 + 4, kFatRegionNone, 99}, // the third FAT
        {root + 64, kFatRegionRootDirectory, 2},
        {data + 3 * 512 + 7, kFatRegionData, 5},
    };
    for (const Case& c : cases) {
        uint64_t index = 99;
        EXPECT_EQ(v.volume.GetRegion(c.offset, index), c.region) << c.offset;
        EXPECT_EQ(index, c.index) << c.offset;
    }
    // Back the other way, FAT entry 5 is 10 bytes in and root entry 3 is 96 bytes in. Data cluster
    // 0 is expected at the root's start and cluster 1 at the data start. A cluster past the end
    // gives data + (clusterCount - 2) * 512, and the reserved region gives 0.
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionFirstFat, 5), fat + 10);
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionSecondFat, 5), fat + 512 + 10);
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionRootDirectory, 3), root + 96);
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionData, 0), root);
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionData, 1), data);
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionData, ~uint64_t(0)),
              data + uint64_t(v.volume.GetLayout().clusterCount - 2) * 512);
    EXPECT_EQ(v.volume.GetRegionOffset(kFatRegionReserved, 3), 0u);
}

TEST(FatVolume, AFat12ByteBelongsToTheLastEntryStartingAtOrBeforeIt)
{
    FatGeometry g;
    g.type = 12;
    FatImage image(g);
    Volume v(image.bytes);
    ASSERT_TRUE(v.attached);
    // Entry c starts at byte c * 3 / 2: 0, 1, 3, 4, 6, 7, 9 ...
    const uint64_t entries[] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6};
    for (int region : {kFatRegionFirstFat, kFatRegionSecondFat}) {
        const uint64_t fat = image.FatStart() + (region == kFatRegionSecondFat ? 512 : 0);
        for (uint64_t b = 0; b < 10; ++b) {
            uint64_t index = 99;
            EXPECT_EQ(v.volume.GetRegion(fat + b, index), region) << b;
            EXPECT_EQ(index, entries[b]) << region << " byte " << b;
        }
        // From each entry's own start its number comes back.
        for (uint64_t c = 2; c < 12; ++c) {
            uint64_t index = 0;
            v.volume.GetRegion(v.volume.GetRegionOffset(region, c), index);
            EXPECT_EQ(index, c) << region;
        }
    }
}

TEST(FatVolume, EntriesOfEachType)
{
    struct Case {
        int type;
        uint32_t stored;
        uint32_t read;
    };
    // For each type the cases pin which stored values read back as 0 and which come back
    // unchanged, such as 0xFF6 on FAT12 against 0xFFF6 on FAT16.
    const Case cases[] = {
        {12, 0xFF6, 0},          {12, 0xFF0, 0},          {12, 0xFF7, 0xFF7},
        {12, 0xFEF, 0xFEF},      {16, 0xFFF6, 0xFFF6},    {16, 0xFFF5, 0},
        {16, 0xFFF0, 0},         {32, 0x0FFFFFF6, 0},     {32, 0x0FFFFFF7, 0x0FFFFFF7},
        {32, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        FatGeometry g;
        g.type = c.type;
        FatImage image(g);
        image.SetEntry(3, c.stored);
        Volume v(image.bytes);
        EXPECT_EQ(v.volume.ReadFatEntry(3), c.read) << c.type << " " << c.stored;
    }
    // FAT12 packs two entries in three bytes: cluster 2 in the low 12 bits at byte 3, cluster 3
    // in the high 12 bits at byte 4.
    FatGeometry g;
    g.type = 12;
    FatImage image(g);
    // Entry 2 is 0x6123 & 0xFFF = 0x123; entry 3 is 0x4561 >> 4 = 0x456.
    const uint8_t packed[] = {0x23, 0x61, 0x45};
    std::copy(packed, packed + 3, image.bytes.begin() + long(image.FatStart()) + 3);
    Volume v(image.bytes);
    EXPECT_EQ(v.volume.ReadFatEntry(2), 0x123u);
    EXPECT_EQ(v.volume.ReadFatEntry(3), 0x456u);
}

TEST(FatVolume, LayoutIsReadFromEachDocument)
{
    FatGeometry g12;
    g12.type = 12;
    // Each Attach rereads the layout from the new document; a failed one leaves the volume
    // invalid, and a null one leaves no document.
    MemoryDoc fat16(FatImage().bytes), fat12(FatImage(g12).bytes), none(std::vector<uint8_t>(4096));
    FatVolume volume;
    EXPECT_TRUE(volume.Attach(fat16.doc));
    EXPECT_EQ(volume.GetType(), 16);
    EXPECT_TRUE(volume.Attach(fat12.doc));
    EXPECT_EQ(volume.GetType(), 12);
    EXPECT_FALSE(volume.Attach(none.doc));
    EXPECT_FALSE(volume.IsValid());
    EXPECT_FALSE(volume.Attach(nullptr));
    EXPECT_EQ(volume.GetDocument(), nullptr);
}

// ---- Chains ----

// A map built before the FAT changed would tell chains that are no more: while the FAT's
// bytes differ it is out of date and not used, and the steps that need it say so; once they
// match again (the edit undone) it is used again. Edits elsewhere leave it in use.
TEST(FatVolume, AReverseMapOfAnEarlierFatIsNotUsed)
{
    InTempFolder here;
    FatImage image;
    image.Chain({5, 6, 7});
    Volume v(image.bytes);
    BuildMap(v.volume);
    EXPECT_EQ(ChainOf(v.volume, 6).first, 5u);

    HexDoc& doc = *v.memory.doc;
    const uint8_t data = 0x11;
    // An edit to data cluster 9, outside the FAT, leaves the map in use.
    ASSERT_TRUE(doc.ReplaceAt(image.ClusterOffset(9), 1, &data, 1));
    // Prompts with no answers, kept alive to catch any message box raised by the steps below.
    ScriptedPrompts prompts;
    EXPECT_EQ(ChainOf(v.volume, 6).first, 5u);
    const uint8_t free16[2] = {0, 0};
    // Freed and undone before any query, so no step ever sees the FAT differ.
    ASSERT_TRUE(doc.ReplaceAt(image.FatStart() + 5 * 2, 2, free16, 2)); // cluster 5 is freed
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(ChainOf(v.volume, 6).first, 5u);
    EXPECT_TRUE(prompts.Texts("message").empty());

    EXPECT_FALSE(v.volume.SayIfMapStale());

    // Redo frees cluster 5 again, so 6 and 7 each count as their own chain's start, and the
    // console line is printed once for all three queries.
    ASSERT_TRUE(doc.Redo());
    const uint64_t state = v.volume.GetStateCount();
    std::vector<std::string> lines = ConsoleLines([&] {
        EXPECT_EQ(ChainOf(v.volume, 6).first, 6u);
        EXPECT_EQ(v.volume.GetPrevCluster(6, true), -1);
        EXPECT_EQ(ChainOf(v.volume, 7).first, 7u);
    });
    EXPECT_EQ(lines, std::vector<std::string>{
                         "backward.fat is out of date: the FAT changed since it was built."});
    EXPECT_TRUE(v.volume.IsMapStale());
    // Finding the map stale is expected to change the state count.
    EXPECT_NE(v.volume.GetStateCount(), state);
    EXPECT_TRUE(prompts.Texts("message").empty()) << "only a step says so";
    // SayIfMapStale shows the message only when called, and returns true while the map is stale.
    EXPECT_TRUE(v.volume.SayIfMapStale());
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("out of date"), std::string::npos);

    // The FAT as the map was built from it again.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(ChainOf(v.volume, 6).first, 5u);
    EXPECT_EQ(v.volume.GetPrevCluster(7, true), 6);
    EXPECT_FALSE(v.volume.IsMapStale());

    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(ChainOf(v.volume, 7).first, 7u);
    EXPECT_TRUE(v.volume.IsMapStale());
    // Rebuilding from the edited FAT makes the map current again; with cluster 5 free, the chain
    // now starts at 6.
    prompts.yesNoAnswers = {true};
    v.volume.BuildBackwardFat();
    EXPECT_EQ(ChainOf(v.volume, 7).first, 6u);
    EXPECT_FALSE(v.volume.IsMapStale());
}

TEST(FatVolume, ChainSummaries)
{
    InTempFolder here;
    FatImage image;
    image.Chain({5, 6, 7, 9});
    image.Chain({11});
    Volume v(image.bytes);

    // Without a reverse map the backward walk ends at once, and says why once.
    FatChainInfo info;
    std::vector<std::string> lines = ConsoleLines([&] {
        info = ChainOf(v.volume, 6);
        EXPECT_EQ(v.volume.GetPrevCluster(7, true), -1);
    });
    // Code 2 is the errno for a missing file, and the two queries give one line.
    EXPECT_EQ(lines, std::vector<std::string>{"Couldn't open backward.fat.  Code 2"});
    // Seen from 6 without the map, the chain is 6, 7 and 9: total 3, two clusters after, only 7
    // adjacent, next 7.
    EXPECT_EQ(info.first, 6u);
    EXPECT_EQ(info.last, 9u);
    EXPECT_EQ(info.before, 0u);
    EXPECT_EQ(info.after, 2u);
    EXPECT_EQ(info.total, 3u);
    EXPECT_EQ(info.contiguousAfter, 1u);
    EXPECT_EQ(info.next, 7u);

    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    v.volume.BuildBackwardFat();
    EXPECT_EQ(prompts.Texts("question"), std::vector<std::string>{"Build backward FAT32?"});
    // With the map, 9's predecessor in its chain is 7 and the first cluster 5 has 0; with false, 9
    // is expected to give 8, the cluster just below.
    EXPECT_EQ(v.volume.GetPrevCluster(9, true), 7);
    EXPECT_EQ(v.volume.GetPrevCluster(5, true), 0);
    EXPECT_EQ(v.volume.GetPrevCluster(9, false), 8);
    info = ChainOf(v.volume, 6);
    EXPECT_EQ(info.first, 5u);
    EXPECT_EQ(info.previous, 5u);
    EXPECT_EQ(info.before, 1u);
    EXPECT_EQ(info.contiguousBefore, 1u);
    EXPECT_EQ(info.total, 4u);

    info = ChainOf(v.volume, 11);
    EXPECT_EQ(info.first, 11u);
    EXPECT_EQ(info.last, 11u);
    EXPECT_EQ(info.before + info.after, 0u);
    EXPECT_EQ(info.total, 1u);

    bool ok = false;
    // A free cluster is answered, with an empty mask and total 0; cluster 1 is not a data cluster
    // and gets no answer.
    info = ChainOf(v.volume, 3, &ok); // free
    EXPECT_TRUE(ok);
    EXPECT_EQ(info.mask, 0u);
    EXPECT_EQ(info.total, 0u);
    ChainOf(v.volume, 1, &ok);
    EXPECT_FALSE(ok);
}

TEST(FatVolume, BuildingTheMapCanBeRefusedOrStopped)
{
    InTempFolder here;
    FatImage image;
    image.Chain({2, 3});
    Volume v(image.bytes);
    {
        // With no answers the build question is declined and no file is written.
        ScriptedPrompts prompts; // answers No
        v.volume.BuildBackwardFat();
    }
    EXPECT_EQ(access(here.File("backward.fat").c_str(), F_OK), -1);
    {
        ScriptedPrompts prompts;
        // The first yes builds; cancelling at the first progress update asks a second question,
        // and the second yes aborts, leaving no file.
        prompts.yesNoAnswers = {true, true}; // build, then abort
        prompts.cancelProgressAtUpdate = 0;
        v.volume.BuildBackwardFat();
        EXPECT_EQ(prompts.Texts("question").size(), 2u);
    }
    EXPECT_EQ(access(here.File("backward.fat").c_str(), F_OK), -1);
}

TEST(FatVolume, AFatThatCannotBeReadStopsTheMap)
{
    InTempFolder here;
    FatGeometry g;
    g.reservedSectors = 16; // the FAT lies outside what the boot sector's read cached
    FatImage image(g);
    image.Chain({2, 3});
    Volume v(image.bytes);
    // From here every read of the source fails, so the FAT cannot be read for the map; the message
    // is expected both as a prompt and on the console.
    v.memory.source->failReads = true;
    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    std::vector<std::string> lines = ConsoleLines([&] { v.volume.BuildBackwardFat(); });
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Couldn't read 512 bytes from doc at 0x0"});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Couldn't read 512 bytes from doc at 0x0"),
              lines.end());
}

// ---- Directories ----

TEST(FatVolume, LongNamesAndDates)
{
    FatImage image;
    const uint64_t root = image.RootStart();
    // "A name of thirty-one characters" in three parts, stored in the order 2, 3, 1.
    const std::u16string name = u"A name of thirty-one characters";
    // 0x43 is the last-part flag with sequence 3; parts are joined by sequence number, not by
    // position, as 13 + 13 + 5 characters.
    image.PutEntry(root, LongNamePart(0x02, name.substr(13, 13)));
    image.PutEntry(root + 32, LongNamePart(0x43, name.substr(26)));
    image.PutEntry(root + 64, LongNamePart(0x01, name.substr(0, 13)));
    // Year bits 127: 2107-12-31, 23:59:58.
    const uint16_t date = 127 << 9 | 12 << 5 | 31, time = 23 << 11 | 59 << 5 | 29;
    image.PutEntry(root + 96, ShortEntry("ANAMEO~1   ", 0x20, 5, 1234567, date, time));
    image.Chain({5});
    // 0x40 carries the last-part flag but sequence 0, and the listing reports it as skipped.
    image.PutEntry(root + 128, LongNamePart(0x40, u"skipped"));
    image.PutEntry(root + 160, ShortEntry("\xE5OTHER  TXT", 0x20, 6, 1));
    image.PutEntry(root + 192, ShortEntry("LOWER   TXT", 0x20, 7, 2));
    // Byte 12 value 0x18 sets the lower-case flags for base name and extension, so the name shows
    // as lower.txt.
    image.bytes[root + 192 + 12] = 0x18;
    Volume v(image.bytes);

    // Paths match in any letter case, with or without a leading slash or drive, by long name or
    // 8.3 alias; a deleted entry is not found even by its shown name.
    EXPECT_EQ(v.volume.FindPath("/a NAME of thirty-one characters"), 5);
    EXPECT_EQ(v.volume.FindPath("anameo~1"), 5);
    EXPECT_EQ(v.volume.FindPath("D:/lower.txt"), 7);
    EXPECT_EQ(v.volume.FindPath("?OTHER.TXT"), -1);
    int count = 0;
    std::vector<std::string> lines = ConsoleLines([&] { count = v.volume.DumpDirectory(0); });
    EXPECT_EQ(count, 3);
    char skipped[64];
    // The skip message gives the invalid part's offset in hex; the deleted entry prints no line.
    std::snprintf(skipped, sizeof skipped, "Invalid LFN skipped at 0x%X.", unsigned(root + 128));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2107-12-31  23:59:58      1,234,567         5  " + std::string("A name of thirty-one characters"),
                         skipped,
                         "1980-00-00  00:00:00              2         7  lower.txt"}));
}

TEST(FatVolume, DirectoryEntryDecoding)
{
    FatGeometry g;
    g.type = 32;
    FatImage image(g);
    Volume v(image.bytes);
    // On FAT32 the first cluster has a high half too, so 0x12345 comes back only when both halves
    // are read.
    DirEntryBytes raw = ShortEntry("\xE5" "ELETED BIN", 0x20, 0x12345, 9);
    raw[13] = 150; // 1.5 s past the even seconds
    raw[14] = 5;   // 00:00:10
    FatDirEntry entry;
    entry.Decode(raw.data(), v.volume);
    EXPECT_EQ(entry.shortName, "?ELETED.BIN");
    EXPECT_EQ(entry.firstCluster, 0x12345u);
    // 10 seconds plus 1.5 gives 11 seconds and 500 milliseconds.
    EXPECT_EQ(entry.created.second, 11);
    EXPECT_EQ(entry.created.millisecond, 500);
    // GetName falls back to the short name and prefers the long name once it is set.
    EXPECT_EQ(entry.GetName(), "?ELETED.BIN");
    entry.longName = "deleted.bin";
    EXPECT_EQ(entry.GetName(), "deleted.bin");
    entry.Clear();
    EXPECT_TRUE(entry.longName.empty() && entry.name.empty() && entry.created.second == 0);
}

// ---- Damaged volumes: each is answered or refused at once ----

TEST(FatVolume, DamagedVolumes)
{
    InTempFolder here;
    struct Case {
        const char* what;
        FatGeometry geometry;
        std::function<void(FatImage&)> damage;
        std::function<void(Volume&)> check;
    };
    auto fat = [](int type) {
        FatGeometry g;
        g.type = type;
        return g;
    };
    // 4200 clusters of 16 entries each make 67,200 entries.
    FatGeometry big; // room for more than 65,536 entries in its clusters
    big.sectorsPerFat = 17;
    big.dataClusters = 4200;
    // Every query on a refused volume is expected to fail: no listing, no path, no region.
    const auto refused = [](Volume& v) {
        EXPECT_FALSE(v.attached);
        EXPECT_FALSE(v.volume.IsValid());
        EXPECT_EQ(v.volume.DumpDirectory(0), -1);
        EXPECT_EQ(v.volume.FindPath("/A"), -1);
        uint64_t index = 0;
        EXPECT_EQ(v.volume.GetRegion(600, index), kFatRegionNone);
    };
    // Offsets are the boot sector's fields: 11 bytes per sector, 13 sectors per cluster, 14
    // reserved sectors, 16 FAT count, 17 root entries, 19 and 32 total sectors, 22 and 36 sectors
    // per FAT.
    const std::vector<Case> cases = {
        {"0 bytes per sector", fat(16), [](FatImage& i) { i.Put16(11, 0); }, refused},
        {"0 sectors per cluster", fat(16), [](FatImage& i) { i.bytes[13] = 0; }, refused},
        {"0 FATs", fat(16), [](FatImage& i) { i.bytes[16] = 0; }, refused},
        {"0 sectors per FAT", fat(16), [](FatImage& i) { i.Put16(22, 0); }, refused},
        {"0 sectors per FAT32 FAT", fat(32), [](FatImage& i) { i.Put32(36, 0); }, refused},
        {"60 bytes", fat(16), [](FatImage& i) { i.bytes.resize(60); }, refused},
        {"0 reserved sectors", fat(16), [](FatImage& i) { i.Put16(14, 0); },
         [](Volume& v) {
             EXPECT_TRUE(v.attached);
             uint64_t index = 0;
             EXPECT_EQ(v.volume.GetRegion(0, index), kFatRegionBootSector);
             // Its result is not checked; the call only has to return on such a layout.
             ChainOf(v.volume, 2);
         }},
        {"0 total sectors", fat(16), [](FatImage& i) { i.Put16(19, 0); },
         [](Volume& v) {
             // With no sectors there are no clusters, so cluster 2 gets no answer and the root
             // lists nothing.
             EXPECT_EQ(v.volume.GetLayout().clusterCount, 0u);
             bool ok = true;
             ChainOf(v.volume, 2, &ok);
             EXPECT_FALSE(ok);
             EXPECT_EQ(v.volume.DumpDirectory(0), 0);
         }},
        {"FATs past the image's end", fat(16), [](FatImage& i) { i.Put16(14, 0xFFFF); },
         [](Volume& v) {
             EXPECT_TRUE(v.attached);
             // 0xFFFF reserved sectors push the FATs past the end, leaving no clusters and entry 2
             // read as 0.
             EXPECT_EQ(v.volume.GetLayout().clusterCount, 0u);
             EXPECT_EQ(v.volume.ReadFatEntry(2), 0u);
             EXPECT_EQ(v.volume.DumpDirectory(0), 0);
         }},
        {"0 root entries", fat(16), [](FatImage& i) { i.Put16(17, 0); },
         [](Volume& v) { EXPECT_EQ(v.volume.DumpDirectory(0), 0); }},
        {"a FAT far larger than the image", fat(32),
         [](FatImage& i) {
             i.Put32(36, 0xFFFFFFF);
             i.Put16(19, 0);
             i.Put32(32, 0xFFFFFFFF);
         },
         [](Volume& v) {
             const FatLayout& l = v.volume.GetLayout();
             // fatBytes keeps the stated size while clusterCount is capped by what the image holds
             // from the FAT's start, four bytes per entry; building the map over it still works.
             EXPECT_EQ(l.fatBytes, uint64_t(0xFFFFFFF) * 512);
             EXPECT_EQ(l.clusterCount, (v.memory.doc->GetSize() - l.fatStart) / 4);
             BuildMap(v.volume);
             EXPECT_EQ(v.volume.GetPrevCluster(2, true), 0);
         }},
        {"a FAT12 FAT naming more than 4,096 clusters", fat(12),
         [](FatImage& i) {
             // 16 sectors make an 8192-byte FAT, room for 5461 twelve-bit entries, yet
             // clusterCount is expected to stop at 4096.
             i.Put16(22, 16);
             i.Put32(32, 100000);
             i.Put16(19, 0);
             i.bytes.resize(i.bytes.size() + 16 * 512);
         },
         [](Volume& v) { EXPECT_EQ(v.volume.GetLayout().clusterCount, 4096u); }},
        {"chain 2, 3, 2", fat(16), [](FatImage& i) { i.SetEntry(2, 3), i.SetEntry(3, 2); },
         [](Volume& v) {
             // The loop is counted once and the walk stops at 3, both forward and, with the map,
             // backward from 3.
             FatChainInfo info = ChainOf(v.volume, 2);
             EXPECT_EQ(info.total, 2u);
             EXPECT_EQ(info.last, 3u);
             EXPECT_EQ(info.loops, 1u);
             BuildMap(v.volume);
             info = ChainOf(v.volume, 3);
             EXPECT_EQ(info.total, 2u);
             EXPECT_EQ(info.before, 1u);
             EXPECT_EQ(info.after, 0u);
             EXPECT_EQ(info.loops, 1u);
         }},
        {"a chain past the cluster count", fat(16), [](FatImage& i) { i.SetEntry(2, 0x5000); },
         [](Volume& v) {
             // 0x5000 lies past the cluster count, so the chain ends at 2 while the raw next value
             // still reads 0x5000.
             FatChainInfo info = ChainOf(v.volume, 2);
             EXPECT_EQ(info.total, 1u);
             EXPECT_EQ(info.last, 2u);
             EXPECT_EQ(v.volume.GetNextCluster(2, true), 0x5000);
         }},
        {"a directory that loops", fat(16),
         [](FatImage& i) {
             i.SetEntry(4, 5), i.SetEntry(5, 4);
             for (uint32_t c : {4u, 5u})
                 for (uint64_t at = 0; at < 512; at += 32)
                     i.PutEntry(i.ClusterOffset(c) + at, ShortEntry("LOOP    TXT", 0x20, 9, 1));
         },
         [](Volume& v) {
             int count = 0;
             ConsoleLines([&] { count = v.volume.DumpDirectory(4); });
             // Clusters 4 and 5 each hold 16 entries; each is listed once, giving 32, and a search
             // for an absent name still ends.
             EXPECT_EQ(count, 32);
             EXPECT_EQ(v.volume.FindInDirectory(4, "absent"), -1);
         }},
        {"a directory with no end", big,
         [](FatImage& i) {
             for (uint64_t at = i.DataStart(); at < i.bytes.size(); at += 32)
                 i.PutEntry(at, ShortEntry("ENDLESS TXT", 0x20, 9, 1));
         },
         [](Volume& v) {
             int count = 0;
             ConsoleLines([&] { count = v.volume.DumpDirectory(2); });
             // The listing stops at kMaxDirectoryEntries rather than reading every entry written.
             EXPECT_EQ(count, int(FatVolume::kMaxDirectoryEntries));
             EXPECT_EQ(v.volume.FindInDirectory(2, "absent"), -1);
         }},
        {"a map of another size", fat(16),
         [](FatImage&) { WriteWholeFile("backward.fat", std::vector<uint8_t>(12)); },
         [](Volume& v) {
             // A 12-byte map does not match the volume's four bytes per cluster, and two queries
             // give one message.
             std::vector<std::string> lines = ConsoleLines([&] {
                 EXPECT_EQ(v.volume.GetPrevCluster(3, true), -1);
                 EXPECT_EQ(v.volume.GetPrevCluster(4, true), -1);
             });
             EXPECT_EQ(lines, std::vector<std::string>{"backward.fat does not match this volume."});
         }},
        {"a symbolic link named backward.fat", fat(16),
         [](FatImage&) {
             WriteWholeFile("target", {1, 2, 3});
             // A link in place of the map is neither read nor written through: opening fails with
             // code 40 and the target keeps its three bytes.
             EXPECT_EQ(symlink("target", "backward.fat"), 0);
         },
         [](Volume& v) {
             std::vector<std::string> lines =
                 ConsoleLines([&] { EXPECT_EQ(v.volume.GetPrevCluster(3, true), -1); });
             EXPECT_EQ(lines, std::vector<std::string>{"Couldn't open backward.fat.  Code 40"});
             ScriptedPrompts prompts;
             prompts.yesNoAnswers = {true};
             v.volume.BuildBackwardFat();
             EXPECT_EQ(prompts.Texts("message"),
                       std::vector<std::string>{"Couldn't create backward.fat.  Code 40"});
             EXPECT_EQ(ReadWholeFile("target"), (std::vector<uint8_t>{1, 2, 3}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FatImage image(c.geometry);
        // Damage is applied before attaching, and cases that write files do so in the temporary
        // folder.
        c.damage(image);
        Volume v(image.bytes);
        c.check(v);
        // Removes any map a case left, so the next case starts without one.
        unlink("backward.fat");
    }
}

} // namespace
