#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/objectpool.h"
#include "support/doc_fixtures.h"

namespace {

// One-byte inserts at scattered offsets, each with its undo step; `expected` follows them.
void InsertScattered(HexDoc& doc, std::vector<uint8_t>& expected, uint32_t count, uint32_t seed)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = (uint64_t(i) * 7919 + seed) % (doc.GetSize() + 1);
        const uint8_t value = uint8_t(i + seed);
        ASSERT_TRUE(doc.ReplaceAt(at, 0, &value, 1));
        expected.insert(expected.begin() + at, value);
    }
}

// The chunks that a closed document's segments and undo steps filled go back to the system,
// but never a chunk that another document still uses: the pools fall back to what a document
// with one edit leaves them.
TEST(ObjectPool, AClosedDocumentLeavesNoFreeChunkBehind)
{
#ifdef OHEX_POOL_USES_HEAP
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    {
        MemoryDoc small(ScrambledBytes(100));
        std::vector<uint8_t> bytes = small.source->bytes;
        InsertScattered(*small.doc, bytes, 1, 0);
    }
    const uint64_t freeBefore = g_pooledFreeBytes.load();
    const uint64_t chunksBefore = g_pooledChunkBytes.load();
    {
        auto closed = std::make_unique<MemoryDoc>(ScrambledBytes(1 << 16));
        MemoryDoc kept(ScrambledBytes(1 << 16, 3));
        std::vector<uint8_t> closedBytes = closed->source->bytes, keptBytes = kept.source->bytes;
        // Taking turns, so that the two documents' blocks share some of the chunks.
        for (uint32_t round = 0; round < 2; ++round) {
            InsertScattered(*closed->doc, closedBytes, 30000, round);
            InsertScattered(*kept.doc, keptBytes, 100, round);
        }
        ASSERT_TRUE(ReadAllSegments(*closed->doc) == closedBytes);
        const uint64_t chunksOpen = g_pooledChunkBytes.load();
        closed.reset();
        EXPECT_LT(g_pooledChunkBytes.load(), chunksOpen);
        EXPECT_EQ(CheckSegmentList(*kept.doc), "");
        EXPECT_TRUE(ReadAllSegments(*kept.doc) == keptBytes);
        while (kept.doc->Undo()) {
        }
        EXPECT_TRUE(ReadAllSegments(*kept.doc) == ScrambledBytes(1 << 16, 3));
    }
    EXPECT_EQ(g_pooledFreeBytes.load(), freeBefore);
    EXPECT_EQ(g_pooledChunkBytes.load(), chunksBefore);
}

} // namespace
