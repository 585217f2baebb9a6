/*
 * Tests the editor's tools on in-memory documents and FAT images: adding a value to 32-bit words,
 * searching for the next or previous difference, walking MPEG audio frames, reading palette
 * colours, and planning the save of a FAT directory entry's file. Small helpers for file names,
 * FAT times, code point text and hex digits are tested too. Most tests are tables of cases that
 * build a document, call one tool and compare its status, selection or bytes with the row. The
 * AddToWords tests also check one undo step and one view notice per run, and, under a fake clock,
 * how often progress is reported.
 */
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/undo.h"
#include "settings/palette.h"
#include "support/doc_fixtures.h"
#include "support/fakeclock.h"
#include "support/fat_fixtures.h"
#include "support/scripted_prompts.h"
#include "tools/hextools.h"
#include "util/userprompts.h"

namespace {

// Parses pairs of hex digits into bytes, skipping spaces between pairs; a lone digit at the very
// end is dropped, since a pair needs two characters.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Only whole 4-byte words inside [start, end) that are not zero change, counted from start and not
// from an aligned offset. In "minus 0xBD" the zero word stays and 0x00000100, read little-endian,
// becomes 0x100 - 0xBD = 0x43; in "part word left" the word cut at 6 is left alone; in "wraps"
// 0xFFFFFFFF + 2 wraps to 1.
TEST(AddToWords, ChangesWholeNonZeroWordsInsideTheRange)
{
    struct Case {
        const char* name;
        std::string before;
        uint64_t start, end;
        int32_t addend;
        int byteOrder;
        std::string after;
        uint64_t changed;
    } cases[] = {
        {"minus 0xBD", "00000000 00010000", 0, 8, -0xBD, 0, "00000000 43000000", 1},
        {"part word left", "01000000 01000000", 0, 6, 1, 0, "02000000 01000000", 1},
        {"big-endian", "00000100", 0, 4, -0xBD, 1, "00000043", 1},
        {"wraps", "FFFFFFFF", 0, 4, 2, 0, "01000000", 1},
        {"from inside", "AA 01000000 BB", 1, 5, 1, 0, "AA 02000000 BB", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc m(Bytes(c.before));
        // 0 reads words little-endian and 1 big-endian, as the first and third cases show.
        m.doc->SetByteOrder(c.byteOrder);
        Add32Result r = AddToWords(*m.doc, c.start, c.end, c.addend);
        EXPECT_EQ(r.status, Add32Status::Done);
        EXPECT_EQ(r.wordsChanged, c.changed);
        EXPECT_EQ(ReadAllSegments(*m.doc), Bytes(c.after));
    }
}

// The document refuses writes, so the run ends at the first word it would change, with no word
// counted and the bytes unchanged.
TEST(AddToWords, ReadOnlyDocumentStopsAtTheFirstWrite)
{
    MemoryDoc m(Bytes("01000000 01000000"), false);
    m.doc->SetWritable(false);
    Add32Result r = AddToWords(*m.doc, 0, 8, 1);
    EXPECT_EQ(r.status, Add32Status::WriteRefused);
    EXPECT_EQ(r.wordsChanged, 0u);
    EXPECT_EQ(ReadAllSegments(*m.doc), Bytes("01000000 01000000"));
}

// Every word of `size` bytes of 01 becomes 02 01 01 01 when 1 is added; the run over four
// pieces is taken back by one Undo and done again by one Redo.
TEST(AddToWords, OneUndoStepForTheWholeRunAndOneNoticeForTheView)
{
    FakeClock clock; // no time passes: nothing is due before the end
    // 3 MiB plus 8 bytes, 3145736 in all, so the run spans four pieces and the last holds two
    // words.
    const size_t size = (3u << 20) + 8;
    const std::vector<uint8_t> ones(size, 1);
    MemoryDoc m(ones);
    Add32Result r = AddToWords(*m.doc, 0, size, 1);
    EXPECT_EQ(r.status, Add32Status::Done);
    EXPECT_EQ(r.wordsChanged, size / 4);
    const std::vector<uint8_t> after = ReadAllSegments(*m.doc);
    EXPECT_EQ(std::vector<uint8_t>(after.end() - 8, after.end()), Bytes("02010101 02010101"));
    ASSERT_EQ(m.view.changes.size(), 1u);
    EXPECT_EQ(m.view.changes[0].offset, 0u);
    EXPECT_EQ(m.view.changes[0].newLength, size);
    // The history view's one line for it.
    const UndoList& history = *m.doc->GetUndoList();
    // The first entry being the last means the history holds exactly one step.
    ASSERT_EQ(history.GetFirst(), history.GetLast());
    // The step's description gives the run's start and its length in bytes.
    EXPECT_EQ(GetDescription(*history.GetLast()), "At 00: * 3145736 bytes");
    ASSERT_TRUE(m.doc->Undo());
    EXPECT_EQ(ReadAllSegments(*m.doc), ones);
    EXPECT_FALSE(m.doc->Undo());
    // Undoing the only step leaves the document unmodified again.
    EXPECT_FALSE(m.doc->IsModified());
    ASSERT_TRUE(m.doc->Redo());
    EXPECT_EQ(ReadAllSegments(*m.doc), after);
    EXPECT_FALSE(m.doc->Redo());
}

// A run stopped after its second piece keeps the pieces done, which one Undo takes back. The
// words are not all alike, and zero words lie at the pieces' ends: the step spans the gaps.
TEST(AddToWords, AStoppedRunIsOneUndoStepToo)
{
    // Reports progress once, then answers false at the second update to ask for a stop, which the
    // scripted yes confirms.
    class StopAtSecond : public ProgressSink {
    public:
        bool UpdateProgress(uint64_t, bool, const wxString&) override { return ++updates < 2; }
        int updates = 0;
    } progress;
    FakeClock clock; // a piece is a whole megabyte
    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true}; // stop
    std::vector<uint8_t> bytes((4u << 20) + 12);
    // i * 13, wrapped to a byte, makes neighbouring words differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13);
    // The first eight bytes of each mebibyte piece, and of the short tail, are set to zero, so
    // zero words fall on both sides of each piece boundary.
    for (size_t piece = 0; piece < bytes.size(); piece += 1u << 20)
        for (size_t i = piece; i < std::min(bytes.size(), piece + 8); ++i)
            bytes[i] = 0;
    MemoryDoc m(bytes);
    m.doc->SetByteOrder(1);
    // Big-endian words from offset 4, with an addend whose four bytes all differ.
    const Add32Result r = AddToWords(*m.doc, 4, bytes.size(), 0x01020304, &progress);
    EXPECT_EQ(r.status, Add32Status::Aborted);
    const std::vector<uint8_t> after = ReadAllSegments(*m.doc);
    EXPECT_NE(after, bytes);
    // Everything from 2 MiB on is unchanged: only the first two pieces were done before the stop.
    EXPECT_TRUE(std::equal(after.begin() + (2u << 20), after.end(), bytes.begin() + (2u << 20)));
    ASSERT_TRUE(m.doc->Undo());
    EXPECT_EQ(ReadAllSegments(*m.doc), bytes);
    EXPECT_FALSE(m.doc->Undo());
    ASSERT_TRUE(m.doc->Redo());
    EXPECT_EQ(ReadAllSegments(*m.doc), after);
    EXPECT_FALSE(m.doc->Redo());
}

// Each reading of the clock is 10 ms later: the progress is asked after every 50 ms of work,
// not only after each megabyte.
TEST(AddToWords, AsksForProgressAtLeastEveryHundredMilliseconds)
{
    // Records each position reported and the fake clock's time at that moment, and never asks to
    // stop.
    class RecordingProgress : public ProgressSink {
    public:
        bool UpdateProgress(uint64_t position, bool, const wxString&) override
        {
            positions.push_back(position);
            times.push_back(FakeClock::now);
            return true;
        }
        std::vector<uint64_t> positions, times;
    } progress;
    // The clock moves 10000000 per reading, 10 ms by the comment above, so the limit of 100000000
    // below is 100 ms.
    FakeClock clock(10000000);
    const uint64_t start = FakeClock::now;
    MemoryDoc m(std::vector<uint8_t>(1u << 20, 1));
    EXPECT_EQ(AddToWords(*m.doc, 0, 1u << 20, 1, &progress).status, Add32Status::Done);
    // A single mebibyte must still bring at least three updates, so progress is not reported only
    // once per piece.
    ASSERT_GE(progress.positions.size(), 3u);
    uint64_t before = start;
    for (size_t i = 0; i < progress.times.size(); ++i) {
        EXPECT_LE(progress.times[i] - before, 100000000u) << i;
        before = progress.times[i];
        // Positions must rise strictly from one update to the next.
        EXPECT_GT(progress.positions[i], i ? progress.positions[i - 1] : 0) << i;
    }
}

// 16-byte records; `odd` gives the bytes of the record that differs.
std::vector<uint8_t> Records(size_t count, size_t oddIndex, size_t oddBytes)
{
    // count records of sixteen 0x11 bytes, in which the first oddBytes bytes of record oddIndex
    // become 0x22.
    std::vector<uint8_t> bytes(count * 16, 0x11);
    for (size_t i = 0; i < oddBytes; ++i)
        bytes[oddIndex * 16 + i] = 0x22;
    return bytes;
}

// With a selection [start, end), the search steps by records of the selection's length and stops
// at one that differs from it in more than half its bytes: 9 of 16 differing bytes are found, 8
// are not. Backward, the anchor is the record's end and the cursor its start. With start equal to
// end it looks for one byte: forward from 0 over zeros it selects the 1 at 2500000, and backward
// from 3 over 01 02 02 it selects the 01 at 0.
TEST(DifferenceSearch, Table)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool backward;
        uint64_t start, end;
        DiffStatus status;
        uint64_t anchor, cursor;
    } cases[] = {
        {"record over half", Records(8, 5, 9), false, 0, 16, DiffStatus::Found, 80, 96},
        {"record at half passed", Records(8, 5, 8), false, 0, 16, DiffStatus::End, 0, 0},
        {"record ending at the end", Records(8, 7, 16), false, 0, 16, DiffStatus::Found, 112, 128},
        {"backward records", Records(8, 2, 16), true, 96, 112, DiffStatus::Found, 48, 32},
        {"backward to the first", Records(8, 0, 16), true, 64, 80, DiffStatus::Found, 16, 0},
        {"zeros then one", [] { std::vector<uint8_t> b(3000000); b[2500000] = 1; return b; }(),
         false, 0, 0, DiffStatus::Found, 2500000, 2500001},
        {"one then zeros backward", [] { std::vector<uint8_t> b(3000000); b[10] = 1; return b; }(),
         true, 2999999, 2999999, DiffStatus::Found, 11, 10},
        {"all equal to the end", std::vector<uint8_t>(100, 7), false, 3, 3, DiffStatus::End, 0, 0},
        {"at the end", std::vector<uint8_t>(100, 7), false, 100, 100, DiffStatus::End, 0, 0},
        {"at the start backward", Bytes("01 02"), true, 0, 0, DiffStatus::End, 0, 0},
        {"from the end backward", Bytes("01 02 02"), true, 3, 3, DiffStatus::Found, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc m(c.bytes);
        DiffResult r = c.backward ? FindPrevDifference(*m.doc, c.start, c.end)
                                  : FindNextDifference(*m.doc, c.start, c.end);
        EXPECT_EQ(r.status, c.status);
        if (c.status == DiffStatus::Found) {
            EXPECT_EQ(r.anchor, c.anchor);
            EXPECT_EQ(r.cursor, c.cursor);
        }
    }
}

// A 128 kbit/s frame header, without padding, and its 417 bytes.
void PutFrame(std::vector<uint8_t>& bytes, size_t at)
{
    // Only the four header bytes are written; the rest of the frame keeps whatever the vector
    // held.
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFB;
    bytes[at + 2] = 0x90;
    bytes[at + 3] = 0x44;
}

// Frames are 417 bytes, so a walk from 0 expects headers at 0, 417 and 834. A header at 837 leaves
// the gap 834..837; one at 700, inside the frame at 417, gives a gap from 700 to that frame's end
// at 834. Either way the selection runs from the last good header at 417 to the stray one. Three
// bytes are too short to end anywhere but the file's end, and 100 zero bytes hold no sync.
TEST(MpegWalk, Table)
{
    struct Case {
        const char* name;
        std::vector<size_t> headers;
        size_t size;
        MpegStatus status;
        uint64_t anchor, cursor, gapStart, gapEnd;
    } cases[] = {
        {"two frames walk on", {0, 417}, 834, MpegStatus::EndOfFile, 0, 0, 0, 0},
        {"one 3 bytes late", {0, 417, 837}, 2000, MpegStatus::Gap, 417, 837, 834, 837},
        {"false sync early", {0, 417, 700}, 2000, MpegStatus::Gap, 417, 700, 700, 834},
        {"three bytes", {}, 3, MpegStatus::EndOfFile, 0, 0, 0, 0},
        {"no sync", {}, 100, MpegStatus::NoSync, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.size);
        for (size_t h : c.headers)
            PutFrame(bytes, h);
        // The three-byte case replaces the zeros with just the first three header bytes.
        if (c.size == 3)
            bytes = {0xFF, 0xFB, 0x90};
        MemoryDoc m(bytes);
        MpegWalkResult r = WalkMpegFrames(*m.doc, 0);
        EXPECT_EQ(r.status, c.status);
        if (c.status == MpegStatus::Gap) {
            EXPECT_EQ(r.anchor, c.anchor);
            EXPECT_EQ(r.cursor, c.cursor);
            EXPECT_EQ(r.gapStart, c.gapStart);
            EXPECT_EQ(r.gapEnd, c.gapEnd);
        }
    }
}

// The header at 10 has a bitrate the walk cannot use, and the result selects its four bytes, 10 to
// 14.
TEST(MpegWalk, BadBitrateSelectsTheHeader)
{
    std::vector<uint8_t> bytes(100);
    bytes[10] = 0xFF;
    bytes[11] = 0xFB;
    bytes[12] = 0xF0;
    MemoryDoc m(bytes);
    MpegWalkResult r = WalkMpegFrames(*m.doc, 0);
    EXPECT_EQ(r.status, MpegStatus::BadHeader);
    EXPECT_EQ(r.anchor, 10u);
    EXPECT_EQ(r.cursor, 14u);
}

// 768 bytes are read as 256 triples, and 00 00 FF gives red, so the third byte is red. 8 bytes are
// read as two quads with the fourth byte dropped, 01 02 03 giving MakeRgb(3, 2, 1). With nothing
// selected, 41 bytes from 0 give 10 whole quads and cut the last byte. Two bytes, or a start at
// the end, give nothing.
TEST(PaletteColours, Table)
{
    std::vector<uint8_t> triples;
    for (int i = 0; i < 256; ++i)
        triples.insert(triples.end(), {0x00, 0x00, 0xFF});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t start, end;
        bool ok;
        size_t count;
        uint32_t first;
    } cases[] = {
        {"768 bytes of red", triples, 0, 768, true, 256, MakeRgb(0xFF, 0, 0)},
        {"quads, fourth byte ignored", Bytes("01 02 03 04 01 02 03 05"), 0, 8, true, 2, MakeRgb(3, 2, 1)},
        {"nothing selected, cut at the end", std::vector<uint8_t>(41, 9), 0, 0, true, 10,
         MakeRgb(9, 9, 9)},
        {"two bytes", Bytes("01 02"), 0, 2, false, 0, 0},
        {"at the end", Bytes("01 02 03 04"), 4, 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc m(c.bytes);
        std::vector<uint32_t> colours;
        EXPECT_EQ(ReadPaletteColours(*m.doc, c.start, c.end, colours), c.ok);
        if (c.ok) {
            ASSERT_EQ(colours.size(), c.count);
            for (uint32_t colour : colours)
                EXPECT_EQ(colour, c.first);
        }
    }
}

// Clusters are 512 bytes here. A file with no size runs up to the next entry's first cluster, 3
// clusters from 3 to 6 for 1536 bytes; a size caps it, and a size past that point is cut there,
// with the missing 2000 - 1536 = 464 bytes named. A deleted next entry, or a next entry before the
// file with no size given, leaves the length unknown. Cluster 1 gives nothing.
TEST(FatSave, Range)
{
    struct Case {
        const char* name;
        uint32_t firstCluster, size;
        uint32_t nextCluster; // 0: no next entry
        bool nextDeleted;
        FatSaveStatus status;
        uint64_t length;
        const char* message;
    } cases[] = {
        {"up to the next file", 3, 0, 6, false, FatSaveStatus::Ready, 3 * 512, "1536 bytes saved."},
        {"capped at its size", 3, 700, 6, false, FatSaveStatus::Ready, 700, "700 bytes saved."},
        {"cut by the next file", 3, 2000, 6, false, FatSaveStatus::Ready, 3 * 512,
         "1536 bytes saved.\nThe file is 2000 bytes long, but it is deleted and the next file's "
         "data begins after 1536 bytes: 464 bytes are missing."},
        {"deleted next passed over", 3, 0, 6, true, FatSaveStatus::CantTell, 0, ""},
        {"next before, size given", 6, 100, 3, false, FatSaveStatus::Ready, 100, "100 bytes saved."},
        {"next before, no size", 6, 0, 3, false, FatSaveStatus::CantTell, 0, ""},
        {"size beyond the end", 17, 5000, 0, false, FatSaveStatus::Ready, 512,
         "512 bytes saved.\nThe file is 5000 bytes long, but the document ends after 512 bytes: "
         "4488 bytes are missing."},
        {"invalid cluster", 1, 100, 0, false, FatSaveStatus::Nothing, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatImage image;
        // The 8.3 name is padded with spaces to eleven characters, and the plan gives it as A.TXT.
        image.PutEntry(image.RootStart(), ShortEntry("A       TXT", 0x20, c.firstCluster, c.size));
        if (c.nextCluster) {
            DirEntryBytes next = ShortEntry("B       TXT", 0x20, c.nextCluster, 10);
            // In FAT, 0xE5 in an entry's first byte marks the entry deleted.
            if (c.nextDeleted)
                next[0] = 0xE5;
            image.PutEntry(image.RootStart() + 32, next);
        }
        MemoryDoc m(image.bytes);
        FatVolume volume;
        ASSERT_TRUE(volume.Attach(m.doc));
        FatSavePlan plan;
        // The offset lies 5 bytes into the entry, so an offset inside an entry, not only its first
        // byte, selects it.
        EXPECT_EQ(PlanFatSave(volume, image.RootStart() + 5, plan), c.status);
        if (c.status == FatSaveStatus::Ready) {
            EXPECT_EQ(plan.offset, image.ClusterOffset(c.firstCluster));
            EXPECT_EQ(plan.length, c.length);
            EXPECT_EQ(plan.name, "A.TXT");
            EXPECT_EQ(FatSaveMessage(plan), c.message);
        }
    }
}

// A file in use is read along its cluster chain, however its clusters lie, up to its size; a
// chain that ends early or runs into itself gives what it holds and says what is missing.
TEST(FatSave, AFileInUseFollowsItsClusterChain)
{
    // Each run of consecutive clusters becomes one byte range: the chain 3 4 8 9 gives 3..4 as
    // 1024 bytes and 8..9 as the last 876 of 1900, even where clusters go backward. A chain
    // shorter than the size, one that loops, or one that runs past the document's end gives what
    // it holds and counts the rest as missing; with no size the whole chain is taken.
    struct Case {
        const char* name;
        std::vector<uint32_t> chain;
        bool loopBack; // the last cluster leads back to the first
        uint32_t size;
        std::vector<std::pair<uint32_t, uint32_t>> clusterRuns; // first cluster, bytes
        uint64_t missing;
        const char* message;
        size_t cutFromTheEnd = 0; // bytes of the last cluster the document lacks
    } cases[] = {
        {"two runs", {3, 4, 8, 9}, false, 1900, {{3, 1024}, {8, 876}}, 0, "1900 bytes saved."},
        {"backward run", {9, 3}, false, 700, {{9, 512}, {3, 188}}, 0, "700 bytes saved."},
        {"chain ends early", {3, 4}, false, 3000, {{3, 1024}}, 1976,
         "1024 bytes saved.\nThe file is 3000 bytes long, but its cluster chain ends after 1024 "
         "bytes: 1976 bytes are missing."},
        {"chain loops", {5, 6}, true, 5000, {{5, 1024}}, 3976,
         "1024 bytes saved.\nThe file is 5000 bytes long, but its cluster chain runs into itself "
         "after 1024 bytes: 3976 bytes are missing."},
        {"chain past the document's end", {16, 17}, false, 2000, {{16, 612}}, 1388,
         "612 bytes saved.\nThe file is 2000 bytes long, but the document ends after 612 "
         "bytes: 1388 bytes are missing.",
         412},
        {"no size: to the chain's end", {3, 5}, false, 0, {{3, 512}, {5, 512}}, 0,
         "1024 bytes saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatImage image;
        image.Chain(c.chain);
        // The last cluster's entry is set to the first, closing the chain into a loop.
        if (c.loopBack)
            image.SetEntry(c.chain.back(), c.chain.front());
        image.PutEntry(image.RootStart(), ShortEntry("A       TXT", 0x20, c.chain[0], c.size));
        // A second file whose first cluster, 7, lies between the first file's clusters in "two
        // runs" must not cut a file in use short.
        image.PutEntry(image.RootStart() + 32, ShortEntry("B       TXT", 0x20, 7, 10));
        // Trims the image's end. In the past-the-end case 412 of cluster 17's 512 bytes are gone,
        // leaving 512 + 100 = 612 bytes and 2000 - 612 = 1388 missing.
        image.bytes.resize(image.bytes.size() - c.cutFromTheEnd);
        MemoryDoc m(image.bytes);
        FatVolume volume;
        ASSERT_TRUE(volume.Attach(m.doc));
        FatSavePlan plan;
        ASSERT_EQ(PlanFatSave(volume, image.RootStart(), plan), FatSaveStatus::Ready);
        std::vector<ByteRange> expected;
        uint64_t total = 0;
        for (const auto& run : c.clusterRuns) {
            expected.push_back({image.ClusterOffset(run.first),
                                image.ClusterOffset(run.first) + run.second});
            total += run.second;
        }
        ASSERT_EQ(plan.ranges.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(plan.ranges[i].start, expected[i].start) << i;
            EXPECT_EQ(plan.ranges[i].end, expected[i].end) << i;
        }
        EXPECT_EQ(plan.offset, expected[0].start);
        EXPECT_EQ(plan.length, total);
        EXPECT_EQ(plan.missing, c.missing);
        EXPECT_EQ(FatSaveMessage(plan), c.message);
    }
}

TEST(FatSave, SafeFileName)
{
    // Slashes and control characters become _, "." and ".." get a leading _, and an empty name
    // becomes _.
    const char* cases[][2] = {
        {"a/b", "a_b"}, {".", "_."}, {"..", "_.."}, {"", "_"}, {"x\x01y", "x_y"}, {"ok.txt", "ok.txt"},
    };
    for (auto& c : cases)
        EXPECT_EQ(SafeFileName(wxString::FromUTF8(c[0])), wxString::FromUTF8(c[1])) << c[0];
}

TEST(FatSave, LocalTimes)
{
    // tzset makes the C library take the new TZ before FatTimeToLocal converts; in summer, Berlin
    // is two hours ahead of UTC, so 12:30:10 there is 10:30:10 UTC.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    FatDateTime t;
    t.year = 2020, t.month = 7, t.day = 1, t.hour = 12, t.minute = 30, t.second = 10;
    time_t seconds;
    ASSERT_TRUE(FatTimeToLocal(t, seconds));
    EXPECT_EQ(seconds, time_t(1593599410)); // 10:30:10 UTC in summer time
    // The fourth bad time is a default FatDateTime, which must be refused as well.
    FatDateTime bad[4] = {t, t, t, FatDateTime()};
    bad[0].month = 13;
    bad[1].day = 31, bad[1].month = 6;
    bad[2].hour = 24;
    for (const FatDateTime& b : bad)
        EXPECT_FALSE(FatTimeToLocal(b, seconds));
    FatDateTime leap = t;
    // 29 February is refused in 2019, which is not a leap year.
    leap.year = 2019, leap.month = 2, leap.day = 29;
    EXPECT_FALSE(FatTimeToLocal(leap, seconds));

    TempFolder folder;
    std::string path = folder.File("f");
    FILE* f = fopen(path.c_str(), "w");
    fclose(f);
    struct stat before;
    stat(path.c_str(), &before);
    FatDirEntry entry;
    entry.modified = t;
    entry.accessed = FatDateTime(); // no date: left alone
    // Only the modified time is applied; the access time keeps what stat saw before.
    ASSERT_TRUE(SetFileTimesFromEntry(wxString::FromUTF8(path), entry));
    struct stat after;
    stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mtime, time_t(1593599410));
    EXPECT_EQ(after.st_atime, before.st_atime);
    // TZ is unset, not restored, so later tests run in the system's own zone.
    unsetenv("TZ");
    tzset();
}

TEST(CodePointsText, SkipsZeroAndSurrogatesKeepsAstral)
{
    // Ranges are inclusive pairs. 0 to 2 gives 1 and 2, zero being skipped; 0xD7FF to 0xE000 gives
    // only its two ends, the surrogates between being skipped; and 0x1F600, beyond sixteen bits,
    // is kept.
    wxString text = CodePointsText({{0, 2}, {0xD7FF, 0xE000}, {0x1F600, 0x1F600}});
    std::u32string expected = {1, 2, 0xD7FF, 0xE000, 0x1F600};
    EXPECT_EQ(text.ToStdWstring(), std::wstring(expected.begin(), expected.end()));
}

TEST(HexDigits, UpperCaseWithoutSeparators)
{
    const uint8_t bytes[] = {0x00, 0xAB, 0x5f};
    // Two upper-case digits per byte and no spaces, so 0x5f gives 5F.
    EXPECT_EQ(HexDigits(bytes, 3), "00AB5F");
}

} // namespace
