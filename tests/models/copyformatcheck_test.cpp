/*
 * Checks two helpers. LeadingInteger reads the number at the start of a string the way decimal
 * strtol does, and CopyFormatProblem returns the message that makes a copy format unusable, or an
 * empty string. The cases show that a base and word size are checked only for integers. C code and
 * floats each have their own allowed word sizes, and a negative words-per-line is refused for
 * every format.
 */
#include "models/copyformatcheck.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

// Leading spaces and a sign are accepted, and reading stops at the first non-digit. That is why
// "0x10" gives 0. Values past the int range clamp to INT_MAX or INT_MIN, and text with no digits
// gives 0.
TEST(CopyFormatCheck, LeadingIntegerReadsAsStrtolDoes)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"2  binary", 2},
        {"16 hexadecimal", 16},
        {" 3", 3},
        {"abc", 0},
        {"", 0},
        {"-1", -1},
        {"+8", 8},
        {"12abc", 12},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(CopyFormatCheck, OkNeedsARecordTheRenderingsCanTake)
{
    const struct {
        int format, base, wordSize, wordsPerLine;
        const char* problem;
    } cases[] = {
        {-1, 16, 1, 16, "Choose a format."},
        {7, 16, 1, 16, "Choose a format."},
        {CopyFormat::Integers, 0, 1, 0, "The number base must be from 2 to 16."},
        {CopyFormat::Integers, 1, 1, 0, "The number base must be from 2 to 16."},
        {CopyFormat::Integers, 17, 1, 0, "The number base must be from 2 to 16."},
        {CopyFormat::Integers, 2, 0, 0, "The word size must be from 1 to 8."},
        {CopyFormat::Integers, 16, 9, 0, "The word size must be from 1 to 8."},
        {CopyFormat::Integers, 16, 8, -1, "Words per line cannot be negative."},
        {CopyFormat::RawString, 0, 0, -1, "Words per line cannot be negative."},
        {CopyFormat::Integers, 2, 1, 0, ""},
        {CopyFormat::Integers, 16, 8, 20, ""},
        // Only the integers have a base and a word size.
        {CopyFormat::RawString, 0, 0, 0, ""},
        {CopyFormat::EscapedString, 64, 0, 0, ""},
        {CopyFormat::SameAsCurrentPane, 0, 0, 0, ""},
        {CopyFormat::CCode, 0, 0, 16, ""},
        {CopyFormat::CCode, 0, 8, 4, ""},
        {CopyFormat::CCode, 0, 3, 4, "The word size of C code must be 1, 2, 4 or 8."},
        {CopyFormat::Floats, 0, 0, 0, ""},
        {CopyFormat::Floats, 0, 8, 0, ""},
        {CopyFormat::Floats, 0, 2, 0, "The word size of floats must be 4 or 8."},
        {CopyFormat::AsShownOnScreen, 0, 0, 0, ""},
    };
    // A format number outside the known range is reported before any field, and an accepted record
    // yields an empty problem string.
    for (const auto& c : cases) {
        CopyFormat format(c.format);
        format.base = c.base;
        format.wordSize = c.wordSize;
        format.wordsPerLine = c.wordsPerLine;
        EXPECT_EQ(CopyFormatProblem(format), c.problem)
            << c.format << " " << c.base << " " << c.wordSize << " " << c.wordsPerLine;
    }
}

} // namespace
