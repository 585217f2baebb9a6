/*
 * Tests DiskDataSource against a disk image file and against a fake audio CD drive. The
 * DiskImageTest fixture writes a patterned image just over 4 MiB, opens it for writing, and
 * mirrors every write into an in-memory copy, so the file on disk can be compared whole after each
 * step. A sector I/O hook installed through SetSectorIoHook records the size of each sector read
 * or write, or returns an error for a chosen offset. The CD tests install an opener that returns
 * FakeCdDrive and open an empty file, which cannot be read as sectors, so the source falls back to
 * audio.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "document/diskdatasource.h"
#include "document/hexdoc.h"
#include "platform/cdaudio.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// Sector size the image source is expected to report; offsets in the tests are built from it.
const uint32_t kSector = 512;

// Deterministic bytes that differ per seed and per 512-byte block: the (i >> 9) * 7 term steps at
// each sector, so with seed 1 byte 0 is 1 while byte 512 is (67072 + 7 + 1) & 0xFF = 8. A sector
// read from the wrong place therefore shows up in the comparison.
std::vector<uint8_t> Pattern(size_t size, unsigned seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 131 + (i >> 9) * 7 + seed) & 0xFF);
    return bytes;
}

// Installs a sector I/O hook for one scope and puts back an empty hook in the destructor, which
// also runs when an ASSERT returns early, so later tests never see a stale hook. The hook returns
// 0 to let the access go on, or an error number such as EIO to make it fail.
struct SectorHookGuard {
    explicit SectorHookGuard(SectorIoHook hook) { SetSectorIoHook(std::move(hook)); }
    ~SectorHookGuard() { SetSectorIoHook(SectorIoHook()); }
};

// A disk image of 4 MiB plus a few sectors, opened for writing.
class DiskImageTest : public ::testing::Test {
protected:
    // The image is 4 MiB plus 7 sectors (4,197,888 bytes), so there is room past the 3 MiB write
    // that starts inside sector 2.
    void SetUp() override
    {
        m_path = m_folder.File("disk.img");
        m_image = Pattern(4 * 1024 * 1024 + 7 * kSector, 1);
        WriteWholeFile(m_path, m_image);
        // The false flag opens for writing; ReadOnlyImageRefusesWrites passes true. The source is
        // released with Dispose, not delete.
        m_source = new DiskDataSource(wxString(m_path), false);
        ASSERT_TRUE(m_source->IsOpen());
    }
    void TearDown() override { Dispose(m_source); }

    // Writes through the source and into the expected image alike.
    void WriteBoth(uint64_t offset, const std::vector<uint8_t>& data)
    {
        // The copy into m_image needs offset + size to lie within the image, which every caller
        // keeps.
        ASSERT_TRUE(m_source->Write(offset, uint32_t(data.size()), data.data()));
        std::copy(data.begin(), data.end(), m_image.begin() + offset);
    }

    TempFolder m_folder;
    std::string m_path;
    std::vector<uint8_t> m_image;
    DiskDataSource* m_source = nullptr;
};

} // namespace

TEST_F(DiskImageTest, OpensOneDocumentOverTheWholeImage)
{
    EXPECT_EQ(m_source->GetSectorSize(), int(kSector));
    EXPECT_EQ(m_source->GetTitle(), "disk.img");
    ASSERT_EQ(m_source->GetDocs().size(), 1u);
    HexDoc* doc = m_source->GetDocs()[0];
    EXPECT_EQ(doc->GetTitle(), "Disk: " + wxString(m_path));
    EXPECT_EQ(doc->GetSize(), m_image.size());
    // Protection 2 is also what each CD track document expects.
    EXPECT_EQ(doc->GetProtection(), 2);
    EXPECT_TRUE(doc->IsWritable());
    EXPECT_FALSE(m_source->IsResizable());
}

// Each case writes, then compares the whole file. The hook checks that every sector write is a
// whole number of sectors and at most 1 MiB, so partial sectors at the edges must be filled in
// from the disk, and the 3 MiB case must be split.
TEST_F(DiskImageTest, WritesMatchTheImageReadBack)
{
    struct Case {
        const char* what;
        uint64_t offset;
        uint32_t size;
    };
    const Case cases[] = {
        {"one byte in the middle of a sector", 3 * kSector + 100, 1},
        {"a write straddling two sectors", 5 * kSector + 300, 400},
        {"less than a sector at a sector boundary", 9 * kSector, 17},
        {"3 MiB from inside a sector", 2 * kSector + 17, 3 * 1024 * 1024},
    };
    std::vector<uint32_t> writeSizes;
    SectorHookGuard hook([&](bool write, uint64_t, uint32_t size) {
        if (write)
            writeSizes.push_back(size);
        return 0;
    });
    unsigned seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so the size checks only cover that case's writes.
        writeSizes.clear();
        WriteBoth(c.offset, Pattern(c.size, seed++));
        EXPECT_EQ(ReadWholeFile(m_path), m_image);
        for (uint32_t size : writeSizes) {
            EXPECT_EQ(size % kSector, 0u);
            EXPECT_LE(size, 0x100000u);
        }
    }
    std::vector<uint8_t> back(5000);
    // Reads 5000 bytes from offset 1459, across sectors that earlier cases wrote, through the
    // source's own read path.
    ASSERT_TRUE(m_source->Read(kSector * 3 - 77, uint32_t(back.size()), back.data()));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), m_image.begin() + kSector * 3 - 77));
}

// A long read that starts and ends inside sectors reads the whole sectors between in one go,
// not one sector at a time.
TEST_F(DiskImageTest, AReadFromInsideASectorReadsTheSectorsBetweenAtOnce)
{
    std::vector<uint32_t> readSizes;
    SectorHookGuard hook([&](bool write, uint64_t, uint32_t size) {
        if (!write)
            readSizes.push_back(size);
        return 0;
    });
    const uint64_t start = 2 * kSector + 17;
    std::vector<uint8_t> bytes(3 * 1024 * 1024);
    ASSERT_TRUE(m_source->Read(start, uint32_t(bytes.size()), bytes.data()));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), m_image.begin() + start));
    // The head sector supplies 512 - 17 = 495 bytes, which leaves 3,145,233. Rounded down to
    // sectors this is 6143 × 512 = 3,145,216 bytes in one read, more than 1 MiB, followed by a
    // tail sector for the last 17 bytes.
    const uint32_t between = uint32_t(bytes.size() - (kSector - 17)) / kSector * kSector;
    EXPECT_EQ(readSizes, std::vector<uint32_t>({kSector, between, kSector}));
}

TEST_F(DiskImageTest, WholeSectorWriteOverTheBufferedSectorIsNotUndone)
{
    uint8_t byte = 0;
    // A one-byte read leaves sector 10 in the source's buffer. The next write covers it whole, and
    // the last write must patch the new sector 10. If it patched the stale buffered copy, the old
    // bytes would be written back.
    ASSERT_TRUE(m_source->Read(10 * kSector + 5, 1, &byte)); // buffers sector 10
    WriteBoth(8 * kSector, Pattern(4 * kSector, 77));          // whole sectors 8 to 11
    WriteBoth(10 * kSector + 20, {0xAB});                      // must patch the new sector 10
    EXPECT_EQ(ReadWholeFile(m_path), m_image);
}

TEST_F(DiskImageTest, FailedSectorReadWritesNothing)
{
    // Reads of sector 6 (offset 3072) fail. A partial write there needs that sector read first, so
    // the one-byte write fails.
    const uint64_t badSector = 6 * kSector;
    SectorHookGuard hook([&](bool write, uint64_t offset, uint32_t) {
        return !write && offset == badSector ? EIO : 0;
    });
    const uint8_t byte = 0x5A;
    EXPECT_FALSE(m_source->Write(badSector + 100, 1, &byte));
    std::vector<uint8_t> straddling(100, 0x11);
    // This write covers 3022..3121. The head sector 5 can be read and is written first, and then
    // the tail sector 6 fails. The test expects the first 50 bytes to be on disk.
    EXPECT_FALSE(m_source->Write(badSector - 50, uint32_t(straddling.size()), straddling.data()))
        << "the tail sector cannot be read";
    std::copy(straddling.begin(), straddling.begin() + 50, m_image.begin() + badSector - 50);
    EXPECT_EQ(ReadWholeFile(m_path), m_image) << "only the readable head sector was written";

    std::vector<uint8_t> buffer(2 * kSector, 0);
    EXPECT_FALSE(m_source->Read(badSector, uint32_t(buffer.size()), buffer.data()));
    // A failed multi-sector read leaves the whole buffer 0xFF, including the bytes of the readable
    // sector 7.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xFF; }));
}

// Opening read-only gives a document that is not writable, and Write is refused with the file
// unchanged.
TEST(DiskDataSource, ReadOnlyImageRefusesWrites)
{
    TempFolder folder;
    std::string path = folder.File("ro.img");
    WriteWholeFile(path, Pattern(8 * kSector, 3));
    auto* source = new DiskDataSource(wxString(path), true);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_FALSE(source->GetDocs()[0]->IsWritable());
    const uint8_t byte = 1;
    EXPECT_FALSE(source->Write(0, 1, &byte));
    EXPECT_EQ(ReadWholeFile(path), Pattern(8 * kSector, 3));
    Dispose(source);
}

// A 1000-byte image ends 488 bytes into sector 1 (512..1023). Ranges that end exactly at 1000
// work; a range that ends one byte later, or at the sector end 1024, fails for both read and
// write. Writing 990..999 then succeeds without making the file longer.
TEST(DiskDataSource, ImageEndingInsideASectorKeepsItsLastBytes)
{
    TempFolder folder;
    std::string path = folder.File("short.img");
    std::vector<uint8_t> image = Pattern(1000, 5);
    WriteWholeFile(path, image);
    auto* source = new DiskDataSource(wxString(path), false);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_EQ(source->GetDocs()[0]->GetSize(), 1000u);

    struct Range {
        uint64_t start, end;
    };
    for (Range r : {Range{996, 1000}, Range{512, 1000}, Range{0, 1000}}) {
        std::vector<uint8_t> bytes(r.end - r.start);
        EXPECT_TRUE(source->Read(r.start, uint32_t(bytes.size()), bytes.data())) << r.start;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin() + r.start)) << r.start;
    }
    for (Range r : {Range{996, 1001}, Range{512, 1024}}) {
        std::vector<uint8_t> bytes(r.end - r.start);
        EXPECT_FALSE(source->Read(r.start, uint32_t(bytes.size()), bytes.data())) << r.start;
        EXPECT_FALSE(source->Write(r.start, uint32_t(bytes.size()), bytes.data())) << r.start;
    }
    EXPECT_EQ(ReadWholeFile(path), image) << "nothing is written past the end";

    std::vector<uint8_t> tail = Pattern(10, 40);
    ASSERT_TRUE(source->Write(990, uint32_t(tail.size()), tail.data()));
    std::copy(tail.begin(), tail.end(), image.begin() + 990);
    EXPECT_EQ(ReadWholeFile(path), image);
    Dispose(source);
}

// Each unopenable path gives exactly one message. The empty file is tried both as sectors and as
// an audio CD before the source gives up.
TEST(DiskDataSource, UnopenablePathsSayWhy)
{
    TempFolder folder;
    std::string empty = folder.File("empty.img");
    WriteWholeFile(empty, {});
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {folder.File("missing.img"), "Couldn't open \"" + folder.File("missing.img") + "\".\nCode 2."},
        {folder.Path(), "Couldn't open \"" + folder.Path() +
                            "\".\nIt is a folder, not a disk, a volume or a disk image."},
        {empty, "Couldn't read \"" + empty + "\" as sectors or as an audio CD."},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        auto* source = new DiskDataSource(wxString(c.path), false);
        EXPECT_FALSE(source->IsOpen()) << c.path;
        EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{c.message});
        Dispose(source);
    }
}

namespace {

// A CD drive with a given table of contents whose frames hold their block number.
class FakeCdDrive : public CdAudioDrive {
public:
    // Never fails, and ignores the error out-parameter; it returns its table as given, even a
    // damaged one.
    explicit FakeCdDrive(CdTableOfContents toc) : m_toc(std::move(toc)) {}
    bool ReadTableOfContents(CdTableOfContents& toc, int&) override
    {
        toc = m_toc;
        return true;
    }
    bool ReadFrame(uint32_t block, uint8_t* frame, int&) override
    {
        // Fills the frame with the low byte of its block number, so block 150 reads as 150 and
        // block 256 would read as 0; a test can tell which frame a byte came from.
        std::fill(frame, frame + kCdFrameSize, uint8_t(block));
        return true;
    }

private:
    CdTableOfContents m_toc;
};

// An image that cannot be read as sectors (it is empty) stands for the CD drive.
class CdAudioTest : public ::testing::Test {
protected:
    // Resets the opener so tests run afterwards open paths with the default.
    void TearDown() override { SetCdAudioOpener(CdAudioOpener()); }

    DiskDataSource* OpenWith(CdTableOfContents toc)
    {
        // The table is captured by value, so the opener stays valid after OpenWith returns.
        SetCdAudioOpener([toc](const wxString&, int&) { return std::make_unique<FakeCdDrive>(toc); });
        // An empty file cannot be read as sectors, which makes the source try the CD opener.
        WriteWholeFile(m_folder.File("cd"), {});
        return new DiskDataSource(wxString(m_folder.File("cd")), false);
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(CdAudioTest, TwelveTracksGiveTwelveDocumentsEndingAtTheLeadOut)
{
    CdTableOfContents toc;
    toc.firstTrack = 1;
    toc.lastTrack = 12;
    // Thirteen start blocks: twelve tracks plus the lead-out. For example, t = 0 gives 150 and t =
    // 1 gives 1151, so track 1 is 1001 frames long.
    for (uint32_t t = 0; t <= 12; ++t)
        toc.startBlocks.push_back(150 + t * 1000 + t * t);
    DiskDataSource* source = OpenWith(toc);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_TRUE(source->IsCdAudio());
    EXPECT_EQ(source->GetSectorSize(), int(kCdFrameSize));
    std::vector<HexDoc*> docs = source->GetDocs();
    ASSERT_EQ(docs.size(), 12u);
    for (size_t t = 0; t < 12; ++t) {
        EXPECT_EQ(docs[t]->GetTitle(), wxString::Format("Track %02d", int(t + 1)));
        EXPECT_EQ(docs[t]->GetStartInSource(), uint64_t(toc.startBlocks[t]) * kCdFrameSize);
        EXPECT_EQ(docs[t]->GetSize(),
                  uint64_t(toc.startBlocks[t + 1] - toc.startBlocks[t]) * kCdFrameSize);
        EXPECT_EQ(docs[t]->GetProtection(), 2);
    }

    // Frames are read one at a time, also across a frame boundary; nothing is written.
    std::vector<uint8_t> bytes(20);
    // Ten bytes before frame 151 starts: bytes 0..9 come from frame 150 and bytes 10..19 from
    // frame 151.
    uint64_t offset = uint64_t(151) * kCdFrameSize - 10;
    ASSERT_TRUE(source->Read(offset, uint32_t(bytes.size()), bytes.data()));
    EXPECT_EQ(bytes[9], 150);
    EXPECT_EQ(bytes[10], 151);
    // Writes to an audio CD are refused.
    EXPECT_FALSE(source->Write(offset, uint32_t(bytes.size()), bytes.data()));
    Dispose(source);
}

TEST_F(CdAudioTest, DamagedTableCannotGiveATrackEndingBeforeItStarts)
{
    CdTableOfContents toc;
    toc.firstTrack = 1;
    toc.lastTrack = 3;
    // Track 2 would run from block 1000 to 500, a negative length, so it is dropped. Tracks 1
    // (0..1000) and 3 (500..2000) stay, each ending at the next entry's start.
    toc.startBlocks = {0, 1000, 500, 2000};
    DiskDataSource* source = OpenWith(toc);
    ASSERT_TRUE(source->IsOpen());
    std::vector<wxString> titles;
    for (HexDoc* doc : source->GetDocs())
        titles.push_back(doc->GetTitle());
    EXPECT_EQ(titles, (std::vector<wxString>{"Track 01", "Track 03"}));
    Dispose(source);
}
