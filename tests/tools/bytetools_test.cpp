/*
 * Tests the byte tools on in-memory documents: the search for the next or previous byte or
 * two-byte unit that is not text, including a stopped search, and the swap of byte groups in
 * place. Each test builds its document through Doc or MemoryDoc and calls one tool. It then reads
 * the bytes back, walks the undo history with UndoSteps, or checks what the view and the scripted
 * prompts were told. The swap tests check that only whole groups are swapped, that a finished or
 * stopped run over several megabyte pieces is a single undo step, and that the view hears of it
 * once.
 */
#include "tools/bytetools.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "platform/beep.h"
#include "support/doc_fixtures.h"
#include "support/fakeclock.h"
#include "support/scripted_prompts.h"

namespace {

// Owns a MemorySource built from the bytes, writable unless told otherwise, and disposes it on
// destruction, so a Doc must not be copied; * gives its document, and Bytes reads a range back,
// failing the test if the read fails.
struct Doc {
    explicit Doc(std::vector<uint8_t> bytes, bool writable = true)
        : source(MemorySource::Create(std::move(bytes), writable))
    {
    }
    ~Doc() { Dispose(source); }
    HexDoc& operator*() const { return *source->Doc(); }
    std::vector<uint8_t> Bytes(uint64_t offset, uint32_t length) const
    {
        std::vector<uint8_t> bytes(length);
        EXPECT_TRUE(source->Doc()->Read(offset, length, bytes.data()));
        return bytes;
    }
    MemorySource* source;
};

// Lower-case letters a to z over and over: all text, so the only binary bytes are those a test
// plants.
std::vector<uint8_t> Text(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t('a' + i % 26);
    return bytes;
}

// Bytes that differ from their neighbours, so that every swap changes them.
std::vector<uint8_t> Varied(size_t n)
{
    // Index times seven, wrapped to a byte: 0, 7, ..., 252, then 3 at index 37.
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7);
    return bytes;
}

// How many undo steps take the document back to its bytes, undoing one at a time.
int UndoSteps(HexDoc& doc)
{
    // Returns 0 when there is no history; the document is left at its oldest state.
    int steps = 0;
    while (doc.Undo())
        ++steps;
    return steps;
}

} // namespace

// Bytes 10 (0x01) and 20 (0xC4) are planted as binary, while the newline at 30 counts as text.
// Forward, the byte at the anchor is passed over, so from 10 the search finds 20. Backward, only
// bytes before the anchor count, so from 20 it finds 10, and from 10 or 0 it finds nothing.
TEST(BinaryChars, NextAndPreviousInBytes)
{
    std::vector<uint8_t> bytes = Text(100);
    bytes[10] = 0x01;
    bytes[20] = 0xC4;
    bytes[30] = '\n'; // text
    Doc doc(bytes);
    uint64_t found = 0;
    struct Case {
        bool forward;
        uint64_t anchor;
        StepResult result;
        uint64_t found;
    };
    const Case cases[] = {
        {true, 0, StepResult::Found, 10},
        {true, 10, StepResult::Found, 20}, // past the binary byte at the cursor
        {true, 20, StepResult::NotFound, 0},
        {true, 100, StepResult::NotFound, 0},
        {false, 100, StepResult::Found, 20},
        {false, 20, StepResult::Found, 10},
        {false, 10, StepResult::NotFound, 0},
        {false, 0, StepResult::NotFound, 0},
    };
    for (const Case& c : cases) {
        // The third argument false keeps the search to single bytes, where the next test's true
        // makes it go by two-byte units.
        const StepResult result = c.forward ? FindNextBinaryChar(*doc, c.anchor, false, 0, found)
                                            : FindPrevBinaryChar(*doc, c.anchor, found);
        EXPECT_EQ(result, c.result) << c.forward << " " << c.anchor;
        if (c.result == StepResult::Found) {
            EXPECT_EQ(found, c.found) << c.forward << " " << c.anchor;
        }
    }
}

TEST(BinaryChars, UnicodeUnitsInBothOrdersFromAnOddAnchorAcrossABlock)
{
    // UTF-16 text of 3 MiB read from offset 1: the units lie at odd offsets. The first one of
    // 128 or more lies just past the first 1 MiB block after the start.
    const uint64_t size = 3u << 20;
    // 1 + 2 + 1 MiB + 2 = 1048581, an odd offset and so on a unit boundary when units are counted
    // from offset 1.
    const uint64_t unitAt = 1 + 2 + (1u << 20) + 2;
    for (int order : {0, 1}) {
        std::vector<uint8_t> bytes(size);
        // Order 0 puts 'x' in the first byte of each unit and 0 in the second; order 1 the other
        // way round.
        for (uint64_t i = 1; i + 1 < size; i += 2) {
            bytes[i + (order == 0 ? 0 : 1)] = 'x';
            bytes[i + (order == 0 ? 1 : 0)] = 0;
        }
        // 0xE4 goes into the byte where 'x' stands for this order, so this one unit has the value
        // 0xE4 and the rest have the value of 'x'.
        bytes[unitAt + (order == 0 ? 0 : 1)] = 0xE4;
        Doc doc(bytes);
        uint64_t found = 0;
        ASSERT_EQ(FindNextBinaryChar(*doc, 1, true, order, found), StepResult::Found) << order;
        EXPECT_EQ(found, unitAt) << order;
        // Read in the other order, the first unit 'x' 0 is not text.
        ASSERT_EQ(FindNextBinaryChar(*doc, 1, true, 1 - order, found), StepResult::Found);
        // 3 is one unit past the anchor: as with bytes, the unit at the anchor itself is passed
        // over.
        EXPECT_EQ(found, 3u);
    }
}

// 20 MiB of text holds no binary byte; the search is stopped at its first progress update with the
// scripted yes, and found keeps its old 7.
TEST(BinaryChars, LongSearchesCanBeStoppedAndLeaveNothingFound)
{
    Doc doc(Text(20u << 20));
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 0;
    prompts.yesNoAnswers = {true};
    uint64_t found = 7;
    EXPECT_EQ(FindNextBinaryChar(*doc, 0, false, 0, found), StepResult::Stopped);
    EXPECT_EQ(found, 7u);
    EXPECT_EQ(prompts.Texts("progress"), std::vector<std::string>{"Searching..."});
    EXPECT_EQ(FindPrevBinaryChar(*doc, 20u << 20, found), StepResult::NotFound); // not asked again
}

// The first length bytes of 0..15 are swapped in groups: 5 bytes in pairs give 1 0 3 2 and leave
// the fifth byte alone, and 7 bytes in fours reverse 0..3 and leave 4 5 6. One byte holds no whole
// pair, so it stays 0, yet the result is still Swapped.
TEST(ByteSwaps, WholeGroupsOnlyInOneUndoStep)
{
    struct Case {
        size_t length;
        int group;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {5, 2, {1, 0, 3, 2, 4}},
        {7, 4, {3, 2, 1, 0, 4, 5, 6}},
        {1, 2, {0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(16);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        Doc doc(bytes);
        EXPECT_EQ(SwapByteGroups(*doc, 0, c.length, c.group), SwapResult::Swapped);
        EXPECT_EQ(doc.Bytes(0, uint32_t(c.length)), c.expected) << c.length << "/" << c.group;
        // The byte just past the range is untouched; its value equals its index, c.length.
        EXPECT_EQ(doc.Bytes(c.length, 1)[0], c.length);
        // At most one step, since the one-byte case changes nothing.
        EXPECT_LE(UndoSteps(*doc), 1);
        EXPECT_EQ(doc.Bytes(0, 16), bytes);
    }
}

// Three pieces of a megabyte: one Undo takes the whole swap back, one Redo does it again.
TEST(ByteSwaps, ThreeMegabytesAreOneUndoStep)
{
    const uint32_t size = 3u << 20;
    const std::vector<uint8_t> bytes = Varied(size);
    Doc doc(bytes);
    ScriptedPrompts prompts;
    EXPECT_EQ(SwapByteGroups(*doc, 0, size, 4), SwapResult::Swapped);
    const std::vector<uint8_t> swapped = doc.Bytes(size - 4, 4);
    // The last group of four comes out as the last four original bytes in reverse, read from
    // rbegin.
    EXPECT_EQ(swapped, (std::vector<uint8_t>(bytes.rbegin(), bytes.rbegin() + 4)));
    EXPECT_EQ(prompts.Texts("progress"), std::vector<std::string>{"Swapping..."});
    const std::vector<uint8_t> after = doc.Bytes(0, size);
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(doc.Bytes(0, size), bytes);
    // One Redo restores the whole swap, and after it there is nothing more to redo.
    ASSERT_TRUE((*doc).Redo());
    EXPECT_FALSE((*doc).Redo());
    EXPECT_EQ(doc.Bytes(0, size), after);
}

TEST(ByteSwaps, AStoppedSwapKeepsItsPiecesInOneUndoStep)
{
    const uint32_t size = 3u << 20;
    const std::vector<uint8_t> bytes = Varied(size);
    Doc doc(bytes);
    ScriptedPrompts prompts;
    // Stops at the second progress update with the user confirming. The pieces already done stay,
    // so pair swaps show at the start and in the second mebibyte but not in the third.
    prompts.cancelProgressAtUpdate = 1;
    prompts.yesNoAnswers = {true};
    EXPECT_EQ(SwapByteGroups(*doc, 0, size, 2), SwapResult::Stopped);
    const std::vector<uint8_t> after = doc.Bytes(0, size);
    EXPECT_EQ(after[0], bytes[1]);
    EXPECT_EQ(after[(1u << 20) + 1], bytes[1u << 20]); // the second piece is done
    EXPECT_EQ(after[(2u << 20) + 1], bytes[(2u << 20) + 1]); // the third is not
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(doc.Bytes(0, size), bytes);
    ASSERT_TRUE((*doc).Redo());
    EXPECT_EQ(doc.Bytes(0, size), after);
}

TEST(ByteSwaps, TheViewHearsOfTheWholeSwapOnce)
{
    FakeClock clock; // no time passes: nothing is due before the end
    const uint32_t size = 3u << 20;
    MemoryDoc m(std::vector<uint8_t>(size, 7));
    ScriptedPrompts prompts;
    EXPECT_EQ(SwapByteGroups(*m.doc, 0, size, 2), SwapResult::Swapped);
    // Exactly one change notice, from offset 0 over the whole 3 MiB, and not one per piece.
    ASSERT_EQ(m.view.changes.size(), 1u);
    EXPECT_EQ(m.view.changes[0].offset, 0u);
    EXPECT_EQ(m.view.changes[0].oldLength, size);
}

// A read-only document refuses without any write reaching its source. A zero length gives Empty,
// and a length one past kMaxSwapBytes gives TooLarge even though the document holds only 64 bytes.
TEST(ByteSwaps, RefusedOnAReadOnlyDocumentAndOverOneGigabyte)
{
    Doc readOnly(std::vector<uint8_t>(64), false);
    EXPECT_EQ(SwapByteGroups(*readOnly, 0, 64, 2), SwapResult::Refused);
    EXPECT_TRUE(readOnly.source->writes.empty());
    Doc doc(std::vector<uint8_t>(64));
    EXPECT_EQ(SwapByteGroups(*doc, 0, 0, 2), SwapResult::Empty);
    EXPECT_EQ(SwapByteGroups(*doc, 0, kMaxSwapBytes + 1, 2), SwapResult::TooLarge);
}
