// The lines and words of the string view's text.
#include <gtest/gtest.h>

#include "models/textlines.h"

namespace {

// Each pair is a half-open [start, end) range of text offsets, and end stops before the break
// characters.
struct LineCase {
    const char* text;
    std::vector<std::pair<size_t, size_t>> lines; // start, end
};

TEST(TextLines, BreakAtEachKindOfLineEndAsGtkDoes)
{
    // "\n", "\r" and "\r\n" each end one line, but "\n\r" is two breaks with an empty line between
    // them. A trailing break leaves an empty last line, and empty text still has one empty line.
    const LineCase cases[] = {
        {"", {{0, 0}}},
        {"abc", {{0, 3}}},
        {"ab\ncd", {{0, 2}, {3, 5}}},
        {"ab\r\ncd", {{0, 2}, {4, 6}}},
        {"ab\rcd", {{0, 2}, {3, 5}}},
        {"ab\n\rcd", {{0, 2}, {3, 3}, {4, 6}}},
        {"ab\n", {{0, 2}, {3, 3}}},
        {"\r\n\r\n", {{0, 0}, {2, 2}, {4, 4}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextLines lines;
        lines.Assign(c.text);
        std::vector<std::pair<size_t, size_t>> got;
        for (size_t i = 0; i < lines.Count(); ++i)
            got.push_back({lines.Start(i), lines.End(i)});
        EXPECT_EQ(got, c.lines);
    }
    TextLines lines;
    // The paragraph separator U+2029 also ends a line, and it is one character wide, so the second
    // line starts at 2.
    lines.Assign(wxString(L"a\u2029b"));
    EXPECT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines.Start(1), 2u);
}

TEST(TextLines, APositionBelongsToTheLineItIsInWithItsBreak)
{
    TextLines lines;
    lines.Assign("ab\r\ncd\n\nef");
    const size_t expected[] = {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3};
    for (size_t pos = 0; pos < sizeof expected / sizeof expected[0]; ++pos)
        EXPECT_EQ(lines.LineOf(pos), expected[pos]) << pos;
}

TEST(TextLines, TheWidestLineCountsTabsToTheirStops)
{
    TextLines lines;
    lines.Assign("abc\n\tx\nabcdefgh\tx\n0123456789");
    // "abcdefgh" reaches the first stop, its tab the second: 16 columns and the x.
    EXPECT_EQ(lines.WidestColumns(), 17u);
    // Assign replaces the earlier text: the widest line is now "a", a tab to the first stop, then
    // "b".
    lines.Assign("a\tb");
    EXPECT_EQ(lines.WidestColumns(), kTabColumns + 1);
}

TEST(TextLines, WordsAreRunsOfLettersAndDigitsOrOfOtherMarks)
{
    // WordAround takes "foo_1" as one word at 0 to 5, the single space at 5 as [5, 6), "--" as its
    // own run at 9 to 11, and the end of the text as an empty range at 17.
    const wxString text = "foo_1 bar--baz  x";
    struct {
        size_t pos, start, end;
    } const around[] = {
        {0, 0, 5}, {4, 0, 5}, {5, 5, 6}, {6, 6, 9}, {9, 9, 11}, {11, 11, 14}, {16, 16, 17},
        {17, 17, 17},
    };
    for (const auto& a : around) {
        // Starting both at 99 catches a call that leaves either of them unset.
        size_t start = 99, end = 99;
        WordAround(text, a.pos, start, end);
        EXPECT_EQ(start, a.start) << a.pos;
        EXPECT_EQ(end, a.end) << a.pos;
    }
    // Unlike WordAround, these skip over spaces and runs of marks and stop only at runs of letters
    // and digits: from 9 the move passes "--" to the end of "baz" at 14, and back from 11 it
    // passes "--" to the start of "bar" at 6. At the end of the text, NextWordEnd stays at 17.
    EXPECT_EQ(NextWordEnd(text, 0), 5u);
    EXPECT_EQ(NextWordEnd(text, 5), 9u);
    EXPECT_EQ(NextWordEnd(text, 9), 14u);
    EXPECT_EQ(NextWordEnd(text, 17), 17u);
    EXPECT_EQ(PreviousWordStart(text, 17), 16u);
    EXPECT_EQ(PreviousWordStart(text, 16), 11u);
    EXPECT_EQ(PreviousWordStart(text, 11), 6u);
    EXPECT_EQ(PreviousWordStart(text, 3), 0u);
}

} // namespace
