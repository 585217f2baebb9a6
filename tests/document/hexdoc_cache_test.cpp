/*
 * Checks how HexDoc reads through its cache and its pieces, using a MemorySource whose counters
 * (bytesRead, readCalls) show how much each document call asked of the source. Each test builds a
 * Fixture, which opens a document over a patterned byte buffer. It then compares what the document
 * returns with the source's own bytes, or with a plain copy edited the same way as the document.
 * Some tests put the source into a failing state (failReads, an unreadable range, a shortened
 * buffer) to see what reads return then. The last tests cover typed reads of integers and strings
 * and the DocByteReader and DocWordReader iterators.
 */
#include <gtest/gtest.h>

#include "document/docreaders.h"
#include "document/hexdoc.h"
#include "support/doc_fixtures.h"

namespace {

// Byte i is (7·i + i/256) mod 256: 0, 7, 0x0E, 0x15 for i = 0..3, and 1 for i = 256. The i/256
// term shifts each 256-byte block by one, so the data does not repeat every 256 bytes and a read
// that is off by a multiple of 256 shows up.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return b;
}

// Owns both the document and a reference to the source; the destructor deletes the document before
// it releases the source the document reads from.
struct Fixture {
    explicit Fixture(size_t size) : source(MemorySource::Create(Pattern(size))), doc(source->Doc()) {}
    ~Fixture()
    {
        delete doc;
        source->Release();
    }
    // Reads through the document and says how many bytes that asked of the source.
    uint64_t ReadCounting(uint64_t offset, uint32_t length)
    {
        uint64_t before = source->bytesRead;
        std::vector<uint8_t> buffer(length);
        EXPECT_TRUE(doc->Read(offset, length, buffer.data()));
        // Every counted read is also checked byte for byte against the source, so a count can only
        // pass with correct data.
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), source->bytes.begin() + offset));
        return source->bytesRead - before;
    }
    MemorySource* source;
    HexDoc* doc;
};

TEST(HexDocCache, MovingTheCacheReadsOnlyTheNewPart)
{
    Fixture f(0x10000);
    // The counts trace a cache that keeps what it holds and fetches only the 0x1000-byte units it
    // lacks. After the second read it holds [0x1000,0x3000), so the third read, [0x2000,0x3800),
    // fetches only the unit at 0x3000. The fourth, [0x1000,0x2100), fetches only [0x1000,0x2000),
    // because [0x2000,0x3000) is still held.
    EXPECT_EQ(f.ReadCounting(0x1000, 0x100), 0x1000u);  // one aligned unit
    EXPECT_EQ(f.ReadCounting(0x1800, 0x1000), 0x1000u); // same start, grows at the end
    EXPECT_EQ(f.ReadCounting(0x2000, 0x1800), 0x1000u); // forward by less than its size
    EXPECT_EQ(f.ReadCounting(0x1000, 0x1100), 0x1000u); // backward by less than its size
    EXPECT_EQ(f.ReadCounting(0x1000, 0x2000), 0u);      // all cached
    EXPECT_EQ(f.ReadCounting(0x8000, 0x10), 0x1000u);   // elsewhere: all new
}

TEST(HexDocCache, EditsTrimOrDropTheCache)
{
    // Each case makes one ReplaceAt on a fresh document whose cache holds [0x1000,0x2000);
    // rereadsSource says whether reading that range again must go back to the source. An insert
    // before it or a deletion reaching into it shifts the held bytes, and an overwrite inside
    // changes them. A same-length overwrite before it, or an edit after it, leaves them valid.
    struct Case {
        const char* name;
        uint64_t offset, removed;
        std::vector<uint8_t> inserted;
        bool rereadsSource;
    } cases[] = {
        {"insert before", 0x100, 0, {0xAA}, true},
        {"overwrite inside", 0x1800, 1, {0xBB}, true},
        {"delete straddling the start", 0xF00, 0x200, {}, true},
        {"overwrite before", 0x100, 1, {0xCC}, false},
        {"insert after", 0x2800, 0, {0xDD}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(0x4000);
        f.ReadCounting(0x1000, 0x1000);
        ASSERT_TRUE(f.doc->ReplaceAt(c.offset, c.removed, c.inserted.data(),
                                     uint32_t(c.inserted.size())));
        // The expected bytes come from the same erase-then-insert applied to a plain copy of the
        // source.
        std::vector<uint8_t> expected = f.source->bytes;
        expected.erase(expected.begin() + c.offset, expected.begin() + c.offset + c.removed);
        expected.insert(expected.begin() + c.offset, c.inserted.begin(), c.inserted.end());
        // Only reads made after the edit are counted, so the difference shows whether the cached
        // bytes were kept.
        uint64_t before = f.source->bytesRead;
        std::vector<uint8_t> got(0x1000);
        ASSERT_TRUE(f.doc->Read(0x1000, 0x1000, got.data()));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + 0x1000));
        EXPECT_EQ(f.source->bytesRead > before, c.rereadsSource);
    }
}

TEST(HexDocCache, FlagsMarkBytesFromOtherSources)
{
    Fixture f(100);
    uint8_t typed[] = {1, 2}, zero = 0;
    ASSERT_TRUE(f.doc->ReplaceAt(10, 2, typed, 2));
    ASSERT_TRUE(f.doc->ReplaceAt(12, 3, &zero, 1, 3)); // overwrite-mode zero fill
    // After both edits, bytes 10 to 14 are 1, 2, 0, 0, 0 and come from edits rather than the
    // source, so a read of [8,16) flags exactly those five positions with 1.
    uint8_t buffer[8], flags[8];
    ASSERT_TRUE(f.doc->Read(8, 8, buffer, flags));
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 8), std::vector<uint8_t>({0, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(std::vector<uint8_t>(buffer + 2, buffer + 7), std::vector<uint8_t>({1, 2, 0, 0, 0}));
    ASSERT_TRUE(f.doc->Read(13, 2, buffer, flags)); // ends inside the fill
    EXPECT_EQ(buffer[0] | buffer[1], 0);
    EXPECT_EQ(flags[0] & flags[1], 1);
}

TEST(HexDocCache, LoadLimitsAndEmptyReads)
{
    // The document is 0x102000 bytes. A Load of 0x100000 bytes succeeds and one of 0x100001
    // returns null. A request that ends past the size also returns null, as with 0x101000 + 0x1001
    // = 0x102001.
    Fixture f(0x100000 + 0x2000);
    uint32_t available = 0;
    const uint8_t* p = f.doc->Load(0x10, 0x100000, &available);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(available, 0x100000u);
    EXPECT_EQ(p[0x1234], f.source->bytes[0x10 + 0x1234]);
    EXPECT_EQ(f.doc->Load(0x10, 0x100001), nullptr);
    EXPECT_EQ(f.doc->Load(0x100000 + 0x1000, 0x1001), nullptr); // past the end

    // Zero-length requests at an end on a 4096 boundary ask nothing of anyone.
    uint64_t end = f.doc->GetSize();
    // None of the calls below may touch the source, even with the cache cleared. That includes a
    // zero-length request at the end, and one past it, which is refused even with length zero.
    uint64_t before = f.source->bytesRead;
    f.doc->ClearCache();
    uint8_t b;
    EXPECT_TRUE(f.doc->Read(end, 0, &b));
    EXPECT_TRUE(f.doc->FillCache(end, 0));
    EXPECT_NE(f.doc->Load(end, 0), nullptr);
    EXPECT_FALSE(f.doc->Read(end + 1, 0, &b));
    EXPECT_FALSE(f.doc->Read(~0ull, 2, &b)); // the bound test cannot wrap
    EXPECT_FALSE(f.doc->FillCache(~0ull - 1, 4));
    EXPECT_EQ(f.source->bytesRead, before);

    // An empty document accepts a zero-length read or load at offset 0, which is its end.
    Fixture empty(0);
    EXPECT_TRUE(empty.doc->Read(0, 0, &b));
    EXPECT_NE(empty.doc->Load(0, 0), nullptr);
}

TEST(HexDocCache, LongReadsBypassTheCache)
{
    Fixture f(0x300000);
    // A 0x200000-byte read is served in full, yet the dump afterwards reports a buffer size of 0,
    // so the read left the cache buffer unfilled.
    std::vector<uint8_t> big(0x200000);
    ASSERT_TRUE(f.doc->Read(0x1000, uint32_t(big.size()), big.data()));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), f.source->bytes.begin() + 0x1000));
    testing::internal::CaptureStdout();
    f.doc->DumpCache();
    std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find(" buffer size = 0\n"), std::string::npos) << dump;
}

TEST(HexDocCache, FailedReadsGiveCDAndFail)
{
    Fixture f(0x2000);
    // With every source read failing, Read returns false, fills the buffer with 0xCD and sets the
    // flags to 0 over the 9s; GetAt gives 0 and Load gives null.
    f.source->failReads = true;
    uint8_t buffer[4], flags[4] = {9, 9, 9, 9};
    EXPECT_FALSE(f.doc->Read(4, 4, buffer, flags));
    EXPECT_EQ(buffer[3], 0xCD);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(f.doc->GetAt(4), 0);
    EXPECT_EQ(f.doc->Load(4, 4), nullptr);
}

TEST(HexDocCache, BytesBeforeALostEndStillLoad)
{
    Fixture f(0x3000);
    f.source->bytes.resize(4000); // cut short within a cache unit since the document opened
    // The document still counts 0x3000 bytes, but the first 0x1000-byte unit can supply only 4000.
    // Loads inside those 4000 succeed, and one reaching byte 4000 returns null.
    const uint8_t* p = f.doc->Load(0, 4000);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::equal(p, p + 4000, f.source->bytes.begin()));
    p = f.doc->Load(3990, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], f.source->bytes[3999]);
    EXPECT_EQ(f.doc->Load(3990, 11), nullptr);
}

// An edited file: its pieces at rising offsets, a typed byte between each two, and a deleted
// range.
TEST(HexDocReads, PiecesOfOneSourceAreReadInOneGoAndAlonePastWhatDoesNotRead)
{
    Fixture f(0x300000);
    const uint8_t typed = 0xEE;
    // Inserting from the highest offset down leaves each lower offset naming the same source byte.
    // In this way 640 typed bytes land before source bytes 0x1000, 0x2000, up to 0x280000.
    for (uint64_t at = 0x280000; at >= 0x1000; at -= 0x1000)
        ASSERT_TRUE(f.doc->ReplaceAt(at, 0, &typed, 1));
    ASSERT_TRUE(f.doc->DeleteRange(0x100000, 0x2000));
    // The expected bytes repeat the same inserts in the same order, then the same deletion, on a
    // plain copy.
    std::vector<uint8_t> expected = f.source->bytes;
    for (uint64_t at = 0x280000; at >= 0x1000; at -= 0x1000)
        expected.insert(expected.begin() + long(at), typed);
    expected.erase(expected.begin() + 0x100000, expected.begin() + 0x102000);

    std::vector<uint8_t> all(expected.size());
    // readCalls is reset, so the bound covers only this one ReadFromSegments call.
    f.source->readCalls = 0;
    ASSERT_TRUE(f.doc->ReadFromSegments(0, uint32_t(all.size()), all.data()));
    EXPECT_EQ(all, expected);
    EXPECT_LE(f.source->readCalls, 2u); // a span is at most 4 MiB

    // The deleted bytes cannot be read: the pieces around them still are.
    f.source->unreadableStart = 0x100F00;
    f.source->unreadableEnd = 0x101000;
    // Zeroing the buffer first makes the second comparison prove that the bytes were read again.
    std::fill(all.begin(), all.end(), 0);
    ASSERT_TRUE(f.doc->ReadFromSegments(0, uint32_t(all.size()), all.data()));
    EXPECT_EQ(all, expected);
}

TEST(HexDocCache, DumpShowsStateAndBytes)
{
    Fixture f(0x100);
    // A one-byte read at 0 leaves the whole 0x100-byte document cached. The dump prints sizes in
    // hex, so 0x100 shows as 100, followed by the Pattern bytes.
    f.doc->Read(0, 1, std::vector<uint8_t>(1).data());
    testing::internal::CaptureStdout();
    f.doc->DumpCache();
    std::string dump = testing::internal::GetCapturedStdout();
    // rfind from position 0 returning 0 checks that the dump starts with this text.
    EXPECT_EQ(dump.rfind("*** Cache info ***\n start = 0\n size  = 100\n buffer size = 100\n"
                         " data points to m_pCacheBuffer\n0000 00 07 0E 15  1C 23 2A 31",
                         0),
              0u)
        << dump;
}

TEST(HexDocReads, ReadIntWidthsAndByteOrders)
{
    // The document starts empty and holds only the eight inserted bytes, so every width from 1 to
    // 8 fits at offset 0.
    Fixture f(0);
    uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, bytes, 8));
    // Order 0 reads the least significant byte first and order 1 the most significant first.
    // Widths 0 and 9 are refused and set value to 0, replacing the 99 it held before.
    struct Case {
        int n, order;
        bool ok;
        uint64_t value;
    } cases[] = {
        {0, 0, false, 0},           {9, 0, false, 0},
        {1, 1, true, 0x01},         {3, 0, true, 0x030201},
        {3, 1, true, 0x010203},     {8, 0, true, 0x0807060504030201},
        {8, 1, true, 0x0102030405060708},
    };
    for (const Case& c : cases) {
        uint64_t value = 99;
        EXPECT_EQ(f.doc->ReadInt(0, c.n, value, c.order), c.ok) << c.n;
        EXPECT_EQ(value, c.value) << c.n << " " << c.order;
    }
    uint64_t value;
    // SetByteOrder sets the order used by ReadInt without an order argument and by ReadU16,
    // ReadU32 and ReadU64.
    f.doc->SetByteOrder(1);
    EXPECT_TRUE(f.doc->ReadInt(0, 2, value));
    EXPECT_EQ(value, 0x0102u);
    EXPECT_EQ(f.doc->ReadU16(0), 0x0102u);
    EXPECT_EQ(f.doc->ReadU32(4), 0x05060708u);
    f.doc->SetByteOrder(0);
    EXPECT_EQ(f.doc->ReadU64(0), 0x0807060504030201u);
    EXPECT_EQ(f.doc->ReadU32(6), 0u); // runs past the end
    EXPECT_FALSE(f.doc->ReadInt(7, 2, value));
}

TEST(HexDocReads, TextReadsUseCodePage1252AndUtf16)
{
    Fixture f(0);
    // Bytes 0xE9 and 0x80 are é and € in code page 1252. The NUL at offset 1 becomes a space when
    // the third argument is true and stays a NUL when it is false.
    uint8_t bytes[] = {'A', 0, 0xE9, 0x80, 'B', 0};
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, bytes, 6));
    EXPECT_EQ(f.doc->ReadAnsiString(0, 4, true), wxString(L"A \u00E9\u20AC"));
    EXPECT_EQ(f.doc->ReadAnsiString(0, 2, false), wxString(L"A") + wxUniChar(0));
    // Two bytes from offset 5 run past the six-byte end, and the result is an empty string.
    EXPECT_EQ(f.doc->ReadAnsiString(5, 2, false), wxString());
    // UTF-16 reads take bytes in little-endian pairs: 'B',0 at offset 4 gives "B", and 'A',0 at 0
    // gives "A".
    EXPECT_EQ(f.doc->ReadUnicodeString(4, 1, false), wxString(L"B"));
    EXPECT_EQ(f.doc->ReadUnicodeString(0, 1, true), wxString(L"A"));
}

TEST(DocReaders, IteratorsCrossBlocksAndStopAtTheEnd)
{
    // The document is two blocks and three bytes long, and the byte reader starts two bytes before
    // the first block boundary. It therefore crosses into a second and a third block before it
    // reaches the end, where Get gives 0.
    Fixture f(DocByteReader::kBlockSize * 2 + 3);
    DocByteReader bytes(DocByteReader::kBlockSize - 2, *f.doc);
    for (uint64_t at = DocByteReader::kBlockSize - 2; at < f.doc->GetSize(); ++at) {
        ASSERT_FALSE(bytes.AtEnd());
        ASSERT_EQ(bytes.Get(), f.source->bytes[at]) << at;
        bytes.Next();
    }
    EXPECT_TRUE(bytes.AtEnd());
    EXPECT_EQ(bytes.Get(), 0);

    // The word reader starts one unit before its first block boundary; each unit is two bytes, low
    // byte first.
    DocWordReader words(DocWordReader::kBlockUnits - 1, *f.doc);
    uint64_t units = f.doc->GetSize() / 2; // the odd last byte is not a unit
    for (uint64_t i = DocWordReader::kBlockUnits - 1; i < units; ++i) {
        ASSERT_FALSE(words.AtEnd());
        ASSERT_EQ(words.Get(), f.source->bytes[2 * i] | f.source->bytes[2 * i + 1] << 8) << i;
        words.Next();
    }
    EXPECT_TRUE(words.AtEnd());
}

} // namespace
