/*
 * Exercises HexDoc editing over its linked list of segments, which runs from a head node to a tail
 * node that CountSegments skips. Fixture inherits MemoryDoc, which supplies doc, source and a
 * RecordingView whose changes list records each change the document reports. Tests edit with
 * ReplaceAt, PutByte, DeleteRange, RemoveAt and InsertSegment. They then compare ReadAllSegments
 * with the same edit applied to a plain vector and expect an empty string from CheckSegmentList.
 * Other tests cover the CanReplace limits, source reference counts, Selection, the merging of
 * changed ranges, and ChangeBatch, which holds view notifications back until it closes or 100 ms
 * pass.
 */
#include <functional>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/modifybuffer.h"
#include "document/segment.h"
#include "support/doc_fixtures.h"
#include "support/fakeclock.h"

namespace {

// The walk starts after the head and stops at the tail, so an empty document counts 0.
int CountSegments(const HexDoc& doc)
{
    int n = 0;
    for (const Segment* s = doc.GetHead()->m_pNext; s != doc.GetTail(); s = s->m_pNext)
        ++n;
    return n;
}

// The document holds CountingBytes(size). writable and resizable are passed through to MemoryDoc
// and default to an editable document whose size can change.
struct Fixture : MemoryDoc {
    explicit Fixture(size_t size, bool writable = true, bool resizable = true)
        : MemoryDoc(CountingBytes(size), writable, resizable)
    {
    }
};

TEST(HexDocEdit, CanReplaceTable)
{
    // Each case opens a 100-byte document. The kMaxSize rows mark the limit exactly: 100 +
    // (kMaxSize − 100) is kMaxSize and passes, while one byte more fails.
    struct Case {
        bool writable, resizable;
        uint64_t offset, oldLength, newLength;
        bool expected;
    } cases[] = {
        {false, false, 0, 0, 0, true},      // nothing changes: always allowed
        {false, true, 0, 1, 1, false},      // not writable
        {true, false, 0, 1, 1, true},       // same length on a fixed-size source
        {true, false, 0, 1, 2, false},      // size change on a fixed-size source
        {true, true, 100, 0, 5, true},      // append at the end
        {true, true, 101, 0, 1, false},     // past the end
        {true, true, 90, 11, 0, false},     // range runs past the end
        {true, true, ~0ull, 2, 0, false},   // offset + length wraps
        {true, true, 0, 0, HexDoc::kMaxSize - 100, true},
        {true, true, 0, 0, HexDoc::kMaxSize - 99, false}, // result beyond the limit
        {true, true, 0, 100, ~0ull, false}, // (size - old) + new wraps
    };
    for (const Case& c : cases) {
        Fixture f(100, c.writable, c.resizable);
        EXPECT_EQ(f.doc->CanReplace(c.offset, c.oldLength, c.newLength), c.expected)
            << c.offset << " " << c.oldLength << " " << c.newLength;
    }
}

TEST(HexDocEdit, RefusedEditsChangeNothing)
{
    Fixture f(10);
    // Each refused call must leave the size, the change count, the view's notifications and the
    // bytes as they were.
    uint8_t b = 7;
    EXPECT_FALSE(f.doc->ReplaceAt(11, 0, &b, 1));
    EXPECT_FALSE(f.doc->ReplaceAt(0, 0, &b, 2, HexDoc::kMaxSize)); // length x count too large
    EXPECT_FALSE(f.doc->ReplaceAt(0, 0, &b, 0x80000000u, 0x100000000ull)); // product wraps
    EXPECT_FALSE(f.doc->RemoveAt(5, 6));
    // A one-byte piece offered at 11, one past the end of a 10-byte document.
    EXPECT_FALSE(f.doc->InsertSegment(11, new Segment(1, 0, f.doc->GetModifyBuffer(), 1)));
    EXPECT_EQ(f.doc->GetSize(), 10u);
    EXPECT_EQ(f.doc->GetChangeCount(), 0u);
    EXPECT_TRUE(f.view.changes.empty());
    EXPECT_EQ(ReadAllSegments(*f.doc), CountingBytes(10));
}

TEST(HexDocEdit, EmptyDocumentTakesItsFirstSegment)
{
    Fixture f(0);
    // In an empty document the current segment is the tail and no segment holds offset 0, so 0 is
    // the only place where an insert is allowed.
    EXPECT_EQ(f.doc->GetCurrentSegment(), f.doc->GetTail());
    uint64_t start = 0;
    EXPECT_EQ(f.doc->GetSegmentAt(0, start), nullptr);
    uint8_t data[] = {1, 2, 3};
    EXPECT_FALSE(f.doc->ReplaceAt(1, 0, data, 3));
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, data, 3));
    EXPECT_EQ(CountSegments(*f.doc), 1);
    EXPECT_EQ(ReadAllSegments(*f.doc), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(CheckSegmentList(*f.doc), "");
}

TEST(HexDocEdit, RemovalInsideOneSegmentLeavesTwo)
{
    Fixture f(100);
    // Deleting [10,15) from the single 100-byte piece leaves [0,10) and [15,100), and the view
    // hears that 5 old bytes at 10 became none.
    ASSERT_TRUE(f.doc->DeleteRange(10, 5));
    EXPECT_EQ(CountSegments(*f.doc), 2);
    std::vector<uint8_t> expected = CountingBytes(100);
    expected.erase(expected.begin() + 10, expected.begin() + 15);
    EXPECT_EQ(ReadAllSegments(*f.doc), expected);
    EXPECT_EQ(f.view.changes.back().offset, 10u);
    EXPECT_EQ(f.view.changes.back().oldLength, 5u);
    EXPECT_EQ(f.view.changes.back().newLength, 0u);
}

TEST(HexDocEdit, InsertedPieceJoinsBothNeighbours)
{
    // [0,10) and [20,30) of the source with a gap; putting [10,20) back in between makes one.
    Fixture f(30);
    ASSERT_TRUE(f.doc->RemoveAt(10, 10));
    ASSERT_EQ(CountSegments(*f.doc), 2);
    // The new piece covers source bytes [10,20), so it continues the left neighbour and is
    // continued by the right one, and all three join.
    ASSERT_TRUE(f.doc->InsertSegment(10, new Segment(10, 10, f.source, 1)));
    EXPECT_EQ(CountSegments(*f.doc), 1);
    EXPECT_EQ(CheckSegmentList(*f.doc), "");
    EXPECT_EQ(ReadAllSegments(*f.doc), CountingBytes(30));
}

TEST(HexDocEdit, InsertAtStartBoundaryAndEnd)
{
    Fixture f(20);
    // After the two front inserts the document is 22 bytes, so 22 is its end; after the third, 24
    // lies past a 23-byte document.
    uint8_t a = 0xA1, b = 0xB2, c = 0xC3;
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, &a, 1));
    ASSERT_TRUE(f.doc->ReplaceAt(1, 0, &b, 1)); // at the boundary after the typed byte
    ASSERT_TRUE(f.doc->ReplaceAt(22, 0, &c, 1)); // at the end
    EXPECT_FALSE(f.doc->ReplaceAt(24, 0, &c, 1));
    EXPECT_EQ(CountSegments(*f.doc), 3); // typed run, file, typed byte
    std::vector<uint8_t> expected = {0xA1, 0xB2};
    for (uint8_t x : CountingBytes(20))
        expected.push_back(x);
    expected.push_back(0xC3);
    EXPECT_EQ(ReadAllSegments(*f.doc), expected);
    EXPECT_EQ(CheckSegmentList(*f.doc), "");
}

TEST(HexDocEdit, TypingInsideAZeroFillSplitsIt)
{
    Fixture f(0);
    uint8_t zero = 0, x = 0x55;
    // A count of 30 repeats the single zero into a 30-byte fill. Overwriting byte 12 leaves fill
    // [0,12), the typed byte, and fill [13,30).
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, &zero, 1, 30));
    ASSERT_TRUE(f.doc->PutByte(12, x));
    ASSERT_EQ(CountSegments(*f.doc), 3);
    const Segment* first = f.doc->GetHead()->m_pNext;
    EXPECT_TRUE(first->m_bRepeat);
    EXPECT_FALSE(first->m_pNext->m_bRepeat);
    EXPECT_TRUE(first->m_pNext->m_pNext->m_bRepeat);
    std::vector<uint8_t> expected(30, 0);
    expected[12] = x;
    EXPECT_EQ(ReadAllSegments(*f.doc), expected);
}

TEST(HexDocEdit, TypedByteAndFollowingZeroFillStayApart)
{
    Fixture f(0);
    uint8_t x = 9, zero = 0;
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, &x, 1));
    ASSERT_TRUE(f.doc->ReplaceAt(1, 0, &zero, 1, 5));
    EXPECT_EQ(CountSegments(*f.doc), 2);
    EXPECT_EQ(ReadAllSegments(*f.doc), std::vector<uint8_t>({9, 0, 0, 0, 0, 0}));
}

TEST(HexDocEdit, LongPatternsAreStoredAsPlainRuns)
{
    Fixture f(0);
    uint8_t pattern[] = {1, 2, 3};
    // Four copies of the 3-byte pattern give 12 bytes. Deleting [4,6) removes the 2 and 3 of the
    // second copy, a cut that does not start on a multiple of 3.
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, pattern, 3, 4));
    ASSERT_TRUE(f.doc->DeleteRange(4, 2)); // a cut out of phase
    EXPECT_EQ(ReadAllSegments(*f.doc), std::vector<uint8_t>({1, 2, 3, 1, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(CheckSegmentList(*f.doc), "");
}

TEST(HexDocEdit, RemovingTheFrontKeepsTheCursorRight)
{
    Fixture f(50);
    // After the first 5 bytes are dropped, the single piece must start at 0 and lookups by offset
    // must agree with it. The byte typed at 30 starts a segment at 30, and 45, the new size, holds
    // no byte.
    ASSERT_TRUE(f.doc->DeleteRange(0, 5));
    EXPECT_EQ(CountSegments(*f.doc), 1);
    EXPECT_EQ(f.doc->GetCurrentStart(), 0u);
    ASSERT_TRUE(f.doc->PutByte(30, 0xEE));
    std::vector<uint8_t> expected = CountingBytes(50);
    expected.erase(expected.begin(), expected.begin() + 5);
    expected[30] = 0xEE;
    EXPECT_EQ(ReadAllSegments(*f.doc), expected);
    uint64_t start = 0;
    const Segment* s = f.doc->GetSegmentAt(30, start);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(start, 30u);
    EXPECT_EQ(f.doc->GetSegmentAt(45, start), nullptr);
}

TEST(HexDocEdit, ClosingALongListLetsGoOfExactlyTheReferencesItsPiecesHold)
{
    // Pieces of a dozen sources in turn, enough for an index of several levels, some of them
    // also named by the undo steps of edits over them.
    std::vector<MemorySource*> others;
    for (int i = 0; i < 12; ++i) {
        // Deleting the document each source creates leaves only the reference held here, so any
        // count above 1 later comes from the edited document.
        others.push_back(MemorySource::Create(CountingBytes(5000, uint8_t(i))));
        delete others.back()->Doc();
        ASSERT_EQ(others.back()->GetRefCount(), 1);
    }
    auto* f = new Fixture(10);
    // Pieces go round the twelve sources in turn, so no two neighbours come from one source and
    // none merge, giving 5000 one-byte pieces.
    for (uint64_t k = 0; k < 5000; ++k) {
        MemorySource* source = others[k % others.size()];
        ASSERT_TRUE(f->doc->InsertSegment(f->doc->GetSize(), new Segment(1, k, source, 1)));
    }
    uint8_t typed[3] = {7, 8, 9};
    // Each of ten edits replaces 30 one-byte pieces with 3 typed bytes.
    for (uint64_t at = 0; at < 4000; at += 400)
        ASSERT_TRUE(f->doc->ReplaceAt(at, 30, typed, 3));
    ASSERT_EQ(CheckSegmentList(*f->doc), "");
    // Each source's count must be its own reference plus exactly the references that
    // CountReferencesIn finds in the document.
    for (MemorySource* source : others)
        EXPECT_EQ(source->GetRefCount(), 1 + CountReferencesIn(*f->doc, source));
    // Deleting the document must give back all of those references, leaving each source at 1
    // before its last Release.
    delete f;
    for (MemorySource* source : others) {
        EXPECT_EQ(source->GetRefCount(), 1);
        source->Release();
    }
}

TEST(HexDocEdit, FixedSizeAndReadOnlyDocuments)
{
    // A fixed-size writable document accepts a same-length overwrite but refuses deletion and
    // insertion. A read-only one refuses even the overwrite, yet accepts a ReplaceAt that changes
    // nothing.
    Fixture fixed(10, true, false);
    uint8_t b = 1;
    EXPECT_TRUE(fixed.doc->PutByte(3, b));
    EXPECT_FALSE(fixed.doc->DeleteRange(3, 1));
    EXPECT_FALSE(fixed.doc->ReplaceAt(3, 0, &b, 1));
    Fixture readOnly(10, false, false);
    EXPECT_FALSE(readOnly.doc->PutByte(3, b));
    EXPECT_TRUE(readOnly.doc->ReplaceAt(3, 0, nullptr, 0, 0));
}

TEST(Selection, StartEndAndSize)
{
    // A default selection is empty with pane -1. One built from 20 and 5 orders them, so its start
    // is 5, its end 20 and its length 15; collapsing it at 7 gives size 0 and pane 0.
    Selection none;
    EXPECT_EQ(none.GetSize(), 0u);
    EXPECT_EQ(none.pane, -1);
    Selection backwards(20, 5, 1, 0);
    EXPECT_EQ(backwards.GetStart(), 5u);
    EXPECT_EQ(backwards.GetEnd(), 20u);
    uint64_t start, length;
    backwards.GetStartLength(start, length);
    EXPECT_EQ(length, 15u);
    backwards.SetCollapsed(7);
    EXPECT_EQ(backwards.GetSize(), 0u);
    EXPECT_EQ(backwards.pane, 0);
}

TEST(HexDocEdit, ChangedRangesMergeWhatTouchesOrOverlaps)
{
    Fixture f(0);
    // A range whose start equals another's end counts as touching. So {5,12} joins [0,5) and
    // [10,15) into [0,15), while [20,22) stays apart.
    f.doc->AddChangedRange({0, 5});
    f.doc->AddChangedRange({10, 15});
    f.doc->AddChangedRange({20, 22});
    f.doc->AddChangedRange({5, 12}); // touches the first, overlaps the second
    ASSERT_EQ(f.doc->GetChangedRanges().size(), 2u);
    EXPECT_EQ(f.doc->GetChangedRanges()[0].start, 0u);
    EXPECT_EQ(f.doc->GetChangedRanges()[0].end, 15u);
    // {17,18} is added on its own. {16,25} then covers it and [20,22), giving [16,25), which stays
    // apart from [0,15) because 16 is past 15.
    f.doc->AddChangedRange({17, 18});
    f.doc->AddChangedRange({16, 25});
    ASSERT_EQ(f.doc->GetChangedRanges().size(), 2u);
    EXPECT_EQ(f.doc->GetChangedRanges()[1].start, 16u);
    EXPECT_EQ(f.doc->GetChangedRanges()[1].end, 25u);
}

} // namespace

TEST(HexDocEdit, ABatchTellsTheViewOnceWhatItsEditsChanged)
{
    using Change = RecordingView::Change;
    const uint8_t b[2] = {0xAA, 0xBB};
    // The batch reports the union of its edits once it closes: two same-size overwrites give
    // [10,52), 42 bytes old and new. When the size changed, the report runs from the first edit to
    // the end. An overwrite at 20 and then inserting 2 at 90 gives 80 old bytes, to 100, and 82
    // new. Deleting 5 at 30 and then appending 2 gives 70 old and 67 new, since 97 − 30 = 67.
    struct Case {
        const char* name;
        std::function<void(HexDoc&)> edits;
        Change told;
    } cases[] = {
        {"two overwrites", [&](HexDoc& d) {
             d.ReplaceAt(50, 2, b, 2);
             d.ReplaceAt(10, 1, b, 1);
         }, {10, 42, 42}},
        {"an overwrite, then an insert after it", [&](HexDoc& d) {
             d.ReplaceAt(20, 1, b, 1);
             d.ReplaceAt(90, 0, b, 2);
         }, {20, 80, 82}},
        {"a deletion, then an append", [&](HexDoc& d) {
             d.DeleteRange(30, 5);
             d.ReplaceAt(95, 0, b, 2);
         }, {30, 70, 67}},
        {"a batch inside the batch", [&](HexDoc& d) {
             // The nested batch closing tells nothing on its own; only the outer one reports.
             HexDoc::ChangeBatch inner(d);
             d.ReplaceAt(60, 1, b, 1);
         }, {60, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(100);
        {
            HexDoc::ChangeBatch batch(*f.doc);
            c.edits(*f.doc);
            // Nothing reaches the view while the batch is open.
            EXPECT_TRUE(f.view.changes.empty());
        }
        ASSERT_EQ(f.view.changes.size(), 1u);
        EXPECT_EQ(f.view.changes[0].offset, c.told.offset);
        EXPECT_EQ(f.view.changes[0].oldLength, c.told.oldLength);
        EXPECT_EQ(f.view.changes[0].newLength, c.told.newLength);
    }
    // A batch that makes no edits tells nothing.
    Fixture quiet(100);
    { HexDoc::ChangeBatch batch(*quiet.doc); }
    EXPECT_TRUE(quiet.view.changes.empty());
}

// A long run shows its progress: the view hears of what changed once 100 ms have passed.
TEST(HexDocEdit, ABatchTellsTheViewAtMostEveryHundredMilliseconds)
{
    FakeClock clock;
    Fixture f(100);
    const uint8_t b = 0xAA;
    {
        HexDoc::ChangeBatch batch(*f.doc);
        // Edit i writes byte i at 30·i ms after the batch opened. The view is told once at least
        // 100 ms have passed since the batch opened or last told it. Edits 0 to 4 therefore go out
        // at 120 ms, edits 5 to 8 at 240 ms, and edit 9 when the batch closes.
        for (int i = 0; i < 10; ++i) {
            f.doc->ReplaceAt(uint64_t(i), 1, &b, 1);
            FakeClock::now += 30000000; // 30 ms an edit
        }
        EXPECT_EQ(f.view.changes.size(), 2u); // at 120 and 240 ms
    }
    ASSERT_EQ(f.view.changes.size(), 3u);
    EXPECT_EQ(f.view.changes[0].offset, 0u);
    EXPECT_EQ(f.view.changes[0].newLength, 5u);
    EXPECT_EQ(f.view.changes[1].offset, 5u);
    EXPECT_EQ(f.view.changes[1].newLength, 4u);
    EXPECT_EQ(f.view.changes[2].offset, 9u);
    EXPECT_EQ(f.view.changes[2].newLength, 1u);
}
