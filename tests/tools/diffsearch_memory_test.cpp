// What a difference search allocates: this program's operator new records the largest block
// asked for while a search runs, so that a small document costs little memory.
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "tools/hextools.h"

namespace {

bool g_recording = false;
size_t g_largest = 0;

} // namespace

void* operator new(size_t size)
{
    if (g_recording && size > g_largest)
        g_largest = size;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// The compiler cannot tell that these free what the operator new above allocated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

TEST(DifferenceSearchMemory, ASmallDocumentGetsASmallBuffer)
{
    // Ten records of 100 bytes, the seventh other than the rest.
    std::vector<uint8_t> bytes(1000, 'a');
    std::fill(bytes.begin() + 700, bytes.begin() + 800, 'b');
    MemoryDoc m(bytes);
    const struct {
        bool backward;
        uint64_t start, end;
        uint64_t anchor, cursor;
    } cases[] = {
        {false, 0, 100, 700, 800},
        {false, 700, 800, 800, 900},
        {true, 900, 1000, 800, 700},
        {true, 700, 800, 700, 600},
    };
    for (const auto& c : cases) {
        g_largest = 0;
        g_recording = true;
        const DiffResult r = c.backward ? FindPrevDifference(*m.doc, c.start, c.end)
                                        : FindNextDifference(*m.doc, c.start, c.end);
        g_recording = false;
        EXPECT_EQ(r.status, DiffStatus::Found) << c.start;
        EXPECT_EQ(r.anchor, c.anchor) << c.start;
        EXPECT_EQ(r.cursor, c.cursor) << c.start;
        EXPECT_LE(g_largest, bytes.size() + 200) << c.start << (c.backward ? " backward" : "");
    }
}

} // namespace
