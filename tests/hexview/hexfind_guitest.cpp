// The view's search over a source of three regions of known bytes, and the stepping between
// regions.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/search.h"
#include "hexview/commandids.h"
#include "hexview/findinview.h"
#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"
#include "util/sysutil.h"

namespace {

using namespace SearchFlags;

constexpr uint64_t kRegionSize = 64;

// Region A: "needle" at 10 and 30, "end!" as its last bytes. Region B: "needle" at 5.
// Region C: "NEEDLE" at 40, "Zebra" at 20. Every other byte is '.'.
std::vector<uint8_t> RegionBytes()
{
    std::vector<uint8_t> bytes(3 * kRegionSize, '.');
    auto put = [&](uint64_t offset, const char* text) {
        std::memcpy(bytes.data() + offset, text, std::strlen(text));
    };
    put(10, "needle");
    put(30, "needle");
    put(kRegionSize - 4, "end!");
    put(kRegionSize + 5, "needle");
    put(2 * kRegionSize + 20, "Zebra");
    put(2 * kRegionSize + 40, "NEEDLE");
    return bytes;
}

class HexFindTest : public HexWndFixture {
protected:
    void SetUp() override
    {
        HexWndFixture::SetUp();
        m_source = MemorySource::Create(RegionBytes());
        for (HexDoc* doc : m_source->GetDocs())
            delete doc;
        for (int i = 0; i < 3; ++i)
            m_source->AddDoc(uint64_t(i) * kRegionSize, kRegionSize, wxString::Format("%d", i));
        ASSERT_TRUE(View()->SetDataSource(m_source));
        PumpEvents();
    }

    HexDoc* Region(int index) const { return View()->State().GetDocuments()[size_t(index)]; }

    void Show(int region, uint64_t anchor, uint64_t cursor)
    {
        ASSERT_TRUE(View()->SetDocument(Region(region)));
        View()->Select(anchor, cursor, 0, 0, 0);
        prompts.shown.clear();
    }

    bool Find(const std::string& pattern, int flags)
    {
        return FindInView(*View(), reinterpret_cast<const uint8_t*>(pattern.data()),
                          uint32_t(pattern.size()), flags);
    }

    // Which region is shown and the selection as anchor and cursor.
    void ExpectShown(int region, uint64_t anchor, uint64_t cursor)
    {
        EXPECT_EQ(View()->State().GetDocument(), Region(region));
        EXPECT_EQ(View()->State().GetAnchor(), anchor);
        EXPECT_EQ(View()->State().GetCursor(), cursor);
    }

    MemorySource* m_source = nullptr;
};

TEST_F(HexFindTest, ForwardFindsTheNextMatchThenWrapsToTheStart)
{
    Show(0, 0, 0);
    EXPECT_TRUE(Find("needle", 0));
    ExpectShown(0, 10, 16);
    EXPECT_TRUE(Find("needle", kSkipCurrent));
    ExpectShown(0, 30, 36);
    EXPECT_TRUE(Find("needle", kSkipCurrent));
    ExpectShown(0, 10, 16);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(HexFindTest, WithoutWrapNothingAfterTheCursorIsNotFound)
{
    Show(0, 30, 36);
    EXPECT_FALSE(Find("needle", kSkipCurrent | kNoWrap));
    ExpectShown(0, 30, 36);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Search string not found."});
    EXPECT_EQ(prompts.shown[0].caption, "O. Hex");
}

// The match ends at the region's last byte: the backward wrap and the other regions' backward
// passes must start at the very end to see it.
TEST_F(HexFindTest, BackwardFindsAMatchAtTheVeryEnd)
{
    Show(0, 20, 20);
    EXPECT_TRUE(Find("end!", kBackward));
    ExpectShown(0, kRegionSize, kRegionSize - 4);

    Show(1, 0, 0);
    EXPECT_TRUE(Find("end!", kBackward | kAllRegions));
    ExpectShown(0, kRegionSize, kRegionSize - 4);
}

TEST_F(HexFindTest, BackwardFindsThePreviousMatch)
{
    Show(0, 30, 36);
    EXPECT_TRUE(Find("needle", kBackward));
    ExpectShown(0, 16, 10);
}

TEST_F(HexFindTest, IgnoreCaseFoldsLettersAndMatchCaseDoesNot)
{
    Show(0, 0, 0);
    EXPECT_TRUE(Find("NEEDLE", kIgnoreCase));
    ExpectShown(0, 10, 16);
    EXPECT_FALSE(Find("NEEDLE", 0));
    ExpectShown(0, 10, 16);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Search string not found."});
}

TEST_F(HexFindTest, AllRegionsWalksTheSourceInTheSearchDirection)
{
    // From the second region, whose match lies behind the cursor going forward and ahead of
    // it going backward, forward meets the third region's match first, backward the last of
    // the first region's.
    Show(1, 20, 20);
    EXPECT_TRUE(Find("needle", kAllRegions | kIgnoreCase));
    ExpectShown(2, 40, 46);
    Show(1, 3, 3);
    EXPECT_TRUE(Find("needle", kAllRegions | kBackward));
    ExpectShown(0, 36, 30);
    // From the last region forward the walk goes round to the first.
    Show(2, 0, 0);
    EXPECT_TRUE(Find("end!", kAllRegions));
    ExpectShown(0, kRegionSize - 4, kRegionSize);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(HexFindTest, AllRegionsNotFoundKeepsTheShownRegionAndSelection)
{
    Show(1, 3, 7);
    EXPECT_FALSE(Find("absent", kAllRegions));
    ExpectShown(1, 3, 7);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Search string not found."});
}

// The shown region's bytes are cached; the other two cannot be read.
TEST_F(HexFindTest, UnreadableRegionsAreNamedAndTheWalkGoesOn)
{
    Show(0, 0, 0);
    m_source->failReads = true;
    EXPECT_FALSE(Find("Zebra", kAllRegions));
    ExpectShown(0, 0, 0);
    const std::vector<std::string> messages = prompts.Texts("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Region \"1\": Couldn't read the document at 0x0.\n"
                           "Region \"2\": Couldn't read the document at 0x0.\n"
                           "Search string not found in the other regions.");

    m_source->failReads = false;
    EXPECT_TRUE(Find("Zebra", kAllRegions));
    ExpectShown(2, 20, 25);
}

int g_consoleReveals = 0;

// The middle region cannot be read: both directions pass it and find what lies beyond, and
// the console, which names what was passed, comes up.
TEST_F(HexFindTest, BothDirectionsSkipAnUnreadableRegion)
{
    m_source->unreadableStart = kRegionSize;
    m_source->unreadableEnd = 2 * kRegionSize;
    Show(2, 0, 0);
    g_consoleReveals = 0;
    const ConsoleRevealer previous = SetConsoleRevealer([] { ++g_consoleReveals; });
    EXPECT_TRUE(Find("needle", kAllRegions | kBackward));
    SetConsoleRevealer(previous);
    EXPECT_EQ(g_consoleReveals, 1);
    ExpectShown(0, 36, 30);
    Show(0, 40, 40);
    EXPECT_TRUE(Find("needle", kAllRegions | kIgnoreCase));
    ExpectShown(2, 40, 46);
    EXPECT_TRUE(prompts.shown.empty());

    Show(2, 0, 0);
    EXPECT_FALSE(Find("absent", kAllRegions | kBackward));
    ExpectShown(2, 0, 0);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"Region \"1\": Couldn't read the document at 0x3F.\n"
                                       "Search string not found in the other regions."});
}

// Within one region a read error still ends the search: the rest was never searched.
TEST_F(HexFindTest, AReadErrorInTheShownRegionAloneEndsTheSearch)
{
    m_source->unreadableStart = kRegionSize;
    m_source->unreadableEnd = 2 * kRegionSize;
    Show(1, 0, 0);
    EXPECT_FALSE(Find("needle", 0));
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"Region \"1\": Couldn't read the document at 0x0."});
}

TEST_F(HexFindTest, AnEmptyPatternSaysSo)
{
    Show(0, 5, 5);
    EXPECT_FALSE(Find("", 0));
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Search string is empty."});
    ExpectShown(0, 5, 5);
}

// The pattern lies before the cursor; the first pass is long enough to show a progress, which
// the user stops. The short wrap pass, which would find the pattern, never runs.
TEST_F(HexFindTest, AStoppedSearchNeverWraps)
{
    std::vector<uint8_t> bytes(3 * kSearchBlockSize, 0);
    std::memcpy(bytes.data() + 100, "needle", 6);
    ASSERT_TRUE(View()->SetDataSource(MemorySource::Create(bytes)));
    View()->Select(0x80000, 0x80000, 0, 0, 0);
    prompts.shown.clear();
    prompts.cancelProgressAtUpdate = 0;
    prompts.yesNoAnswers = {true};
    EXPECT_FALSE(Find("needle", 0));
    EXPECT_EQ(View()->State().GetCursor(), 0x80000u);
    EXPECT_TRUE(prompts.Texts("message").empty());
    EXPECT_EQ(prompts.Texts("question").size(), 1u);
}

// Stopped in a region not shown, the search leaves the shown region where it was scrolled.
TEST_F(HexFindTest, AStopInAnotherRegionLeavesTheShownOneInPlace)
{
    MemorySource* source = MemorySource::Create(std::vector<uint8_t>(4 * kSearchBlockSize, 0));
    for (HexDoc* doc : source->GetDocs())
        delete doc;
    source->AddDoc(0, 0x10000, "small");
    source->AddDoc(0x10000, 3 * kSearchBlockSize, "large");
    ASSERT_TRUE(View()->SetDataSource(source));
    View()->Select(0, 0, 0, 0, 0);
    ASSERT_EQ(View()->State().GetTopLine(), 0u);
    prompts.cancelProgressAtUpdate = 0;
    prompts.yesNoAnswers = {true};
    EXPECT_FALSE(Find("absent", kAllRegions | kBackward));
    EXPECT_EQ(View()->State().GetDocument(), source->GetDocs()[0]);
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
    EXPECT_EQ(View()->State().GetCursor(), 0u);
    EXPECT_EQ(prompts.Texts("question").size(), 1u);
}

TEST_F(HexFindTest, RegionStepsStopAtEitherEnd)
{
    Show(0, 0, 0);
    PostCommand(IDM_PREV_REGION);
    EXPECT_EQ(View()->State().GetDocument(), Region(0));
    for (int expected : {1, 2, 2}) {
        PostCommand(IDM_NEXT_REGION);
        EXPECT_EQ(View()->State().GetDocument(), Region(expected));
    }
    PostCommand(IDM_PREV_REGION);
    EXPECT_EQ(View()->State().GetDocument(), Region(1));
}

} // namespace
