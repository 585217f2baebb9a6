/*
 * Tests that ParsePlacement accepts exactly five whitespace-separated integers with a positive
 * size of limited range, treats any nonzero last number as maximized, and leaves its output
 * untouched on failure. It also checks that FormatPlacement writes text that parses back to the
 * same placement.
 */
#include "settings/placement.h"

#include <gtest/gtest.h>

namespace {

TEST(Placement, ParsesFiveNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"100 50 800 600 1", true, {100, 50, 800, 600, true}},
        {"100 50 800 600 0", true, {100, 50, 800, 600, false}},
        {"  -20 -5 640 480 7 ", true, {-20, -5, 640, 480, true}},
        {"+1 2 3 4 0", true, {1, 2, 3, 4, false}},
        {"", false, {}},
        {"100 50 800 600", false, {}},
        {"100 50 800 600 1 9", false, {}},
        {"100 50 800 600 x", false, {}},
        {"100,50,800,600,1", false, {}},
        {"100 50 0 600 1", false, {}},
        {"100 50 800 -600 1", false, {}},
        {"99999999999 50 800 600 1", false, {}},
        {"100 50 800000 600 1", false, {}},
        {"- 50 800 600 1", false, {}},
    };
    for (const Case& c : cases) {
        // The output is prefilled with a sentinel so that each rejected case can prove the parse
        // left it unchanged.
        WindowPlacement p{1, 2, 3, 4, false};
        EXPECT_EQ(ParsePlacement(c.text, p), c.ok) << c.text;
        // For a rejected case the expected value is the sentinel, not the case's empty placement.
        const WindowPlacement& want = c.ok ? c.expected : WindowPlacement{1, 2, 3, 4, false};
        EXPECT_EQ(p.left, want.left) << c.text;
        EXPECT_EQ(p.top, want.top) << c.text;
        EXPECT_EQ(p.width, want.width) << c.text;
        EXPECT_EQ(p.height, want.height) << c.text;
        EXPECT_EQ(p.maximized, want.maximized) << c.text;
    }
}

TEST(Placement, FormatReadsBack)
{
    WindowPlacement p{-3, 40, 1024, 768, true};
    // A negative left is written with its sign, and maximized is written as 1.
    EXPECT_EQ(FormatPlacement(p), "-3 40 1024 768 1");
    WindowPlacement back;
    ASSERT_TRUE(ParsePlacement(FormatPlacement(p), back));
    EXPECT_EQ(FormatPlacement(back), FormatPlacement(p));
}

} // namespace
