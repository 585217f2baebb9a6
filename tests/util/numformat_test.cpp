/*
 * Checks the number helpers: fixed-width and grouped digits, byte sizes, significant and
 * scientific float text, IBM-to-IEEE float conversion, parsing with base markers and separators,
 * byte order and overflow-aware arithmetic. Most tests walk a table of rows. The parsing tests
 * preset the output to 77 and compare it only on success, except ParseCharLiteral, whose failure
 * value is checked too. One test builds a comma-decimal locale at run time to show that float text
 * ignores LC_NUMERIC, and it skips when localedef cannot build one.
 */
#include "util/numformat.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const uint64_t kMax64 = std::numeric_limits<uint64_t>::max();

// Truncates each wide character to char, so it only means something for ASCII output.
std::string Narrow(const wchar_t* text, int length)
{
    std::string result;
    for (int i = 0; i < length; ++i)
        result += static_cast<char>(text[i]);
    return result;
}

// Converting to a UTF-8 std::string lets results be compared against plain char literals.
std::string Utf8(const wxString& text) { return text.utf8_string(); }

TEST(NumFormat, FixedWidthDigits)
{
    struct Row {
        uint64_t value;
        unsigned base;
        int count;
        const char* expected;
    } rows[] = {
        {0xABC, 16, 5, "00ABC"},
        {255, 2, 8, "11111111"},
        {0x1234, 16, 2, "34"}, // high digits dropped
        {7, 8, 3, "007"},
        {0, 10, 1, "0"},
        {0xFEDCBA9876543210ull, 16, 16, "FEDCBA9876543210"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        wchar_t wide[20];
        char narrow[20];
        // Filling with '#' lets the check below detect any write past count characters.
        std::memset(narrow, '#', sizeof narrow);
        FormatDigits64(row.value, wide, row.base, row.count);
        FormatDigits64A(row.value, narrow, row.base, row.count);
        EXPECT_EQ(Narrow(wide, row.count), row.expected);
        EXPECT_EQ(std::string(narrow, row.count), row.expected);
        EXPECT_EQ(narrow[row.count], '#'); // no terminator
        // The 32-bit FormatDigits is tried only with values that fit its argument.
        if (row.value <= 0xFFFFFFFFu) {
            FormatDigits(static_cast<uint32_t>(row.value), wide, row.base, row.count);
            EXPECT_EQ(Narrow(wide, row.count), row.expected);
        }
    }
}

// Zero has one digit in every base, and a base below 2 yields -1; the largest 64-bit value needs
// 20 decimal or 64 binary digits.
TEST(NumFormat, CountDigits)
{
    struct Row {
        uint64_t value;
        int base;
        int expected;
    } rows[] = {
        {0, 10, 1}, {0, 2, 1}, {0, 16, 1}, {255, 16, 2}, {256, 16, 3},
        {kMax64, 10, 20}, {kMax64, 2, 64}, {5, 1, -1}, {5, 0, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CountDigits(row.value, row.base), row.expected)
            << row.value << " in base " << row.base;
}

// Decimal digits group by three with commas, hex by four and binary by eight with blanks, counted
// from the right. The digits argument pads with zeros to a minimum count, so 5 with 6 hex digits
// gives "00 0005". 300 is 100101100 in binary, nine digits, hence "1 00101100". Base 8 is not
// handled and yields length 0.
TEST(NumFormat, GroupedDigits)
{
    struct Row {
        uint64_t value;
        int base;
        int digits;
        const char* expected;
    } rows[] = {
        {0, 10, 0, "0"},
        {1000, 10, 0, "1,000"},
        {999, 10, 0, "999"},
        {1234567, 10, 0, "1,234,567"},
        {65536, 16, 0, "1 0000"},
        {74565, 16, 0, "1 2345"},
        {5, 16, 6, "00 0005"},
        {300, 2, 0, "1 00101100"},
        {kMax64, 10, 0, "18,446,744,073,709,551,615"},
        {65536, 8, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        wchar_t buffer[99];
        int length = FormatGroupedDigits(row.value, buffer, 99, row.base, row.digits);
        ASSERT_EQ(length, static_cast<int>(std::strlen(row.expected)));
        EXPECT_EQ(Narrow(buffer, length), row.expected);
        if (length > 0) {
            EXPECT_EQ(buffer[length], L'\0');
        }
        // A null buffer with size 0 returns the length that would be written, terminator excluded.
        EXPECT_EQ(FormatGroupedDigits(row.value, nullptr, 0, row.base, row.digits), length);
        EXPECT_EQ(Utf8(FormatGroupedNumber(row.value, row.base, row.digits)), row.expected);
    }
    // "1,000" needs 6 characters with the terminator.
    wchar_t small[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
    // Size 5 is one short, so the call returns 0 and leaves the buffer untouched.
    EXPECT_EQ(FormatGroupedDigits(1000, small, 5, 10), 0);
    EXPECT_EQ(small[0], L'x');
    EXPECT_EQ(FormatGroupedDigits(1000, small, 6, 10), 5);
}

// FormatNumberBases takes a mode: 0 is decimal with d, 1 hex with h, 2 both, 3 octal with o, and 4
// decimal, hex and binary, joined by "="; 5 and -1 give empty text. FormatInt64Grouped prints the
// most negative int64_t whole, though its magnitude does not fit the type.
TEST(NumFormat, GroupedStringsAndBases)
{
    struct Row {
        wxString actual;
        const char* expected;
    } rows[] = {
        {FormatDecimalGrouped(1234567), "1,234,567"},
        {ToHexString(74565), "1 2345"},
        {ToBinaryString(300), "1 00101100"},
        {FormatInt64Grouped(-1234), "-1,234"},
        {FormatInt64Grouped(0), "0"},
        {FormatInt64Grouped(std::numeric_limits<int64_t>::min()), "-9,223,372,036,854,775,808"},
        {FormatNumberBases(74565, 0), "74,565d"},
        {FormatNumberBases(74565, 1), "1 2345h"},
        {FormatNumberBases(74565, 2), "74,565d=1 2345h"},
        {FormatNumberBases(74565, 3), "221505o"},
        {FormatNumberBases(74565, 4), "74,565d=1 2345h=1 00100011 01000101b"},
        {FormatNumberBases(74565, 5), ""},
        {FormatNumberBases(74565, -1), ""},
        {ColourToString(1, 22, 255), "1 22 255"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(row.actual), row.expected);

    struct Colour {
        unsigned char Red() const { return 10; }
        unsigned char Green() const { return 20; }
        unsigned char Blue() const { return 30; }
    };
    // ColourToString accepts any type with Red, Green and Blue members, such as this local struct.
    EXPECT_EQ(Utf8(ColourToString(Colour())), "10 20 30");
}

// Below 1024 the exact count is shown, grouped, with "byte" for 1; from 1024 on the size is
// divided by powers of 1024 and shown to three significant digits. 1048575 is 1023.999 kB, which
// rounds to "1024 kB" and is not moved up to MB, and kMax64 is just under 2^64, so it shows as
// 16.0 EB.
TEST(NumFormat, ByteSize)
{
    struct Row {
        uint64_t size;
        const char* expected;
    } rows[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1.00 kB"},
        {1536, "1.50 kB"},
        {1048575, "1024 kB"},
        {1048576, "1.00 MB"},
        {10ull << 30, "10.0 GB"},
        {5ull << 40, "5.00 TB"},
        {1ull << 50, "1.00 PB"},
        {kMax64, "16.0 EB"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(FormatByteSize(row.size)), row.expected) << row.size;
}

// FormatSignificant returns the length written or -1, and on -1 leaves the buffer untouched. The
// integer part is never cut, so 123456 with 3 digits prints whole and without a point.
TEST(NumFormat, Significant)
{
    struct Row {
        double x;
        int digits;
        size_t bufferSize;
        int expectedLength;
        const char* expected;
    } rows[] = {
        {1.5, 3, 20, 4, "1.50"},
        {15.27, 3, 20, 4, "15.3"},
        {1023.99, 3, 20, 4, "1024"},
        {0.5, 3, 20, 4, "0.50"},
        {123456.0, 3, 20, 6, "123456"},
        {1.5, 3, 4, -1, ""},  // 3 digits plus 1 integer digit reach the size
        {1.5, 3, 5, 4, "1.50"},
        {9.999, 3, 5, -1, ""}, // rounds up to "10.00", one more than the size allows
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        wchar_t buffer[20];
        buffer[0] = L'#';
        int length = FormatSignificant(buffer, row.bufferSize, row.x, row.digits);
        ASSERT_EQ(length, row.expectedLength);
        if (length < 0) {
            EXPECT_EQ(buffer[0], L'#');
            continue;
        }
        EXPECT_EQ(Narrow(buffer, length), row.expected);
        EXPECT_EQ(buffer[length], L'\0');
    }
}

// Precision 0 drops trailing zeros and the point, and 1e-7 prints as "0", so the default keeps
// only a bounded number of decimals; a positive precision fixes the number of decimals.
TEST(NumFormat, Double)
{
    struct Row {
        double x;
        int precision;
        const char* expected;
    } rows[] = {
        {0.1, 0, "0.1"}, {3, 0, "3"}, {-2.25, 0, "-2.25"}, {2.5, 0, "2.5"}, {100, 0, "100"},
        {1e-7, 0, "0"}, {2.5, 2, "2.50"}, {1.0 / 3, 3, "0.333"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(FormatDouble(row.x, row.precision)), row.expected);
}

// A locale with "," as its decimal separator, built into a private folder; none is installed.
class CommaLocale {
public:
    // The process id in the folder name keeps parallel test runs from sharing the folder.
    CommaLocale()
        : m_folder(testing::TempDir() + "/numformat_locale_" + std::to_string(getpid()))
    {
        std::filesystem::create_directories(m_folder);
        std::string command = "localedef --no-archive -c -i de_DE -f UTF-8 '" + m_folder +
                              "/de_DE.UTF-8' >/dev/null 2>&1";
        // If localedef is missing or fails, m_active stays false and the test skips.
        if (std::system(command.c_str()) != 0)
            return;
        // LOCPATH must be set before setlocale so that the C library finds the new locale in the
        // private folder.
        setenv("LOCPATH", m_folder.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        // LC_NUMERIC goes back to "C" so later tests format with "." again; errors while removing
        // the folder are ignored.
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    bool IsActive() const { return m_active; }

private:
    std::string m_folder;
    bool m_active = false;
};

TEST(NumFormat, FloatingPointTextIgnoresTheLocale)
{
    CommaLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no comma locale could be built";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    // With the comma locale proven in force, the "." results below show that the formatters do not
    // follow LC_NUMERIC.
    ASSERT_STREQ(probe, "2,5"); // the locale really is in force

    EXPECT_EQ(Utf8(FormatDouble(2.5)), "2.5");
    EXPECT_EQ(Utf8(FormatDouble(100)), "100");
    EXPECT_EQ(Utf8(FormatDouble(2.5, 2)), "2.50");
    EXPECT_EQ(Utf8(FormatByteSize(1536)), "1.50 kB");
    wchar_t buffer[24];
    EXPECT_EQ(Narrow(buffer, FormatDoubleDigits(1.5, buffer, 4)), " 1.500e+000");
}

// memcpy reinterprets the float's bits without breaking aliasing rules.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Digits counts significant digits, and a positive value gets a blank where a sign would go. Float
// exponents have two digits and double exponents three. Zero, NaN and infinity print with no
// exponent but keep their sign, so -0 stays distinct. With one digit, 1.5 rounds to "2." and keeps
// its point.
TEST(NumFormat, ScientificDigits)
{
    struct FloatRow {
        uint32_t bits;
        int digits;
        const char* expected;
    } floats[] = {
        {FloatBits(1.5f), 4, " 1.500e+00"},
        {FloatBits(-1234.5f), 3, "-1.23e+03"},
        {FloatBits(1.5f), 1, " 2.e+00"},
        {FloatBits(3.4028235e38f), 7, " 3.402823e+38"},
        {FloatBits(1e-40f), 3, " 1.00e-40"}, // a denormal
        {0x00000000, 7, " 0"},
        {0x80000000, 7, "-0"},
        {0x7FC00000, 7, " NaN"},
        {0xFF800000, 7, "-Inf"},
    };
    for (const FloatRow& row : floats) {
        wchar_t buffer[24];
        int length = FormatFloatDigits(row.bits, buffer, row.digits);
        EXPECT_EQ(Narrow(buffer, length), row.expected);
    }

    struct DoubleRow {
        double value;
        int digits;
        const char* expected;
    } doubles[] = {
        {1.5, 4, " 1.500e+000"},
        {-1234.5678, 6, "-1.23457e+003"},
        {1e-300, 3, " 1.00e-300"},
        {0.0, 7, " 0"},
        {-0.0, 7, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), 7, " NaN"},
        {-std::numeric_limits<double>::infinity(), 7, "-Inf"},
    };
    for (const DoubleRow& row : doubles) {
        wchar_t buffer[24];
        int length = FormatDoubleDigits(row.value, buffer, row.digits);
        EXPECT_EQ(Narrow(buffer, length), row.expected);
    }
}

// An IBM single holds a sign bit, a 7-bit base-16 exponent biased by 64 and a 24-bit fraction,
// first byte first. For 41 10 00 00 the exponent is 1 and the fraction 1/16, so 16 × 1/16 = 1.0.
// C2 76 A0 00 has sign 1, exponent 2 and fraction 0x76A000 / 2^24 = 0.46337890625, and 256 times
// that is 118.625. For 21 40 00 00, 16^-31 × 1/4 = 2^-126, the smallest normal single.
TEST(NumFormat, IbmToIeeeFloat)
{
    struct Row {
        uint8_t bytes[4];
        uint32_t expectedBits;
    } rows[] = {
        {{0x41, 0x10, 0x00, 0x00}, FloatBits(1.0f)},
        {{0xC2, 0x76, 0xA0, 0x00}, FloatBits(-118.625f)},
        {{0x00, 0x00, 0x00, 0x00}, 0x00000000},
        {{0x80, 0x00, 0x00, 0x00}, 0x80000000}, // a zero keeps its sign
        {{0x21, 0x40, 0x00, 0x00}, 0x00800000}, // the smallest normal
        {{0x21, 0x20, 0x00, 0x00}, 0x00400000}, // exponent 0: a denormal
        {{0x1C, 0x80, 0x00, 0x00}, 0x00000010},
        {{0x1B, 0x80, 0x00, 0x00}, 0x00000001}, // the smallest denormal
        {{0x1B, 0x40, 0x00, 0x00}, 0x00000000}, // exponent -23: a shift of 32 bits
        {{0x9B, 0x20, 0x00, 0x00}, 0x80000000}, // exponent -24: a shift of 33 bits
        {{0x1B, 0x10, 0x00, 0x00}, 0x00000000}, // below -24
        {{0x60, 0xFF, 0xFF, 0xFF}, 0x7F7FFFFF}, // the largest single, fraction cut
        {{0x61, 0x10, 0x00, 0x00}, 0x7F800000}, // too large: infinity
        {{0xE1, 0x10, 0x00, 0x00}, 0xFF800000},
    };
    // The rows are packed into one contiguous array because IbmToIeeeFloat converts a count of
    // consecutive 4-byte values in a single call.
    uint8_t input[sizeof rows / sizeof rows[0] * 4];
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        std::memcpy(input + 4 * i, rows[i].bytes, 4);
    float output[sizeof rows / sizeof rows[0]];
    IbmToIeeeFloat(output, input, sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(FloatBits(output[i]), rows[i].expectedBits) << "row " << i;
}

// The prefixes 0x, 0X, x, h, $, #, &H, &h, 0o, 0O, 0b, 0B, d and b, and the lower-case suffixes h,
// d, o and b, choose the base and are stripped from rest; without a marker the base is 10 and rest
// is the whole text. An upper-case suffix, as in "1FH", is not a marker, and a lone "h" still
// gives base 16 with an empty rest.
TEST(NumFormat, GetNumberBase)
{
    struct Row {
        const char* text;
        int base;
        const char* rest;
    } rows[] = {
        {"0x1F", 16, "1F"}, {"0X1F", 16, "1F"}, {"h1F", 16, "1F"}, {"x1F", 16, "1F"},
        {"$1F", 16, "1F"},  {"#1F", 16, "1F"},  {"&H1F", 16, "1F"}, {"&h1F", 16, "1F"},
        {"0o17", 8, "17"},  {"0O17", 8, "17"},  {"0b101", 2, "101"}, {"0B101", 2, "101"},
        {"1Fh", 16, "1F"},  {"12d", 10, "12"},  {"17o", 8, "17"},   {"101b", 2, "101"},
        {"d12", 10, "12"},  {"b101", 2, "101"}, {"123", 10, "123"}, {"1FH", 10, "1FH"},
        {"", 10, ""},       {"h", 16, ""},
    };
    for (const Row& row : rows) {
        wxString rest;
        EXPECT_EQ(GetNumberBase(row.text, rest), row.base) << row.text;
        EXPECT_EQ(Utf8(rest), row.rest) << row.text;
    }
}

// Blanks and underscores may stand between digits. A leading minus wraps the magnitude modulo 2^32
// or 2^64, so "-1" gives the largest value, and a magnitude that does not fit fails. ParseUInt64
// also takes comma and colon separators, while ParseUInt32 refuses "1,000,000" though its value
// fits. Without a base marker, hex letters fail, as "FF" shows.
TEST(NumFormat, ParseUnsigned)
{
    struct Row {
        const char* text;
        bool ok32;
        uint32_t value32;
        bool ok64;
        uint64_t value64;
    } rows[] = {
        {"1_000", true, 1000, true, 1000},
        {"0x_FF", true, 255, true, 255},
        {"FF", false, 0, false, 0},
        {"FFh", true, 255, true, 255},
        {"12d", true, 12, true, 12},
        {"0b1010", true, 10, true, 10},
        {"1Fh", true, 31, true, 31},
        {"$1F", true, 31, true, 31},
        {"b101", true, 5, true, 5},
        {"101b", true, 5, true, 5},
        {" 1 2 3 ", true, 123, true, 123},
        {"4294967295", true, 0xFFFFFFFF, true, 0xFFFFFFFF},
        // A number that does not fit fails, and never becomes the largest value.
        {"4294967296", false, 0, true, 4294967296},
        {"0x100000000", false, 0, true, 0x100000000},
        {"99999999999", false, 0, true, 99999999999},
        {"0x1:0000:0000", false, 0, true, 4294967296},
        {"1,000,000", false, 0, true, 1000000},
        {"0xFFFFFFFFFFFFFFFF", false, 0, true, kMax64},
        {"18446744073709551615", false, 0, true, kMax64},
        {"18446744073709551616", false, 0, false, 0},
        {"0x10000000000000000", false, 0, false, 0},
        {"99999999999999999999999", false, 0, false, 0},
        {"-1", true, 0xFFFFFFFF, true, kMax64},
        {"-2", true, 0xFFFFFFFE, true, kMax64 - 1},
        {"-4294967295", true, 1, true, kMax64 - 4294967294},
        {"-4294967296", false, 0, true, kMax64 - 4294967295},
        {"-18446744073709551616", false, 0, false, 0},
        {"--1", false, 0, false, 0},
        {"+-1", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"0x", false, 0, false, 0},
        {"$", false, 0, false, 0},
        {"h", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"   ", false, 0, false, 0},
        {"12x", false, 0, false, 0},
        {"0x0x5", false, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        uint32_t value32 = 77;
        uint64_t value64 = 77;
        ASSERT_EQ(ParseUInt32(row.text, value32), row.ok32);
        ASSERT_EQ(ParseUInt64(row.text, value64), row.ok64);
        if (row.ok32) {
            EXPECT_EQ(value32, row.value32);
        }
        if (row.ok64) {
            EXPECT_EQ(value64, row.value64);
        }
    }
}

// A sign may follow the base prefix, as in "0x-10", and a blank may follow the sign, but only one
// sign is allowed.
TEST(NumFormat, ParseSigned)
{
    struct Row {
        const char* text;
        bool ok;
        int32_t value;
    } int32Rows[] = {
        {"-0x10", true, -16},
        {"-", false, 0},
        {"-5", true, -5},
        {"- 1_0", true, -10},
        {"0x7FFFFFFF", true, 0x7FFFFFFF},
        {"", false, 0},
        {"-0x", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"-0x80000000", true, INT32_MIN},
        {"+12", true, 12},
        {"0x-10", true, -16},
        // A positive number that fits 32 bits keeps its bits.
        {"2147483648", true, INT32_MIN},
        {"0x80000000", true, INT32_MIN},
        {"0xFFFFFFFF", true, -1},
        {"4294967295", true, -1},
        // Out of range, or signed twice: refused, never read as another number.
        {"-2147483649", false, 0},
        {"-0xFFFFFFFF", false, 0},
        {"4294967296", false, 0},
        {"-4294967297", false, 0},
        {"99999999999999999999999", false, 0},
        {"--1", false, 0},
        {"-+1", false, 0},
        {"-0x-1", false, 0},
    };
    for (const Row& row : int32Rows) {
        int32_t value = 77;
        ASSERT_EQ(ParseInt32(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
    // ParseInt also keeps the bits of 0xFFFFFFFF as -1, and ParseNumberOrZero returns 0 wherever
    // parsing fails.
    Row intRows[] = {
        {"12", true, 12}, {"0xFFFFFFFF", true, -1}, {"zz", false, 0}, {"4294967296", false, 0}};
    for (const Row& row : intRows) {
        int value = 77;
        ASSERT_EQ(ParseInt(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
        EXPECT_EQ(ParseNumberOrZero(row.text), row.value) << row.text;
    }
}

// ParseByteValue takes a quoted character, where an unknown escape such as \q yields the letter
// itself, or a number up to 255 in any marked base. Blanks may surround the number but, unlike the
// integer parsers, neither blanks nor underscores may split it.
TEST(NumFormat, ParseByteValueAndCharLiteral)
{
    struct Row {
        const char* text;
        bool ok;
        uint8_t value;
    } byteRows[] = {
        {"'A'", true, 65},  {"'\\n'", true, 10}, {"'\\q'", true, 113}, {" 255 ", true, 255},
        {"256", false, 0},  {"", false, 0},      {"  ", false, 0},     {"0xFF", true, 255},
        {"FFh", true, 255}, {"'\\t'", true, 9},  {"1 0", false, 0},    {"1_0", false, 0},
        {"'AB'", false, 0}, {"0x1FF", false, 0},
    };
    for (const Row& row : byteRows) {
        uint8_t value = 77;
        ASSERT_EQ(ParseByteValue(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }

    Row literalRows[] = {
        {"'c'", true, 99},     {"'\\b'", true, 8},   {"'\\r'", true, 13}, {"'\\\\'", true, 92},
        {"'\\''", true, 39},   {"abc", false, 255},  {"'ab", false, 255}, {"''", false, 255},
        {"'c' ", false, 255},
    };
    // ParseCharLiteral sets the value to 255 on failure; the text must be exactly a quote, one
    // character or escape and a quote, with nothing after.
    for (const Row& row : literalRows) {
        uint8_t value = 77;
        EXPECT_EQ(ParseCharLiteral(row.text, value), row.ok) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    uint8_t value = 0;
    // A non-ASCII character gives its code point, here 0xE9.
    EXPECT_TRUE(ParseCharLiteral(wxString::FromUTF8("'\xC3\xA9'"), value)); // U+00E9
    EXPECT_EQ(value, 0xE9);
}

TEST(NumFormat, HexDigitValues)
{
    struct Row {
        unsigned char c;
        uint8_t value;
    } rows[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10},
                {'f', 15}, {'G', 0}, {'g', 0}, {' ', 0}, {0xFF, 0}};
    // The table is indexed by unsigned char over all 256 values; anything that is not a hex digit
    // maps to 0, so an entry alone cannot tell '0' from an invalid character.
    for (const Row& row : rows)
        EXPECT_EQ(HexDigitValues[row.c], row.value) << row.c;
}

TEST(NumFormat, ByteOrder)
{
    char text[] = "12345";
    // ReverseBytes works in place and returns the number of swaps, length / 2, so the middle byte
    // of an odd length stays where it is.
    EXPECT_EQ(ReverseBytes(text, 5), 2u);
    EXPECT_STREQ(text, "54321");
    // Only the first four bytes of "54321" are reversed; the final 1 stays.
    EXPECT_EQ(ReverseBytes(text, 4), 2u);
    EXPECT_STREQ(text, "23451");
    EXPECT_EQ(ReverseBytes(text, 0), 0u);
    EXPECT_EQ(SwapBytes32(0x12345678), 0x78563412u);
    uint8_t a = 1, b = 2;
    SwapByte(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

// DivRoundUp gives 0x80000000 for 0xFFFFFFFF / 2 without overflowing, and RoundUp32 stops at
// 0xFFFFFFFF when the next multiple needs more than 32 bits, as for 0xFFFFFFF1 with 16.
TEST(NumFormat, Arithmetic32)
{
    struct Row {
        uint32_t a, b, divRoundUp, roundUp;
    } rows[] = {
        {0, 16, 0, 0},
        {16, 16, 1, 16},
        {17, 16, 2, 32},
        {10, 3, 4, 12},
        {0xFFFFFFFF, 2, 0x80000000, 0xFFFFFFFF},   // the multiple would not fit
        {0xFFFFFFF0, 16, 0x0FFFFFFF, 0xFFFFFFF0},
        {0xFFFFFFF1, 16, 0x10000000, 0xFFFFFFFF},
        {0xFFFFFFFF, 1, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DivRoundUp(row.a, row.b), row.divRoundUp) << row.a << " / " << row.b;
        EXPECT_EQ(RoundUp32(row.a, row.b), row.roundUp) << row.a << " / " << row.b;
    }
    EXPECT_EQ(DivRoundUp64(kMax64, 2), 0x8000000000000000ull);
    EXPECT_EQ(DivRoundUp64(10, 5), 2u);
    EXPECT_EQ(RoundDown64(17, 16), 16u);
    // Rounding down to a multiple of 0x1000 here clears the low 12 bits.
    EXPECT_EQ(RoundDown64(kMax64, 0x1000), 0xFFFFFFFFFFFFF000ull);
}

// CanAdd64 reports whether the sum fits in 64 bits, and SaturatingAdd64 caps it at the maximum.
// IsSumWithin treats the limit as inclusive and is false on overflow. AddClamped returns the
// smaller of sum and limit even when the sum overflows, so kMax64 - 1 + 3 with limit 100 gives
// 100.
TEST(NumFormat, SaturatingArithmetic)
{
    struct Row {
        uint64_t a, b, limit;
        bool canAdd;
        uint64_t saturatingSum;
        bool within;
        uint64_t clamped;
    } rows[] = {
        {4, 5, 10, true, 9, true, 9},
        {5, 5, 10, true, 10, true, 10},
        {5, 6, 10, true, 11, false, 10},
        {kMax64, 0, kMax64, true, kMax64, true, kMax64},
        {kMax64, 1, kMax64, false, kMax64, false, kMax64},
        {kMax64 - 1, 3, 100, false, kMax64, false, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << " + " << row.b << " <= " << row.limit);
        EXPECT_EQ(CanAdd64(row.a, row.b), row.canAdd);
        EXPECT_EQ(SaturatingAdd64(row.a, row.b), row.saturatingSum);
        EXPECT_EQ(IsSumWithin(row.a, row.b, row.limit), row.within);
        EXPECT_EQ(AddClamped(row.a, row.b, row.limit), row.clamped);
    }
    // SubtractClamped stops at 0 instead of wrapping.
    EXPECT_EQ(SubtractClamped(3, 5), 0u);
    EXPECT_EQ(SubtractClamped(5, 3), 2u);
    EXPECT_TRUE(IsAtLeast(5, 5));
    EXPECT_FALSE(IsAtLeast(4, 5));
}

// Ranges are half-open, [start, start + length), so touching ranges do not overlap and an empty
// range overlaps nothing. A range running past 2^64 is not wrapped round to 0, yet it still
// overlaps what lies near its start.
TEST(NumFormat, RangesOverlap)
{
    struct Row {
        uint64_t start1, length1, start2, length2;
        bool overlap;
    } rows[] = {
        {0, 10, 5, 10, true},
        {0, 10, 10, 5, false}, // touching
        {10, 5, 0, 10, false},
        {10, 5, 0, 11, true},
        {0, 10, 3, 2, true},   // inside
        {0, 0, 0, 10, false},  // empty ranges overlap nothing
        {5, 10, 7, 0, false},
        {kMax64 - 1, 10, 0, 1, false}, // the first range would wrap past the end
        {0, 1, kMax64 - 1, 10, false},
        {kMax64 - 5, 10, kMax64 - 1, 1, true},
        {kMax64, kMax64, kMax64, 1, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RangesOverlap(row.start1, row.length1, row.start2, row.length2), row.overlap)
            << row.start1 << "+" << row.length1 << " vs " << row.start2 << "+" << row.length2;
        // Checking each row in both argument orders requires the result to be symmetric.
        EXPECT_EQ(RangesOverlap(row.start2, row.length2, row.start1, row.length1), row.overlap);
    }
}

} // namespace
