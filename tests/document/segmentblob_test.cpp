/*
 * Tests the serialized form of a range of document segments (a blob) and the undo history that
 * segment edits build. A blob is taken with SerializeRange, read back by SegmentBlob, and pasted
 * by ReplaceSegments into the same or another document. The layout is a 4-byte record count and a
 * 4-byte source count, 29-byte records, then a 4-byte slot per source. The tests check that
 * malformed blobs are rejected without touching the document. They also check that pasted sources
 * outlive their own document through undo, and how undo steps are described, counted and trimmed.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "document/sourceregistry.h"
#include "document/undo.h"
#include "support/doc_fixtures.h"

namespace {

// Each fixture owns a document over one memory source; from the pasted pieces checked below, byte
// i of CountingBytes(size, first) is first + i.
struct Fixture : MemoryDoc {
    explicit Fixture(size_t size, uint8_t first = 0) : MemoryDoc(CountingBytes(size, first)) {}
    std::vector<uint8_t> All() { return ReadAllSegments(*doc); }
};

// Writes v little-endian into four bytes already present at `at`, so the tests can corrupt a blob
// field in place without changing its size.
void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

void Put64(std::string& s, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(SegmentBlob, RangeInsideOneSegment)
{
    Fixture f(100);
    std::string blob = f.doc->SerializeRange(10, 20);
    // 41 bytes is the 8-byte header, one 29-byte record and one 4-byte source slot.
    ASSERT_EQ(blob.size(), 41u);
    SegmentBlob parsed(blob);
    ASSERT_TRUE(parsed.IsValid());
    EXPECT_EQ(parsed.GetSegmentCount(), 1u);
    EXPECT_EQ(parsed.GetSourceCount(), 1u);
    EXPECT_EQ(parsed.GetTotalLength(), 20u);
    BlobRecord r;
    ASSERT_TRUE(parsed.GetRecord(0, r));
    EXPECT_EQ(r.sourceOffset, 10u);
    EXPECT_EQ(r.length, 20u);
    EXPECT_EQ(r.storedLength, 20u);
    EXPECT_FALSE(r.repeat);
    EXPECT_FALSE(parsed.GetRecord(1, r));
    DataSource* s = nullptr;
    ASSERT_TRUE(parsed.GetSource(0, s));
    EXPECT_EQ(s, f.source);
    EXPECT_EQ(f.doc->GetSerializedSize(10, 20), 41u);
    // A zero-length range serializes to nothing, and the empty blob below still parses as valid
    // with no bytes.
    EXPECT_EQ(f.doc->SerializeRange(10, 0), "");
    EXPECT_TRUE(SegmentBlob("").IsValid());
    EXPECT_EQ(SegmentBlob("").GetTotalLength(), 0u);
}

TEST(SegmentBlob, MixedSourcesPasteElsewhere)
{
    Fixture a(50), b(20, 200);
    uint8_t typed[] = {0xAA, 0xBB};
    ASSERT_TRUE(a.doc->ReplaceAt(5, 0, typed, 2));
    // After the insert the document reads 0..4, AA, BB, 5..., so bytes 3 to 8 span source, typed
    // and source pieces: three records over two sources.
    std::string blob = a.doc->SerializeRange(3, 6);
    SegmentBlob parsed(blob);
    EXPECT_EQ(parsed.GetSegmentCount(), 3u);
    EXPECT_EQ(parsed.GetSourceCount(), 2u);
    // Replaces b's two bytes at 4 (204, 205) with the six pasted bytes, so b grows from 20 to 24
    // bytes.
    ASSERT_TRUE(b.doc->ReplaceSegments(4, 2, blob, false));
    std::vector<uint8_t> expected = CountingBytes(20, 200);
    expected.erase(expected.begin() + 4, expected.begin() + 6);
    std::vector<uint8_t> piece = {3, 4, 0xAA, 0xBB, 5, 6};
    expected.insert(expected.begin() + 4, piece.begin(), piece.end());
    EXPECT_EQ(b.All(), expected);
    EXPECT_EQ(CheckSegmentList(*b.doc), "");
}

TEST(SegmentBlob, PartOfAZeroFillPastesZeros)
{
    Fixture f(10);
    uint8_t zero = 0;
    // Replaces bytes 2..7 with one zero byte repeated 6 times; the copy of 4..6 lies wholly inside
    // that fill.
    ASSERT_TRUE(f.doc->ReplaceAt(2, 6, &zero, 1, 6));
    std::string blob = f.doc->SerializeRange(4, 3);
    ASSERT_TRUE(f.doc->ReplaceSegments(0, 0, blob, false));
    std::vector<uint8_t> all = f.All();
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 3), std::vector<uint8_t>(3, 0));
}

// A save preserves the bytes that the listed blobs name: a blob is listed while it names a
// source that can be written over, not for typed bytes alone, and never once it is gone.
TEST(StoredBlob, IsListedWhileItNamesAnOverwritableSource)
{
    Fixture f(100);
    const uint8_t typed[] = {1, 2};
    const size_t before = SourceRegistry::LiveBlobs().size();
    // Typing alone creates no listed blob; the count taken before must stay the same.
    ASSERT_TRUE(f.doc->ReplaceAt(5, 0, typed, 2)); // its undo step names typed bytes only
    EXPECT_EQ(SourceRegistry::LiveBlobs().size(), before);

    // Counts how often one address appears among the live blobs; compared as integers so the
    // pointer is never dereferenced after reset.
    auto listed = [](uintptr_t blob) {
        std::vector<StoredBlob*> all = SourceRegistry::LiveBlobs();
        return std::count_if(all.begin(), all.end(),
                             [blob](StoredBlob* b) { return uintptr_t(b) == blob; });
    };
    auto blob = std::make_unique<StoredBlob>(f.doc->SerializeRange(5, 2));
    const uintptr_t address = uintptr_t(blob.get());
    EXPECT_EQ(listed(address), 0);
    // Range 0..9 holds source bytes 0..4 plus the typed bytes, so the blob now names the
    // overwritable source.
    blob->Assign(f.doc->SerializeRange(0, 10)); // the source's bytes and the typed ones
    EXPECT_EQ(listed(address), 1);
    // Byte 6 is the second typed byte only, so the blob drops off the list.
    blob->Assign(f.doc->SerializeRange(6, 1));
    EXPECT_EQ(listed(address), 0);
    blob->Assign(f.doc->SerializeRange(20, 3));
    EXPECT_EQ(listed(address), 1);
    blob.reset();
    EXPECT_EQ(listed(address), 0);
}

TEST(SegmentBlob, BadBlobsAreRejected)
{
    Fixture f(100);
    // Fields of this blob: sourceOffset at 8, length at 16, storedLength at 24, repeat flag at 32,
    // source index at 33, source slot at 37.
    const std::string good = f.doc->SerializeRange(10, 20); // one record, one source
    auto with = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    // Takes the slot of a source that is then released, so a blob naming it points at a source no
    // longer live.
    MemorySource* gone = MemorySource::Create({});
    uint8_t goneSlot[4];
    gone->Serialize(goneSlot);
    delete gone->Doc();
    gone->Release();
    struct Case {
        const char* name;
        std::string blob;
    } cases[] = {
        {"shorter than its header", good.substr(0, 7)},
        {"truncated record", good.substr(0, 30)},
        {"truncated table", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"count too large", with([](std::string& b) { Put32(b, 0, 2); })},
        {"zero length", with([](std::string& b) { Put64(b, 16, 0); Put64(b, 8, 0); })},
        {"zero stored length", with([](std::string& b) { Put64(b, 24, 0); b[32] = 1; })},
        {"plain lengths disagree", with([](std::string& b) { Put64(b, 24, 19); })},
        {"long pattern", with([](std::string& b) { Put64(b, 24, 2); b[32] = 1; })},
        {"bad repeat byte", with([](std::string& b) { b[32] = 2; })},
        {"source index out of range", with([](std::string& b) { Put32(b, 33, 1); })},
        {"source offset wraps", with([](std::string& b) { Put64(b, 8, ~0ull - 5); })},
        {"source that is gone", with([&](std::string& b) { std::memcpy(&b[37], goneSlot, 4); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentBlob parsed(c.blob);
        EXPECT_FALSE(parsed.IsValid());
        EXPECT_EQ(parsed.GetTotalLength(), 0u);
        EXPECT_EQ(parsed.CreateSegment(0), nullptr);
        // A rejected blob must also leave the document as it was, which the checks after the loop
        // confirm.
        EXPECT_FALSE(f.doc->ReplaceSegments(0, 0, c.blob, false));
    }
    // Two records whose sum passes the largest size.
    std::string two(8 + 2 * 29 + 4, '\0');
    Put32(two, 0, 2);
    Put32(two, 4, 1);
    for (int i = 0; i < 2; ++i) {
        Put64(two, 8 + 29 * i + 8, HexDoc::kMaxSize / 2 + 1);
        Put64(two, 8 + 29 * i + 16, HexDoc::kMaxSize / 2 + 1);
    }
    std::memcpy(&two[8 + 58], &good[37], 4);
    EXPECT_FALSE(SegmentBlob(two).IsValid());
    EXPECT_EQ(f.All(), CountingBytes(100));
    EXPECT_EQ(f.doc->GetChangeCount(), 0u);
}

TEST(UndoHistory, PastedSourceOutlivesItsViewThroughUndo)
{
    Fixture b(10, 100);
    {
        MemorySource* a = MemorySource::Create(CountingBytes(30, 50));
        std::string blob = a->Doc()->SerializeRange(5, 10);
        ASSERT_TRUE(b.doc->ReplaceSegments(0, 0, blob, false));
        // Only b's pasted segments now keep A's bytes reachable.
        delete a->Doc(); // the view that showed A closes
        a->Release();
    }
    ASSERT_TRUE(b.doc->DeleteRange(0, 10)); // the last segment on A goes
    ASSERT_TRUE(b.doc->Undo());
    std::vector<uint8_t> all = b.All();
    // A's bytes start at 50 and the paste began at its offset 5, so the restored first ten bytes
    // are 55..64.
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 10), CountingBytes(10, 55));
}

TEST(UndoHistory, DescriptionsAndTheSavedPoint)
{
    Fixture f(20);
    f.view.selection = Selection(5);
    ASSERT_TRUE(f.doc->PutByte(5, 0x41));
    EXPECT_TRUE(f.doc->IsModified());
    UndoAction* step = f.doc->GetUndoList()->GetCurrent();
    EXPECT_EQ(GetDescription(*step), "At 05: 05 => 41");
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(f.view.modifiedCalls, std::vector<bool>({false}));
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_FALSE(f.doc->Undo());
    ASSERT_TRUE(f.doc->Redo());
    EXPECT_EQ(f.doc->GetAt(5), 0x41);
    // Redo puts the cursor just past the byte it wrote back, at 6.
    EXPECT_EQ(f.view.restored.back().cursor, 6u);
    EXPECT_TRUE(f.doc->IsModified());

    uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    f.view.selection = Selection(0x12, 2, 0, 0);
    ASSERT_TRUE(f.doc->ReplaceAt(0, 6, six, 6));
    EXPECT_EQ(GetDescription(*f.doc->GetUndoList()->GetCurrent()), "At 02: * 6 bytes");
    ASSERT_TRUE(f.doc->DeleteRange(0, 2));
    EXPECT_EQ(GetDescription(*f.doc->GetUndoList()->GetCurrent()), "At 02: - 01 02");
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, six, 6));
    EXPECT_EQ(GetDescription(*f.doc->GetUndoList()->GetCurrent()), "At 02: + 6 bytes");
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, nullptr, 0, 0));
    EXPECT_EQ(GetDescription(*f.doc->GetUndoList()->GetCurrent()), "Selection change");

    // Undo to the start, then a new edit drops everything that could be redone.
    while (f.doc->Undo())
        ;
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_EQ(f.All(), CountingBytes(20));
    // A new edit after undoing everything drops the redo tail, leaving the new step as both first
    // and current.
    ASSERT_TRUE(f.doc->PutByte(0, 9));
    EXPECT_FALSE(f.doc->Redo());
    EXPECT_EQ(f.doc->GetUndoList()->GetFirst(), f.doc->GetUndoList()->GetCurrent());
}

TEST(UndoHistory, ChangeCountMovesWhenStepsComeOrGo)
{
    UndoList list;
    uint64_t count = list.GetChangeCount();
    const auto moved = [&] {
        const bool changed = list.GetChangeCount() != count;
        count = list.GetChangeCount();
        return changed;
    };
    list.AddAction(0, Selection());
    list.AddAction(1, Selection());
    EXPECT_TRUE(moved());
    // Stepping back and forward, or dropping an empty tail, leaves the change count where it was.
    list.StepBack();
    list.StepForward();
    list.DropRedoTail(); // nothing to drop
    EXPECT_FALSE(moved());
    list.StepBack();
    // Dropping a real redo tail removes a step, so the count moves.
    list.DropRedoTail();
    EXPECT_TRUE(moved());
    list.Clear();
    EXPECT_TRUE(moved());
}

TEST(UndoHistory, RemovalInsideOneSegmentUndoesToOne)
{
    Fixture f(40);
    ASSERT_TRUE(f.doc->DeleteRange(10, 5));
    ASSERT_TRUE(f.doc->Undo());
    // Undoing a removal from one segment leaves a single segment between head and tail rather than
    // two halves.
    EXPECT_EQ(f.doc->GetHead()->m_pNext->m_pNext, f.doc->GetTail());
    EXPECT_EQ(f.All(), CountingBytes(40));
    ASSERT_TRUE(f.doc->DeleteRange(0, 3));
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(f.doc->GetCurrentStart(), 0u);
    // An edit after the undo must still find byte 20 in the rejoined segment and leave byte 19 as
    // it was.
    ASSERT_TRUE(f.doc->PutByte(20, 0xFF));
    EXPECT_EQ(f.doc->GetAt(20), 0xFF);
    EXPECT_EQ(f.doc->GetAt(19), 19);
}

} // namespace
