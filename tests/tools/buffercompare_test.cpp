// The comparison of two documents: the block rule over byte spans, the report's lines and
// summary, the quick check, and the full comparison into its report file.
#include <algorithm>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "tools/buffercompare.h"

namespace {

using Blocks = std::vector<std::pair<size_t, size_t>>;

// Collects every block that ScanDifferences reports, as position and length, in the order
// reported; the length scanned is the left side's, so each case gives both sides the same size.
Blocks Scan(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right)
{
    Blocks blocks;
    ScanDifferences(left.data(), right.data(), left.size(), [&](size_t position, size_t length) {
        blocks.push_back({position, length});
    });
    return blocks;
}

// Copies each character of the text into one byte, with no terminating zero, so "hello" gives five
// bytes.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// In "two blocks" the equal pair 7 7 ends the first block at length 2, and the 5/6 pair opens a
// second at 4; in "one side all zero" the equal bytes at 2, 4 and 5 stay inside one block while
// the left side holds only zeros, and the block ends before the equal last byte, giving {0, 7}.
TEST(ScanDifferencesTest, BlocksFollowTheRunRule)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> left, right;
        Blocks blocks;
    };
    const Case cases[] = {
        {"identical", Bytes("abcdef"), Bytes("abcdef"), {}},
        {"empty", {}, {}, {}},
        // The equal pair comes before either side showed a second value: the block goes on.
        {"equal pair before both moved", {0x00, 0x11, 0x22}, {0xFF, 0x11, 0x33}, {{0, 3}}},
        {"five bytes of text, the third changed", Bytes("hello"), Bytes("heXlo"), {{2, 1}}},
        {"one side all zero, the other varied",
         {0, 0, 0, 0, 0, 0, 0, 0},
         {1, 2, 0, 3, 0, 0, 4, 0},
         {{0, 7}}},
        {"two blocks", {1, 2, 7, 7, 5}, {3, 4, 7, 7, 6}, {{0, 2}, {4, 1}}},
        {"difference in the last byte", Bytes("abcd"), Bytes("abcx"), {{3, 1}}},
        {"every byte differs", Bytes("abcd"), Bytes("wxyz"), {{0, 4}}},
    };
    // The case's label is streamed with each failure, so the failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.left, c.right), c.blocks) << c.what;
}

// A single changed byte amid thousands of equal ones must give exactly one block of length one,
// and the equal stretches on either side are not drawn into it.
TEST(ScanDifferencesTest, LongEqualStretchesAroundADifference)
{
    std::vector<uint8_t> left = ScrambledBytes(5000);
    std::vector<uint8_t> right = left;
    // Flipping one bit makes the byte differ, whatever value ScrambledBytes put there.
    right[4097] ^= 0x40;
    EXPECT_EQ(Scan(left, right), (Blocks{{4097, 1}}));
}

TEST(DiffLineTest, LinesAndByteTexts)
{
    const uint8_t left[] = {0x00, 0x11, 0x22, 0x33, 0x44};
    const uint8_t right[] = {0xFF, 0x11, 0x33, 0x44, 0x55};
    // With a length of one the text holds one byte per side; with five it holds only the first
    // four bytes of each side.
    EXPECT_EQ(DiffBytesText(left, right, 1), "00 => FF");
    EXPECT_EQ(DiffBytesText(left, right, 5), "00112233 => FF113344");
    // The address is padded to the given number of hex digits, 0x2 as 0x0002 for width 4 and 0x1F0
    // as 0x000001F0 for width 8, and the count says "byte" for one and "bytes" otherwise.
    EXPECT_EQ(DiffLine(4, 2, 2, 1, "6C => 58"), "0x0002,   1 byte  6C => 58\n");
    EXPECT_EQ(DiffLine(8, 0x1F0, 3, 12, "00 => FF"), "0x000001F0,  12 bytes  00 => FF\n");
}

// Each test compares two in-memory documents whole, titled "L" and "R", and writes its report into
// a file in a temporary folder; prompts records what progress was shown and can script a stop.
class CompareTest : public ::testing::Test {
protected:
    CompareSide Side(MemoryDoc& memory, const char* title)
    {
        CompareSide side;
        side.doc = memory.doc;
        // The side covers the whole document, its length being the document's size.
        side.length = memory.doc->GetSize();
        side.title = title;
        return side;
    }

    CompareResult Compare(MemoryDoc& left, MemoryDoc& right, int addressWidth = 4)
    {
        // The default width of 4 gives addresses such as 0x0002 in the expected lines.
        return CompareRanges(Side(left, "L"), Side(right, "R"), addressWidth, report);
    }

    std::string Report() const
    {
        // The report is read back as raw bytes and turned into text unchanged, so line ends are
        // compared exactly.
        const std::vector<uint8_t> bytes = ReadWholeFile(report);
        return std::string(bytes.begin(), bytes.end());
    }

    // folder must stay declared before report: members are built in declaration order, and
    // report's initialiser calls folder.File.
    TempFolder folder;
    std::string report = folder.File("diffs.txt");
    // Its cancelProgressAtUpdate and yesNoAnswers script the user's answers, and shown keeps each
    // prompt shown.
    ScriptedPrompts prompts;
};

// The report is expected to hold the two titles, then one line per block, then the summary with a
// full stop and a blank line added; only the shorter length is compared, and the longer side and
// its extra bytes are named apart, as in "length only", where 10 of 12 bytes are compared.
TEST_F(CompareTest, SummariesAndReports)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> left, right;
        const char* summary;
        const char* lines; // the report's lines between the titles and the summary
    };
    const Case cases[] = {
        {"identical", Bytes("0123456789"), Bytes("0123456789"),
         "10 bytes compared.\nNo differences found", ""},
        {"length only", Bytes("0123456789"), Bytes("0123456789ab"),
         "10 bytes compared.\nNo differences found.\nR\n (right side) is longer by 2 bytes", ""},
        {"five bytes", Bytes("hello"), Bytes("heXlo"),
         "5 bytes compared.\n1 different block found in 1 byte.\nFirst difference is at 0x2.\n"
         "Last difference is at 0x2",
         "0x0002,   1 byte  6C => 58\n"},
        {"pinned block",
         {0x00, 0x11, 0x22, 9, 9, 9, 9},
         {0xFF, 0x11, 0x33, 9, 9, 9, 9},
         "7 bytes compared.\n1 different block found in 3 bytes.\nFirst difference is at 0x0.\n"
         "Last difference is at 0x0",
         "0x0000,  3 bytes  001122 => FF1133\n"},
        {"both empty", {}, {}, "0 bytes compared.\nNo differences found", ""},
        {"left empty",
         {},
         Bytes("abc"),
         "0 bytes compared.\nNo differences found.\nR\n (right side) is longer by 3 bytes",
         ""},
    };
    for (const Case& c : cases) {
        // Reports are appended to, as ReportsAppendAndTheCountWidthGrows shows, so the file is
        // removed first to keep each case's report alone in it.
        unlink(report.c_str());
        // Cleared so that the progress count below belongs to this case only.
        prompts.shown.clear();
        MemoryDoc left(c.left), right(c.right);
        const CompareResult result = Compare(left, right);
        EXPECT_EQ(result.outcome, CompareResult::Completed) << c.what;
        EXPECT_EQ(result.summary, c.summary) << c.what;
        EXPECT_EQ(Report(), std::string("L\nR\n") + c.lines + c.summary + ".\n\n") << c.what;
        // An empty side gives nothing to show progress over.
        EXPECT_EQ(prompts.Texts("progress").size(), c.left.empty() || c.right.empty() ? 0u : 1u)
            << c.what;
    }
}

// Flipping every third of 3600 bytes gives 1200 one-byte blocks at 0, 3, ..., 3597. Only the first
// thousand are written: the 1000th is at 999 * 3 = 2997 = 0xBB5, and the 1001st, at 3000 = 0xBB8,
// must be absent. The summary still counts all 1200, with a thousands separator.
TEST_F(CompareTest, OverAThousandBlocksReportsTheFirstThousandAndCountsAll)
{
    const std::vector<uint8_t> left = CountingBytes(3600);
    std::vector<uint8_t> right = left;
    // Flipping the high bit makes each touched byte differ, and each comes out as a block of its
    // own, closed by the two equal bytes before the next flip.
    for (size_t i = 0; i < right.size(); i += 3)
        right[i] ^= 0x80;
    MemoryDoc a(left), b(right);
    testing::internal::CaptureStdout();
    const CompareResult result = Compare(a, b);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.blocks, 1200u);
    EXPECT_NE(result.summary.find("1,200 different blocks found in"), wxString::npos);
    EXPECT_EQ(result.lastDifference, 3597u);
    const std::string text = Report();
    // Two title lines, a thousand block lines, four summary lines and the closing blank line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 1000 + 4 + 1);
    EXPECT_NE(text.find("0x0BB5,   1 byte"), std::string::npos); // the 1000th block, at 2997
    EXPECT_EQ(text.find("0x0BB8,"), std::string::npos);
    // Counts each occurrence of the warning on the console; it must appear once, not once per
    // block past the thousandth.
    size_t tooMany = 0;
    for (size_t at = console.find("Too many differences.\n"); at != std::string::npos;
         at = console.find("Too many differences.\n", at + 1))
        ++tooMany;
    EXPECT_EQ(tooMany, 1u);
}

// The blocks are byte 0 (0x00 against 0x80), the 120 incremented bytes at 100 = 0x64, and byte 290
// = 0x122, whose value 0x22 becomes 0x07: 1 + 120 + 1 = 122 bytes. After the three-digit count,
// the last one-byte line is padded one place wider than the first, and the second Compare appends
// an identical section.
TEST_F(CompareTest, ReportsAppendAndTheCountWidthGrows)
{
    const std::vector<uint8_t> left = CountingBytes(300);
    std::vector<uint8_t> right = left;
    right[0] = 0x80;
    for (size_t i = 100; i < 220; ++i)
        ++right[i];
    right[290] = 0x07;
    MemoryDoc a(left), b(right);
    Compare(a, b);
    Compare(a, b);
    const std::string section = "L\nR\n"
                                "0x0000,   1 byte  00 => 80\n"
                                "0x0064, 120 bytes  64656667 => 65666768\n"
                                "0x0122,    1 byte  22 => 07\n"
                                "300 bytes compared.\n3 different blocks found in 122 bytes.\n"
                                "First difference is at 0x0.\nLast difference is at 0x122.\n\n";
    EXPECT_EQ(Report(), section + section);
}

// The report's name is a symbolic link to a file that does not exist; the comparison must still
// complete, add the write problem under the summary, print it on the console with the block lines,
// and leave the link's target uncreated.
TEST_F(CompareTest, AReportThatCannotBeOpenedIsSaidAndTheComparisonGoesOn)
{
    // A link at the report's name is never followed.
    const std::string target = folder.File("elsewhere.txt");
    ASSERT_EQ(symlink(target.c_str(), report.c_str()), 0);
    MemoryDoc a(Bytes("abc")), b(Bytes("abd"));
    testing::internal::CaptureStdout();
    const CompareResult result = Compare(a, b);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.outcome, CompareResult::Completed);
    // The expected reason is the system's error text for a symbolic link met where none may be
    // followed.
    const std::string problem = "Couldn't write " + report + ": Too many levels of symbolic links";
    EXPECT_EQ(result.summary.ToStdString(),
              "3 bytes compared.\n1 different block found in 1 byte.\nFirst difference is at "
              "0x2.\nLast difference is at 0x2.\n" +
                  problem);
    // find and rfind agree when the text is there at most once, so the problem is not printed
    // twice.
    EXPECT_EQ(console.find(problem), console.rfind(problem));
    EXPECT_NE(console.find("0x0002,   1 byte  63 => 64"), std::string::npos);
    // A target that exists would mean the report had been written through the link.
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

// First a stop at the second progress update gives Stopped; then every read of the second document
// fails, and the message names doc 2 and offset 0. Neither run adds more than the titles to the
// report.
TEST_F(CompareTest, AStopOrAnUnreadableBlockGivesNoSummary)
{
    MemoryDoc a(ScrambledBytes(3 << 20)), b(ScrambledBytes(3 << 20));
    prompts.cancelProgressAtUpdate = 1;
    EXPECT_EQ(Compare(a, b).outcome, CompareResult::Stopped);
    // -1 turns the scripted stop off for the runs that follow.
    prompts.cancelProgressAtUpdate = -1;
    b.source->failReads = true;
    // The cache is emptied so that the next reads reach the source and meet its failure, rather
    // than bytes kept from the run before.
    b.doc->ClearCache();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Compare(a, b).outcome, CompareResult::ReadFailed);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't read from doc 2 at 0x0\n"),
              std::string::npos);
    // Each run writes the two titles first, so two runs without a summary leave exactly two pairs
    // of titles.
    EXPECT_EQ(Report(), "L\nR\nL\nR\n");

    // Inside a piece, the first byte that does not read is named.
    b.source->failReads = false;
    // The unreadable range is the single byte 0x123456, past the first 1 MiB piece, so the message
    // must give that byte and not the start of its piece.
    b.source->unreadableStart = 0x123456;
    b.source->unreadableEnd = 0x123457;
    b.doc->ClearCache();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Compare(a, b).outcome, CompareResult::ReadFailed);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Couldn't read from doc 2 at 0x123456\n"), std::string::npos) << console;
}

// Both sides are read straight from their segments in pieces of 1 MiB: the caches keep what
// the views show, and no piece is reported on the console.
TEST_F(CompareTest, ReadsPastTheCachesInPiecesOfAMebibyte)
{
    // 3 MiB plus 100 bytes makes four pieces per side, three whole mebibytes and one of 100 bytes,
    // hence four source reads each; the changed byte at 0x280000 lies in the third piece.
    std::vector<uint8_t> bytes = ScrambledBytes((3 << 20) + 100);
    MemoryDoc a(bytes);
    bytes[0x280000] ^= 1;
    MemoryDoc b(bytes);
    uint8_t shown[0x800];
    for (MemoryDoc* side : {&a, &b}) {
        // Reading 0x800 bytes at 0x2000 fills each document's cache the way painting the view
        // does.
        ASSERT_TRUE(side->doc->Read(0x2000, sizeof shown, shown)); // as the view paints
        // The count is reset so that only the comparison's own reads are counted below.
        side->source->readCalls = 0;
    }
    testing::internal::CaptureStdout();
    const CompareResult result = Compare(a, b);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.blocks, 1u);
    EXPECT_EQ(result.firstDifference, 0x280000u);
    EXPECT_EQ(console.find("Cache filled"), std::string::npos) << console.substr(0, 200);
    for (MemoryDoc* side : {&a, &b}) {
        // The painted range must still be cached after the comparison: reading past the cache
        // leaves it as it was.
        EXPECT_TRUE(side->doc->IsCached(0x2000, sizeof shown));
        EXPECT_EQ(side->source->readCalls, 4u);
    }
}

// Reuses the comparison fixture for its Side helper, report file and scripted prompts.
class QuickCheckTest : public CompareTest {};

TEST_F(QuickCheckTest, DecidesByTheFirstMegabyteThenTheChecksums)
{
    // 0x180000 is one and a half megabytes, room for a change inside the first megabyte (0x1000)
    // and one after it (0x170000).
    const std::vector<uint8_t> base = ScrambledBytes(0x180000);
    struct Case {
        const char* what;
        size_t changedAt; // 0: none
        QuickCheck result;
        const char* question;
    };
    const Case cases[] = {
        {"identical", 0, QuickCheck::ChecksumsMatch,
         "Checksums match.\n\nDo full byte-by-byte comparison?"},
        {"first megabyte", 0x1000, QuickCheck::FirstMegabyteDiffers,
         "Differences found in first megabyte.\n\nDo full byte-by-byte comparison?"},
        {"after it", 0x170000, QuickCheck::Different,
         "Files are different.\n\nDo full byte-by-byte comparison?"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> other = base;
        // Only the lowest bit changes, so the other document differs in exactly one byte.
        if (c.changedAt)
            other[c.changedAt] ^= 1;
        MemoryDoc a(base), b(other);
        const CompareSide left = Side(a, "L"), right = Side(b, "R");
        const QuickCheck result = RunQuickCheck(left, right, base.size());
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(QuickCheckQuestion(result, left, right), c.question) << c.what;
    }
}

// With unequal lengths, a sentence naming the longer side and its extra bytes (10 - 4 = 6) takes
// the place of the blank line that the question has for equal lengths.
TEST_F(QuickCheckTest, TheLengthDifferenceIsInTheQuestion)
{
    MemoryDoc a(Bytes("0123456789")), b(Bytes("0123"));
    EXPECT_EQ(QuickCheckQuestion(QuickCheck::ChecksumsMatch, Side(a, "L"), Side(b, "R")),
              "Checksums match.\nL\n (left side) is longer by 6 bytes.\n"
              "Do full byte-by-byte comparison?");
}

// Stopping at the very first progress update leaves the checksums unfinished, so no verdict is
// given.
TEST_F(QuickCheckTest, AStoppedChecksumGivesNoResult)
{
    const std::vector<uint8_t> bytes = ScrambledBytes(0x180000);
    MemoryDoc a(bytes), b(bytes);
    prompts.cancelProgressAtUpdate = 0;
    EXPECT_EQ(RunQuickCheck(Side(a, "L"), Side(b, "R"), bytes.size()), QuickCheck::NoResult);
}

} // namespace
