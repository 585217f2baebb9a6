#include "models/viewmarks.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Span = std::pair<uint64_t, uint64_t>;

// Marks that record what they ask to redraw: lines as [line, line].
struct RecordingMarks {
    std::vector<Span> redrawn;
    ViewMarks marks{[this](uint64_t line) { redrawn.push_back({line, line}); },
                    [this](uint64_t start, uint64_t end) { redrawn.push_back({start, end}); }};
};

int kSideView = 0;
int kTool = 0;

// Whoever holds the highlight keeps it from other owners; a caller naming no owner always
// sets it, and clearing it hands it to the owner named.
TEST(ViewMarksTest, HighlightGoesOnlyToItsOwner)
{
    struct Case {
        const char* name;
        const void* handedTo;
        const void* setter;
        bool taken;
    };
    const Case cases[] = {
        {"no owner yet", nullptr, &kSideView, true},
        {"the owner", &kSideView, &kSideView, true},
        {"another owner", &kSideView, &kTool, false},
        {"no owner named", &kSideView, nullptr, true},
    };
    for (const Case& c : cases) {
        RecordingMarks r;
        r.marks.SetHighlight(10, 4, nullptr);
        r.marks.ClearHighlight(c.handedTo);
        EXPECT_EQ(r.marks.GetHighlightOwner(), c.handedTo) << c.name;
        EXPECT_EQ(r.marks.GetHighlightStart(), r.marks.GetHighlightEnd()) << c.name;
        r.marks.SetHighlight(20, 8, c.setter);
        EXPECT_EQ(r.marks.GetHighlightStart(), c.taken ? 20u : 0u) << c.name;
        EXPECT_EQ(r.marks.GetHighlightEnd(), c.taken ? 28u : 0u) << c.name;
        // Setting never takes the highlight over: only clearing hands it on.
        EXPECT_EQ(r.marks.GetHighlightOwner(), c.handedTo) << c.name;
    }
}

// A new highlight redraws the old range and its own; the same range again redraws nothing;
// a range running past the end of the address space ends there.
TEST(ViewMarksTest, HighlightRedrawsWhatItLeavesAndWhatItCovers)
{
    RecordingMarks r;
    r.marks.SetHighlight(10, 4, nullptr);
    r.marks.SetHighlight(10, 4, nullptr);
    r.marks.SetHighlight(100, ~uint64_t(0), nullptr);
    r.marks.ClearHighlight(nullptr);
    r.marks.ClearHighlight(nullptr);
    const std::vector<Span> expected = {
        {10, 14}, {10, 14}, {100, ~uint64_t(0)}, {100, ~uint64_t(0)}};
    EXPECT_EQ(r.redrawn, expected);
}

// The link highlights its range and keeps its target after another owner cleared the
// highlight.
TEST(ViewMarksTest, LinkHighlightsItsRangeWhateverTheOwner)
{
    RecordingMarks r;
    r.marks.ClearHighlight(&kSideView);
    r.marks.SetLink(32, 8, 4096);
    EXPECT_EQ(r.marks.GetHighlightStart(), 32u);
    EXPECT_EQ(r.marks.GetHighlightEnd(), 40u);
    r.marks.ClearHighlight(&kTool);
    EXPECT_EQ(r.marks.GetLinkStart(), 32u);
    EXPECT_EQ(r.marks.GetLinkLength(), 8u);
    EXPECT_EQ(r.marks.GetLinkTarget(), 4096u);
}

// Moving the hover redraws the line it leaves and the line it enters; hovering nothing
// redraws the line left once and keeps the pointer's line; forgetting redraws nothing.
TEST(ViewMarksTest, HoverRedrawsTheLinesItLeavesAndEnters)
{
    RecordingMarks r;
    r.marks.SetHover(16, 1, 1, 2);
    r.marks.SetHover(40, 2, 2, 3);
    EXPECT_EQ(r.marks.GetHoverOffset(), 40u);
    EXPECT_EQ(r.marks.GetHoverLength(), 2u);
    EXPECT_EQ(r.marks.GetHoverPane(), 3);
    r.marks.HoverNothing(7);
    r.marks.HoverNothing(8);
    EXPECT_FALSE(r.marks.IsHovering());
    EXPECT_EQ(r.marks.GetHoverLine(), 8u);
    r.marks.SetHover(0, 1, 0, 1);
    r.marks.ForgetHover();
    r.marks.ClearHover();
    EXPECT_FALSE(r.marks.IsHovering());
    const std::vector<Span> expected = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {0, 0}};
    EXPECT_EQ(r.redrawn, expected);
}

} // namespace
