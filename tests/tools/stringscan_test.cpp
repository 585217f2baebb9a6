// The string collector's scan over the edge cases of its rules, its record list with a spill
// file, its report and its list file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "tools/stringscan.h"

namespace {

// The fields of one found string that the tests compare: its start offset, its length in
// characters, and whether it was read as 16-bit units.
struct Found {
    uint64_t offset;
    uint32_t length;
    bool wide;
    bool operator==(const Found& o) const
    {
        return offset == o.offset && length == o.length && wide == o.wide;
    }
};

std::ostream& operator<<(std::ostream& out, const Found& f)
{
    return out << "{" << f.offset << ", " << f.length << (f.wide ? ", wide}" : "}");
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Puts a zero byte after each character, which gives the little-endian 16-bit form of ASCII text:
// "hello" becomes 10 bytes.
std::vector<uint8_t> Wide(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (char c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(0);
    }
    return bytes;
}

// Scans the bytes as a document, in blocks of blockSize, from start over length bytes. The length
// is cut to the bytes left, so the default UINT64_MAX means "to the end". Found strings come back
// in list order, and the stats are copied out only when asked for.
std::vector<Found> Scan(const std::vector<uint8_t>& bytes, const StringScanOptions& options,
                        uint32_t blockSize = 0x100000, uint64_t start = 0,
                        uint64_t length = UINT64_MAX, StringScanStats* statsOut = nullptr)
{
    ScriptedPrompts prompts;
    MemoryDoc m(bytes);
    StringInfoList list;
    StringScanStats stats;
    ScanStrings(*m.doc, start, std::min<uint64_t>(length, bytes.size() - start), options, list,
                stats, blockSize);
    std::vector<Found> found;
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        const T_StringInfo info = list.Get(i);
        found.push_back({info.offset, info.GetLength(), info.IsUnicode()});
    }
    if (statsOut)
        *statsOut = stats;
    return found;
}

using F = std::vector<Found>;

TEST(StringScanTest, EdgeCasesOfTheRules)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool weird, zero, unicode, ansi;
        F found;
    };
    // Four zero bytes follow most runs, so those runs do not reach the range's end; the cases
    // without them test runs that do.
    const std::vector<uint8_t> tail(4, 0);
    auto with = [&](std::vector<uint8_t> b, const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return b;
    };
    // From the table: five repeats of one letter are rejected by the weirdness filter, and four
    // are not. Digits ended by 0 are dropped but kept at the range end. With zeroTerminator, a run
    // counts only when a 0 ends it. A 16-bit run is found only at an even distance from the
    // range's start.
    const Case cases[] = {
        {"three letters and a 0", with(Bytes("abc"), tail), false, false, false, true, {}},
        {"two words ended by 0x01", with(Bytes("hello world\x01"), tail), false, false, false,
         true, F{{0, 11, false}}},
        {"repeats, filter off", with(Bytes("AAAAAxyz"), tail), false, false, false, true,
         F{{0, 8, false}}},
        {"repeats, filter on", with(Bytes("AAAAAxyz"), tail), true, false, false, true, {}},
        {"four repeats, filter on", with(Bytes("AAAAxyz"), tail), true, false, false, true,
         F{{0, 7, false}}},
        {"digits ended by 0", with(Bytes("12345678"), tail), false, false, false, true, {}},
        {"digits at the range end", Bytes("\x01\x01" "12345678"), false, false, false, true,
         F{{2, 8, false}}},
        {"terminator asked, ended by 0x01", with(Bytes("hello world\x01"), tail), false, true,
         false, true, {}},
        {"terminator asked, ended by 0", with(Bytes("hello world"), tail), false, true, false,
         true, F{{0, 11, false}}},
        {"terminator asked, open at the end", Bytes("\x01hello world"), false, true, false, true,
         {}},
        {"UTF-16 at an even distance", with(Wide("hello"), tail), false, false, true, false,
         F{{0, 5, true}}},
        {"UTF-16 at an odd distance", with(with({1}, Wide("hello")), tail), false, false, true,
         false, {}},
        {"UTF-16 open at the end", with({1, 1}, Wide("hello")), false, false, true, false,
         F{{2, 5, true}}},
    };
    // Each case runs again in 2-byte blocks, so no result may depend on where a block boundary
    // falls.
    for (const Case& c : cases) {
        StringScanOptions options;
        options.weirdnessFilter = c.weird;
        options.zeroTerminator = c.zero;
        options.unicode = c.unicode;
        options.ansi = c.ansi;
        EXPECT_EQ(Scan(c.bytes, options), c.found) << c.what;
        EXPECT_EQ(Scan(c.bytes, options, 2), c.found) << c.what << " in blocks of 2";
    }
}

TEST(StringScanTest, RunsCrossBlocks)
{
    // The 8-bit run "hello there, world" sits at 2 with 18 letters, and the 16-bit "wide string"
    // sits at 22 with 11 units (22 bytes). Block sizes 2, 4 and 6 cut both runs in several places.
    std::vector<uint8_t> bytes = Bytes("\x01\x01hello there, world\x01\x01");
    const std::vector<uint8_t> wide = Wide("wide string");
    bytes.insert(bytes.end(), wide.begin(), wide.end());
    bytes.push_back(0);
    bytes.push_back(0);
    StringScanOptions options;
    options.unicode = true;
    const F expected = {{2, 18, false}, {22, 11, true}};
    for (uint32_t block : {2u, 4u, 6u, 1024u})
        EXPECT_EQ(Scan(bytes, options, block), expected) << block;
}

// With 4-byte blocks, the range is cut after its fourth letter, yet the string still comes out
// whole, as five 8-bit characters.
TEST(StringScanTest, OddRangeScansItsLastByteAsAnsiOnly)
{
    StringScanOptions options;
    options.unicode = true;
    // Five letters of a range of five: the last one ends no 16-bit unit.
    EXPECT_EQ(Scan(Bytes("hello\x01xyz"), options, 4, 0, 5), (F{{0, 5, false}}));
}

// A 1000-letter run ended by 0 is found. The same run reaching the range's end is dropped under
// the default options, and found again once maxSize is 1000.
TEST(StringScanTest, MaximumAppliesAtTheEndOnly)
{
    StringScanOptions options;
    std::vector<uint8_t> bytes(1000, 'a');
    bytes.push_back(0);
    EXPECT_EQ(Scan(bytes, options), (F{{0, 1000, false}}));
    bytes.pop_back();
    EXPECT_EQ(Scan(bytes, options), F{});
    options.maxSize = 1000;
    EXPECT_EQ(Scan(bytes, options), (F{{0, 1000, false}}));
}

// Eight "words\x01" groups make 48 bytes. A limit of 0 lets all eight through. A limit of 1 with
// 24-byte blocks keeps only the string at 0, and the report, given 0.0 seconds, says where the
// limit was reached.
TEST(StringScanTest, LimitEndsTheScanAndTheReportSaysWhere)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; i++) {
        const std::vector<uint8_t> word = Bytes("words\x01");
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    StringScanOptions options;
    options.limit = 0;
    EXPECT_EQ(Scan(bytes, options).size(), 8u);
    options.limit = 1;
    StringScanStats stats;
    EXPECT_EQ(Scan(bytes, options, 24, 0, UINT64_MAX, &stats), (F{{0, 5, false}}));
    EXPECT_EQ(StringScanReport(stats, 0.0),
              "1 strings found in 0.00 seconds (limit reached at 0.0% of document).\n"
              "Average read speed: 0.00 MB/sec.\n"
              "\n1 8-bit strings, average length 5.0\n"
              "Longest 8-bit string: #0, with 5 characters.\n");
}

TEST(StringScanTest, CaseInsensitiveSetHoldsBothCasesAndNoUnmappableByte)
{
    StringScanOptions options;
    // The characters are taken case-insensitively: A and B mark a, A, b and B in ansiSet, and
    // 0x416 brings 0x436 into wideSet. The \U character has no byte in ansiSet, so exactly four
    // bytes are marked.
    options.SetCharacters("AB\\U0416", false);
    EXPECT_TRUE(options.ansiSet['a']);
    EXPECT_TRUE(options.ansiSet['B']);
    EXPECT_FALSE(options.ansiSet['c']);
    EXPECT_TRUE(options.wideSet.Test(0x416));
    EXPECT_TRUE(options.wideSet.Test(0x436));
    int marked = 0;
    for (bool b : options.ansiSet)
        marked += b;
    EXPECT_EQ(marked, 4);
}

TEST(StringInfoListTest, SpilledBlocksReadBackTheSameRecords)
{
    // small is built with 1 and big with the default. Every record goes into both lists, and each
    // record must read back alike from either, past five full blocks and 17 more records.
    StringInfoList small(1), big;
    const uint32_t n = 5 * StringInfoList::kBlockRecords + 17;
    for (uint32_t i = 0; i < n; i++) {
        T_StringInfo info;
        info.offset = uint64_t(i) * 7919;
        // Every third record sets the top bit of lengthAndKind, so both parts of the field are
        // checked on the way back.
        info.lengthAndKind = i | (i % 3 == 0 ? 0x80000000u : 0);
        ASSERT_TRUE(small.Add(info));
        ASSERT_TRUE(big.Add(info));
    }
    ASSERT_EQ(small.GetCount(), n);
    // The indices are out of order and include 1023 and 1024, so reads move back and forth between
    // blocks.
    for (uint32_t i : {0u, 1023u, 1024u, 3000u, 4096u, n - 1, 2049u, 5u, 5000u}) {
        EXPECT_EQ(small.Get(i).offset, big.Get(i).offset) << i;
        EXPECT_EQ(small.Get(i).lengthAndKind, big.Get(i).lengthAndKind) << i;
    }
    for (uint32_t i = 0; i < n; i++)
        ASSERT_EQ(small.Get(i).offset, uint64_t(i) * 7919) << i;
    small.Clear();
    EXPECT_EQ(small.GetCount(), 0u);
}

TEST(StringListFileTest, WritesHeaderAndEscapedLinesCutToTheMaximum)
{
    TempFolder folder;
    // "tab\there" starts at 1 with 8 bytes, and the 300 x's start at 10. The list is written with
    // a maximum of 12 characters. Offsets come out in hex, right-aligned (10 as A), sizes in
    // decimal, the tab as \t, and the long run cut to 12 x's.
    std::vector<uint8_t> bytes = Bytes("\x01tab\there\x01");
    std::vector<uint8_t> longRun(300, 'x');
    bytes.insert(bytes.end(), longRun.begin(), longRun.end());
    bytes.push_back(0);
    MemoryDoc m(bytes);
    StringInfoList list;
    list.Add({1, 8});
    list.Add({10, 300});
    wxString error;
    const std::string path = folder.File("list.txt");
    ASSERT_TRUE(WriteStringList(path, *m.doc, list, true, false, 12, error));
    const std::vector<uint8_t> text = ReadWholeFile(path);
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "Start Size String\n"
              "    1    8 tab\\there\n"
              "    A  300 xxxxxxxxxxxx\n");
    // A path inside a missing folder fails, and error then holds the system's message.
    EXPECT_FALSE(WriteStringList(folder.File("no/such/folder"), *m.doc, list, true, false, 12,
                                 error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
