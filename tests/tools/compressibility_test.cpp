// The compressibility test: its ratings, its text, and runs over text, random data, a stop
// and an unreadable document.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "tools/compressibility.h"

namespace {

// Each pair is a savings percentage and its rating; the cases pin boundaries such as 9 Abysmal but
// 10 Horrible, and 89 Excellent but 90 Fantastic.
TEST(CompressibilityTest, RatingsBySavings)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Abysmal"}, {9, "Abysmal"},        {10, "Horrible"},  {25, "Bad"},
        {30, "Lousy"},  {49, "Disappointing"}, {55, "Mediocre"},  {60, "Decent"},
        {79, "Good"},   {89, "Excellent"},     {90, "Fantastic"}, {100, "Fantastic"},
    };
    for (const auto& [savings, rating] : cases)
        EXPECT_STREQ(CompressionRating(savings), rating) << savings;
}

TEST(CompressibilityTest, ReportTexts)
{
    // Each result gives the bytes tested, the compressed size and whether the run stopped early.
    struct Case {
        CompressibilityResult result;
        uint64_t length;
        const char* text;
    };
    // Sizes from 1,024 bytes up are shown in kB with two decimals (1100 / 1024 = 1.07). The ratio
    // is tested over compressed (1100 / 1000 = 1.10), and savings are shown as 0% when the output
    // is larger, as with 100 bytes that compress to 120.
    const Case cases[] = {
        {{1000, 1000, false},
         1000,
         "Tested 1,000 bytes with fast zlib compression.\nCompressed size: 1,000 bytes.\n"
         "Compression ratio: 1.000.\nSpace savings:\n0% (Abysmal)"},
        {{1100, 1000, false},
         1100,
         "Tested 1.07 kB with fast zlib compression.\nCompressed size: 1,000 bytes.\n"
         "Compression ratio: 1.10.\nSpace savings:\n9% (Abysmal)"},
        {{4096, 1024, true},
         8192,
         "Tested 4.00 kB with fast zlib compression. (50% of input)\nCompressed size: 1.00 kB.\n"
         "Compression ratio: 4.00.\nSpace savings:\n75% (Good)"},
        {{100, 120, false},
         100,
         "Tested 100 bytes with fast zlib compression.\nCompressed size: 120 bytes.\n"
         "Compression ratio: 0.833.\nSpace savings:\n0% (Abysmal)"},
    };
    // The length passed is the document's, so a partial run such as 4096 of 8192 bytes is reported
    // as 50% of input.
    for (const Case& c : cases)
        EXPECT_EQ(CompressibilityReport(c.result, c.length), c.text);
}

// Holds scripted prompts for each test, so each run's progress is recorded and can be stopped.
class CompressibilityRunTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
};

// About 256 KiB of one repeated sentence must save at least 70%, while as much pseudo-random data
// from a fixed seed saves nothing and is rated Abysmal.
TEST_F(CompressibilityRunTest, TextRatesWellAndRandomDataBadly)
{
    std::string text;
    while (text.size() < 0x40000)
        text += "The quick brown fox jumps over the lazy dog. ";
    MemoryDoc textDoc(std::vector<uint8_t>(text.begin(), text.end()));
    CompressibilityResult result;
    ASSERT_TRUE(TestCompressibility(*textDoc.doc, 0, text.size(), result));
    EXPECT_EQ(result.tested, text.size());
    EXPECT_FALSE(result.stoppedEarly);
    EXPECT_GE(SpaceSavings(result), 70);

    std::mt19937 random(7);
    std::vector<uint8_t> noise(0x40000);
    // Only the low eight bits of each 32-bit draw are kept.
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    MemoryDoc noiseDoc(noise);
    ASSERT_TRUE(TestCompressibility(*noiseDoc.doc, 0, noise.size(), result));
    EXPECT_EQ(SpaceSavings(result), 0);
    const wxString report = CompressibilityReport(result, noise.size());
    EXPECT_NE(report.find("Compression ratio: 1.000."), wxString::npos) << report;
    EXPECT_NE(report.find("(Abysmal)"), wxString::npos);
    // The first prompt shown is the progress text of the compression run.
    EXPECT_EQ(prompts.shown.at(0).text, "Fast zlib compression...");
}

// Stopping at the first progress update keeps the first piece, kMaxLoad bytes, as the result,
// which the report gives as 33% of the 3 MiB input.
TEST_F(CompressibilityRunTest, AStopKeepsThePartDone)
{
    MemoryDoc memory(std::vector<uint8_t>(3 << 20, 'a'));
    prompts.cancelProgressAtUpdate = 0;
    CompressibilityResult result;
    ASSERT_TRUE(TestCompressibility(*memory.doc, 0, 3 << 20, result));
    EXPECT_TRUE(result.stoppedEarly);
    EXPECT_EQ(result.tested, HexDoc::kMaxLoad);
    EXPECT_NE(CompressibilityReport(result, 3 << 20).find(" (33% of input)"), wxString::npos);
}

// A failed read makes the run return false, so there is no result to show.
TEST_F(CompressibilityRunTest, AnUnreadablePieceShowsNothing)
{
    MemoryDoc memory(std::vector<uint8_t>(5000, 'a'));
    memory.source->failReads = true;
    CompressibilityResult result;
    EXPECT_FALSE(TestCompressibility(*memory.doc, 0, 5000, result));
}

} // namespace
