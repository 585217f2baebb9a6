/*
 * Tests the document search: SearchRange over a HexDoc backed by memory or by a file, and the
 * lower-level FindInBlock, both checked against a plain std::search/std::find_end reference.
 * CheckCase builds each case from seeded random data with copies of a pattern planted in it. The
 * SearchScans suite reruns the case tables under each scan kernel and thread count, setting them
 * in SetUp and putting them back in TearDown. Other tests cover case folding, ranges too small to
 * hold the pattern, progress and abort prompts, read errors from sources that shrank after
 * opening, and a helper-thread count that follows CPU affinity. Kernel and thread settings are
 * process-wide, so any test that changes them must restore them.
 */
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/search.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// Case sizes and offsets are written in multiples of the block size, so that copies land at, and
// across, block boundaries.
constexpr uint64_t B = kSearchBlockSize;
constexpr uint64_t kWhole = UINT64_MAX; // a range end meaning "the document's size"

// Draws one 32-bit word per four bytes, low byte first, so a seed always gives the same data; a
// tail shorter than four bytes takes only the low bytes of the last word.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; i += 4) {
        uint32_t word = random();
        for (size_t j = i; j < std::min(n, i + 4); ++j, word >>= 8)
            bytes[j] = static_cast<uint8_t>(word);
    }
    return bytes;
}

// Lowers ASCII letters only; bytes above 0x7F stay as they are, which the reference needs in order
// to fold exactly as the search does.
uint8_t LowerAscii(uint8_t b)
{
    return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b;
}

// result is 1 for a match and 0 for none; SearchRange also returns -1 when aborted and -2 on a
// read error.
struct Found {
    int result;
    uint64_t start, end;
};

// What a search must give, by plain means: the first (forward) or last (backward) match lying
// wholly in [low, high), with start and end swapped for backward.
Found Reference(const std::vector<uint8_t>& data, const std::vector<uint8_t>& pattern,
                uint64_t low, uint64_t high, bool backward, bool ignoreCase)
{
    auto same = [ignoreCase](uint8_t a, uint8_t b) {
        return ignoreCase ? LowerAscii(a) == LowerAscii(b) : a == b;
    };
    // Because last bounds the search, std::find_end yields the last copy that ends within the
    // range, not merely one that starts in it.
    auto first = data.begin() + low, last = data.begin() + high;
    auto hit = backward ? std::find_end(first, last, pattern.begin(), pattern.end(), same)
                        : std::search(first, last, pattern.begin(), pattern.end(), same);
    // An empty pattern makes std::search return first, so it is caught here and counts as no
    // match, as SearchRange gives.
    if (pattern.empty() || hit == last)
        return {0, 0, 0};
    uint64_t at = hit - data.begin();
    // For example, a 13-byte backward hit at 100 gives {1, 113, 100}.
    return backward ? Found{1, at + pattern.size(), at} : Found{1, at, at + pattern.size()};
}

// Owns a memory source and its document; the document is deleted before the source is released.
struct DocFixture {
    explicit DocFixture(const std::vector<uint8_t>& bytes)
        : source(MemorySource::Create(bytes)), doc(source->Doc())
    {
    }
    ~DocFixture()
    {
        delete doc;
        source->Release();
    }
    Found Search(const std::vector<uint8_t>& pattern, uint64_t start, uint64_t end, bool matchCase,
                 wxString* error = nullptr)
    {
        // SearchRange takes start and end by reference and leaves the match's bounds in them; the
        // tests expect them unchanged on an abort or a read error.
        int result = SearchRange(*doc, pattern.data(), static_cast<uint32_t>(pattern.size()),
                                 start, end, matchCase, error);
        return {result, start, end};
    }
    MemorySource* source;
    HexDoc* doc;
};

struct SearchCase {
    std::string name;
    uint64_t size;
    uint32_t length;
    std::vector<uint64_t> plants; // offsets where the pattern is written
    // The search range; high kWhole is resolved to the data's size in CheckCase.
    uint64_t low = 0, high = kWhole;
    bool backward = false;
    bool ignoreCase = false;
    std::string alphabet = {}; // the bytes of data and pattern; empty: any
};

// Runs one case through SearchRange and, over the same range, FindInBlock, against the
// reference. Planted copies have their letters' case flipped at random when case is ignored.
void CheckCase(const SearchCase& c, uint32_t seed)
{
    SCOPED_TRACE(c.name);
    std::mt19937 random(seed);
    std::vector<uint8_t> data = RandomBytes(c.size, seed);
    std::vector<uint8_t> pattern(c.length);
    auto pick = [&random](const std::string& from) {
        return uint8_t(from[random() % from.size()]);
    };
    // A small alphabet makes every pattern byte common in the data.
    if (!c.alphabet.empty())
        for (uint8_t& b : data)
            b = pick(c.alphabet);
    for (uint8_t& b : pattern)
        b = !c.alphabet.empty() ? pick(c.alphabet)
            : c.ignoreCase      ? pick("aBcXyZ\xC4\xE4")
                                : uint8_t(random());
    // Plants are written in order, so a later plant overwrites any overlap with an earlier one;
    // the reference, not the plant list, decides what is found.
    for (uint64_t at : c.plants)
        for (uint32_t i = 0; i < c.length; ++i) {
            uint8_t b = pattern[i];
            bool letter = LowerAscii(b) >= 'a' && LowerAscii(b) <= 'z';
            // XOR with 0x20 flips an ASCII letter's case; each letter is flipped on its own random
            // draw.
            data[at + i] = c.ignoreCase && letter && random() % 2 ? uint8_t(b ^ 0x20) : b;
        }
    uint64_t high = c.high == kWhole ? c.size : c.high;
    Found expected = Reference(data, pattern, c.low, high, c.backward, c.ignoreCase);

    DocFixture f(data);
    // The direction is given by the order of the bounds: backward passes the high end first.
    // matchCase is the inverse of ignoreCase.
    Found got = c.backward ? f.Search(pattern, high, c.low, !c.ignoreCase)
                           : f.Search(pattern, c.low, high, !c.ignoreCase);
    EXPECT_EQ(got.result, expected.result);
    if (expected.result == 1) {
        EXPECT_EQ(got.start, expected.start);
        EXPECT_EQ(got.end, expected.end);
    }

    // FindInBlock takes no case option, so it is checked only for exact-case cases.
    if (!c.ignoreCase) {
        uint64_t position = 0;
        bool found = FindInBlock(!c.backward, pattern.data(), c.length, data.data() + c.low,
                                 high - c.low, position);
        EXPECT_EQ(found, expected.result == 1);
        if (found) {
            // position is relative to the block, and in both directions it is the match's first
            // byte: for backward, expected.end holds the first offset.
            EXPECT_EQ(c.low + position, c.backward ? expected.end : expected.start);
        }
    }
}

// The scans and the threads a search may use: each case table runs with every kernel this
// processor has on the threads a search takes by default, and with the plain scan alone.
struct ScanSetup {
    SearchKernel kernel;
    int threads;
};

std::vector<ScanSetup> ScanSetups()
{
    // The plain scan runs with 0 threads, and each supported kernel runs with 2.
    std::vector<ScanSetup> setups = {{SearchKernel::Plain, 0}};
    for (SearchKernel kernel : SupportedSearchKernels())
        setups.push_back({kernel, 2});
    return setups;
}

class SearchScans : public ::testing::TestWithParam<ScanSetup> {
protected:
    void SetUp() override
    {
        SetSearchKernel(GetParam().kernel);
        SetSearchThreads(GetParam().threads);
    }
    void TearDown() override
    {
        // Restores the last supported kernel and thread setting -1, the state the
        // non-parameterized tests run under.
        SetSearchKernel(SupportedSearchKernels().back());
        SetSearchThreads(-1);
    }
};

std::string ScanSetupName(const ::testing::TestParamInfo<ScanSetup>& info)
{
    // Indexed by the kernel's integer value, so this order must follow SearchKernel's enumerators;
    // the result reads, e.g., "Vector16_2threads".
    static const char* const names[] = {"Plain", "Vector16", "Vector32"};
    return std::string(names[int(info.param.kernel)]) + "_" +
           std::to_string(info.param.threads) + "threads";
}

INSTANTIATE_TEST_SUITE_P(Kernels, SearchScans, ::testing::ValuesIn(ScanSetups()), ScanSetupName);

TEST_P(SearchScans, MatchesTheReference)
{
    // In "only inside a sub-range", the copy at 999 starts before 1000 and the one at 4988 ends at
    // 5001, past 5000, so only the copy at 1020 lies wholly in [1000, 5000). "One byte short"
    // starts at 1, which leaves 3 B - 1 bytes for a 3 B pattern: no match.
    const SearchCase cases[] = {
        {"at offset 0", 3 * B, 13, {0, 2 * B}},
        {"at offset 0, backward", 3 * B, 13, {0}, 0, kWhole, true},
        {"ending at the end", 3 * B, 13, {3 * B - 13}},
        {"ending at the end, backward", 3 * B, 13, {5, 3 * B - 13}, 0, kWhole, true},
        {"nearest the start, backward", 2 * B + 77, 13, {10, B + 3, 2 * B}, 0, kWhole, true},
        {"none", 2 * B + 77, 13, {}},
        {"none, backward", 2 * B + 77, 13, {}, 0, kWhole, true},
        {"only inside a sub-range", 3 * B, 13, {999, 1000 + 20, 5000 - 13 + 1}, 1000, 5000},
        {"only inside a sub-range, backward", 3 * B, 13, {999, 1000 + 20, 5000 - 13 + 1},
         1000, 5000, true},
        {"overlapping copies", B / 2, 3, {100, 101, 102, 104}},
        {"overlapping copies, backward", B / 2, 3, {100, 101, 102, 104}, 0, kWhole, true},
        {"ignoring case", 3 * B, 16, {B + 9, 2 * B}, 0, kWhole, false, true},
        {"ignoring case, backward", 3 * B, 16, {9, B - 8}, 0, kWhole, true, true},
        {"as long as the document", 3 * B, uint32_t(3 * B), {0}},
        {"as long as the document, backward", 3 * B, uint32_t(3 * B), {0}, 0, kWhole, true},
        {"as long as the document, ignoring case", 3 * B, uint32_t(3 * B), {0}, 0, kWhole,
         false, true},
        {"as long as the document, one byte short", 3 * B, uint32_t(3 * B), {0}, 1},
        {"longer than a block", 5 * B, uint32_t(B + B / 2), {3 * B + 7}},
        {"longer than a block, backward", 5 * B, uint32_t(B + B / 2), {B - 7, 2 * B}, 0, kWhole,
         true},
        // The pattern's every byte is common: the search gives up scanning for one of them.
        {"common bytes", 2 * B, 13, {}, 0, kWhole, false, false, "ab"},
        {"common bytes, backward", 2 * B, 13, {}, 0, kWhole, true, false, "ab"},
        {"common bytes, ignoring case", 2 * B, 13, {}, 0, kWhole, false, true, "aAbB"},
        {"common bytes, ignoring case, backward", 2 * B, 13, {}, 0, kWhole, true, true, "aAbB"},
        {"common bytes, once", 2 * B, 25, {B + 5}, 0, kWhole, false, false, "ab"},
        {"common bytes, once, backward", 2 * B, 25, {B - 5}, 0, kWhole, true, false, "ab"},
        {"a block long, twice", 4 * B, uint32_t(B), {B - 1, 2 * B + 5}, 0, kWhole, true},
    };
    // Each case gets its own fixed seed, so its data and any failure repeat from run to run.
    uint32_t seed = 1;
    for (const SearchCase& c : cases)
        CheckCase(c, seed++);
}

TEST_P(SearchScans, FindsMatchesAcrossBlockAndThreadBoundaries)
{
    // Three blocks at least, so that threads search them.
    const uint64_t size = 3 * B + 100;
    // Each copy starts back bytes before a boundary. For length 255 and back 127 it spans [2 B -
    // 127, 2 B + 128). For length 1, back of 0 starts the copy exactly on the boundary.
    for (uint32_t length : {1u, 2u, 3u, 255u, 4096u})
        for (uint64_t back : {uint64_t(1), uint64_t(length / 2), uint64_t(length - 1)})
            for (bool backward : {false, true}) {
                SearchCase c{"length " + std::to_string(length) + ", " + std::to_string(back) +
                                 " before the boundary" + (backward ? ", backward" : ""),
                             size, length, {2 * B - back, B - back}};
                // Backward blocks end at the document's end, so the first boundary is one
                // block before it.
                if (backward) {
                    c.backward = true;
                    c.plants = {size - 2 * B - back, size - B - back};
                }
                // The seed depends only on length, so every back and direction for one length
                // shares the same data.
                CheckCase(c, 100 + length);
            }
}

// Over a file the threads read the blocks they search themselves; a block that an edit has
// broken up is read by the caller and handed to them.
TEST_P(SearchScans, FindsInAFileAndInAnEditedOneWhatTheReferenceFinds)
{
    const uint64_t size = 5 * B + 100;
    std::vector<uint8_t> data = RandomBytes(size, 23);
    const std::vector<uint8_t> pattern = {'q', 'U', 'x', 0xE4, 'z', 1, 2, 'K', 'w', 0, 9, 'M', 'j'};
    // Across the second forward block boundary, and across the first backward one, once with
    // the letters' case flipped.
    for (uint64_t at : {2 * B - 30, size - B - 5, 3 * B + 7}) {
        // With exact case the flipped copy at size - B - 5 cannot match, while ignoring case it
        // can; isalpha in the default C locale passes only the ASCII letters here.
        std::copy(pattern.begin(), pattern.end(), data.begin() + at);
        if (at == size - B - 5)
            for (size_t i = 0; i < pattern.size(); ++i)
                if (std::isalpha(pattern[i]))
                    data[at + i] ^= 0x20;
    }
    TempFolder folder;
    const std::string path = folder.File("search.bin");
    WriteWholeFile(path, data);
    FileDataSource* source = new FileDataSource(path, false);
    ASSERT_TRUE(source->IsOpen());
    HexDoc* doc = source->GetDocs()[0];
    for (bool edited : {false, true}) {
        if (edited) {
            const uint8_t typed = 'T';
            // Inserts one byte (replacing zero bytes) and mirrors the insertion in data, so the
            // reference sees the same bytes; later copies move up by one.
            ASSERT_TRUE(doc->ReplaceAt(2 * B + 5, 0, &typed, 1));
            data.insert(data.begin() + 2 * B + 5, typed);
        }
        const uint64_t end = data.size();
        for (bool backward : {false, true})
            for (bool ignoreCase : {false, true})
                for (uint64_t low : {uint64_t(0), 2 * B}) {
                    SCOPED_TRACE(std::string(edited ? "edited, " : "") +
                                 (backward ? "backward, " : "forward, ") +
                                 (ignoreCase ? "ignoring case, " : "") + "from " +
                                 std::to_string(low));
                    const Found expected =
                        Reference(data, pattern, low, end, backward, ignoreCase);
                    // Every combination has a match: the copy at 3 B + 7 (3 B + 8 after the edit)
                    // lies above both lows and keeps its case, so the bounds are always compared.
                    uint64_t start = backward ? end : low, stop = backward ? low : end;
                    const int result = SearchRange(*doc, pattern.data(), uint32_t(pattern.size()),
                                                   start, stop, !ignoreCase);
                    EXPECT_EQ(result, expected.result);
                    EXPECT_EQ(start, expected.start);
                    EXPECT_EQ(stop, expected.end);
                }
    }
    delete doc;
    source->Release();
}

TEST_P(SearchScans, CaseFoldingCoversOnlyAsciiLetters)
{
    CaseFoldTable table;
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[uint8_t(i)], i >= 'A' && i <= 'Z' ? i + 32 : i) << i;
    // Every value in every place of a word and of the bytes after the last whole word.
    std::vector<uint8_t> bytes(256 * 8 + 7);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i / 8 + i % 8 * 37);
    std::vector<uint8_t> folded = bytes;
    table.Fold(folded.data(), folded.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(folded[i], table[bytes[i]]) << i;

    // The two copies of "abc" differ only in the next byte. Ignoring case, "ABC" followed by 0xC4
    // matches only at 6, because 0xE4 is not folded to 0xC4; with exact case, "ABC" is absent.
    std::vector<uint8_t> data = {'x', 'a', 'b', 'c', 0xE4, 'x', 'a', 'B', 'c', 0xC4, 'x'};
    DocFixture f(data);
    const std::vector<uint8_t> pattern = {'A', 'B', 'C', 0xC4};
    Found got = f.Search(pattern, 0, data.size(), false);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.start, 6u);
    EXPECT_EQ(f.Search({'A', 'B', 'C'}, 0, data.size(), true).result, 0);
}

TEST(Search, RangesThatCannotHoldThePatternReadNothing)
{
    std::vector<uint8_t> data = RandomBytes(100, 7);
    DocFixture f(data);
    const std::vector<uint8_t> pattern(data.begin() + 40, data.begin() + 50);
    // An empty pattern, a 9-byte range in either direction, a range that holds only 5 bytes before
    // the end, and one so high that adding the length would wrap: each gives 0.
    EXPECT_EQ(f.Search({}, 0, 100, true).result, 0);
    EXPECT_EQ(f.Search(pattern, 40, 49, true).result, 0);
    EXPECT_EQ(f.Search(pattern, 49, 40, true).result, 0);
    EXPECT_EQ(f.Search(pattern, 95, 200, true).result, 0); // past the document's end
    EXPECT_EQ(f.Search(pattern, UINT64_MAX - 5, UINT64_MAX, true).result, 0);
    // None of these touch the source, so they are turned away before any read.
    EXPECT_EQ(f.source->readCalls, 0u);

    // A range exactly as long as the pattern still finds it.
    Found exact = f.Search(pattern, 40, 50, true);
    EXPECT_EQ(exact.result, 1);
    EXPECT_EQ(exact.start, 40u);
    EXPECT_EQ(exact.end, 50u);
}

TEST(Search, ProgressAndAbort)
{
    std::vector<uint8_t> data = RandomBytes(4 * B, 11);
    const std::vector<uint8_t> pattern(data.begin() + 3 * B + 10, data.begin() + 3 * B + 23);
    const std::vector<uint8_t> early(data.begin() + B + 10, data.begin() + B + 23);
    DocFixture f(data);
    {
        ScriptedPrompts prompts;
        EXPECT_EQ(f.Search(pattern, 0, B, true).result, 0);
        EXPECT_TRUE(prompts.shown.empty()); // a range of one block shows nothing
    }
    {
        ScriptedPrompts prompts;
        // The progress dialog cancels at its second update and the abort question is answered Yes.
        prompts.cancelProgressAtUpdate = 1;
        prompts.yesNoAnswers = {true};
        RecordingView view;
        f.doc->SetView(&view);
        Found got = f.Search(pattern, 0, 4 * B, true);
        f.doc->SetView(nullptr);
        EXPECT_EQ(got.result, -1);
        // Blocks overlap by the pattern length less one. With 13 bytes, the second block starts at
        // B - 12 and the third at 2 B - 24, so the stop is reported at B - 12.
        EXPECT_EQ(view.scrolledTo, (std::vector<uint64_t>{B - 12})); // where it stopped
        EXPECT_EQ(got.start, 0u);
        EXPECT_EQ(got.end, 4 * B);
        ASSERT_EQ(prompts.shown.size(), 2u);
        EXPECT_EQ(prompts.shown[0].kind, "progress");
        EXPECT_EQ(prompts.shown[0].text, "Searching...");
        EXPECT_EQ(prompts.shown[0].caption, "O. Hex");
        EXPECT_EQ(prompts.shown[1].kind, "question");
        EXPECT_EQ(prompts.shown[1].text, "Are you sure you want to abort?");
        EXPECT_EQ(prompts.shown[1].caption, "O. Hex");
        EXPECT_EQ(prompts.progressPositions, (std::vector<uint64_t>{0, B - 12}));
    }
    {
        ScriptedPrompts prompts; // answered No: the search goes on and finds the match
        // With no Yes answer scripted, the abort question is answered No.
        prompts.cancelProgressAtUpdate = 0;
        Found got = f.Search(early, 4 * B, 0, true);
        EXPECT_EQ(got.result, 1);
        // A backward match is reported with end at its first byte: the copy at B + 10.
        EXPECT_EQ(got.end, B + 10);
        EXPECT_FALSE(prompts.Texts("question").empty());
    }
}

TEST(Search, AnUnreadableBlockIsAReadErrorNotAMiss)
{
    std::vector<uint8_t> data = RandomBytes(3 * B, 13);
    const std::vector<uint8_t> early(data.begin() + 100, data.begin() + 113);
    const std::vector<uint8_t> absent(13, 0x5A);
    for (bool matchCase : {true, false}) {
        DocFixture f(data);
        // The bytes go past the size the document took when it was opened, so reads beyond 2 B +
        // 100 fail.
        f.source->bytes.resize(2 * B + 100); // the source lost its end since it was opened

        // Forward: the third block, [2 B - 24, 3 B), reads up to 2 B + 100.
        wxString error;
        Found got = f.Search(absent, 0, 3 * B, matchCase, &error);
        EXPECT_EQ(got.result, -2);
        EXPECT_EQ(got.start, 0u);
        EXPECT_EQ(got.end, 3 * B);
        char expected[64];
        std::snprintf(expected, sizeof expected, "Couldn't read the document at 0x%" PRIX64 ".",
                      2 * B + 100);
        EXPECT_EQ(error.utf8_string(), expected);

        // Backward: the first block read fails; a match before the failure is still found.
        EXPECT_EQ(f.Search(absent, 3 * B, 0, matchCase).result, -2);
        // Forward, the early copy at 100 lies in the first block, so it is found before the
        // failing read.
        EXPECT_EQ(f.Search(early, 0, 3 * B, matchCase).result, 1);
    }
}

TEST(Search, HelperThreadsFollowTheProcessorsTheCallerMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> processors;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &allowed))
            processors.push_back(i);
    // The caller and one thread fewer than the processors, at most three.
    for (size_t count = 1; count <= std::min<size_t>(processors.size(), 5); ++count) {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (size_t i = 0; i < count; ++i)
            CPU_SET(processors[i], &mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(SearchHelperThreads(), std::min<unsigned>(unsigned(count) - 1, 3)) << count;
    }
    // Restores the original affinity, then checks that an explicit thread setting overrides the
    // processor count.
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    SetSearchThreads(1);
    EXPECT_EQ(SearchHelperThreads(), 1u);
    SetSearchThreads(-1);
}

// With threads a block they cannot read is read again by the caller, so the search fails where
// and as one without threads does.
TEST(Search, AFileCutShortUnderThreadsFailsAtTheFirstLostByte)
{
    TempFolder folder;
    const std::string path = folder.File("cut.bin");
    const std::vector<uint8_t> data = RandomBytes(5 * B, 29);
    WriteWholeFile(path, data);
    const std::vector<uint8_t> absent(13, 0x5A);
    for (int threads : {0, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        SetSearchThreads(threads);
        ScriptedPrompts prompts; // takes the notice that the file changed
        FileDataSource* source = new FileDataSource(path, true);
        ASSERT_TRUE(source->IsOpen());
        HexDoc* doc = source->GetDocs()[0];
        // The file is cut after the source has opened it, so the source still expects 5 B bytes.
        ASSERT_EQ(truncate(path.c_str(), off_t(3 * B + 100)), 0);
        uint64_t start = 0, end = 5 * B;
        wxString error;
        EXPECT_EQ(SearchRange(*doc, absent.data(), 13, start, end, true, &error), -2);
        // The error names the same first lost byte with and without threads.
        EXPECT_EQ(error.utf8_string(), "Couldn't read the document at 0x300064.");
        // The file change is noticed once, as one message.
        EXPECT_EQ(prompts.Texts("message").size(), 1u);
        delete doc;
        source->Release();
        // Rewrites the whole file so that the next iteration opens uncut data.
        WriteWholeFile(path, data);
    }
    SetSearchThreads(-1);
}

// Backward from the end the first byte met is already lost: the search fails there rather
// than report a match below bytes it never read.
TEST(Search, AFileCutShortFailsAtTheFirstLostByteInSearchOrderSoBackwardFromTheEndAtTheLast)
{
    struct Case {
        const char* name;
        uint64_t start, end;
        uint64_t patternAt; // where the pattern is copied from; kWhole: a pattern not there
        int result;
        uint64_t reported; // the match's first offset, or the offset in the error
    };
    // The file is cut to 4096 bytes, so 0x1000 is the first lost byte. A copy at 4090 spans the
    // cut, and a start of 0x2000 already lies in the lost part. Backward from 4096 reads only kept
    // bytes; backward from the end fails at its first read, the last byte, 151343.
    const Case cases[] = {
        {"forward, absent", 0, 151344, kWhole, -2, 0x1000},
        {"forward, before the cut", 0, 151344, 100, 1, 100},
        {"forward, across the cut", 0, 151344, 4090, -2, 0x1000},
        {"forward from the lost part", 0x2000, 151344, kWhole, -2, 0x2000},
        {"backward from the cut", 4096, 0, 100, 1, 100},
        {"backward from the end", 151344, 0, 100, -2, 151343},
    };
    TempFolder folder;
    std::string path = folder.File("cut.bin");
    std::vector<uint8_t> data = RandomBytes(151344, 17);
    WriteWholeFile(path, data);
    for (bool matchCase : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (matchCase ? "" : ", ignoring case"));
            ScriptedPrompts prompts; // takes the notice that the file changed
            FileDataSource* source = new FileDataSource(path, true);
            ASSERT_TRUE(source->IsOpen());
            HexDoc* doc = source->GetDocs()[0];
            ASSERT_EQ(truncate(path.c_str(), 4096), 0);
            std::vector<uint8_t> pattern(13, 0x5A);
            if (c.patternAt != kWhole)
                pattern.assign(data.begin() + c.patternAt, data.begin() + c.patternAt + 13);
            uint64_t start = c.start, end = c.end;
            wxString error;
            int result = doc->Find(pattern.data(), 13, 0, matchCase, start, end, &error);
            EXPECT_EQ(result, c.result);
            if (c.result == 1) {
                // The smaller bound is the match's first offset in either direction.
                EXPECT_EQ(std::min(start, end), c.reported);
            } else {
                char expected[64];
                std::snprintf(expected, sizeof expected,
                              "Couldn't read the document at 0x%" PRIX64 ".", c.reported);
                EXPECT_EQ(error.utf8_string(), expected);
            }
            delete doc;
            source->Release();
            // Each case reopens and recuts a freshly written file, so every case starts from the
            // same state.
            WriteWholeFile(path, data);
        }
    }
}

} // namespace
