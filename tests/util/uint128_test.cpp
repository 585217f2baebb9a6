/*
 * Checks UInt128 against the compiler's unsigned __int128. Each test builds operands through From,
 * runs the same operation on both types, and turns the UInt128 result back with To for comparison.
 * The checks cover arithmetic, bitwise and comparison operators, and compound assignment. They
 * also cover shifts across word boundaries and past the width, increment and decrement with carry
 * and wraparound, division including a zero divisor, and the integer square root.
 */
#include "util/uint128.h"

#include <gtest/gtest.h>

namespace {

using U = unsigned __int128;

// Splits a reference value into four 32-bit words, least significant first, in the order FromWords
// takes them; each cast keeps only the low 32 bits of the shifted value.
UInt128 From(U value)
{
    return UInt128::FromWords(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                              static_cast<uint32_t>(value >> 64),
                              static_cast<uint32_t>(value >> 96));
}

// The inverse of From: joins Word(3) down to Word(0) back into one reference value, so any UInt128
// result can be compared with the compiler's own arithmetic.
U To(const UInt128& value)
{
    return (U(value.Word(3)) << 96) | (U(value.Word(2)) << 64) | (U(value.Word(1)) << 32) |
           value.Word(0);
}

const U kAllOnes = ~U(0);
// Its four 32-bit words all differ, so an operation that mixes up or drops a word changes the
// result.
const U kBig = (U(0x0123456789ABCDEFull) << 64) | 0xFEDCBA9876543210ull;

// The compiler's own 128-bit integer is the reference for every operation.
TEST(UInt128, ArithmeticMatchesTheReference)
{
    struct Row {
        U a, b;
    } rows[] = {
        {0, 0}, {1, 1}, {5, 3}, {3, 5}, {0xFFFFFFFF, 1}, {kAllOnes, 1}, {kAllOnes, kAllOnes},
        {kBig, 0x10000}, {kBig, kBig >> 70}, {U(1) << 127, 3}, {kBig, U(1) << 96},
    };
    for (const Row& row : rows) {
        // Prints each operand as high:low 64-bit halves in hex, so a failing check names its row.
        SCOPED_TRACE(testing::Message() << std::hex << uint64_t(row.a >> 64) << ":"
                                        << uint64_t(row.a) << " op " << uint64_t(row.b >> 64)
                                        << ":" << uint64_t(row.b));
        UInt128 a = From(row.a), b = From(row.b);
        // Both sides wrap modulo 2^128; for the row {kAllOnes, 1} the sum is 0 and the difference
        // is kAllOnes - 1.
        EXPECT_TRUE(To(a + b) == row.a + row.b);
        EXPECT_TRUE(To(a - b) == row.a - row.b);
        EXPECT_TRUE(To(a * b) == row.a * row.b);
        EXPECT_TRUE(To(a & b) == (row.a & row.b));
        EXPECT_TRUE(To(a | b) == (row.a | row.b));
        EXPECT_TRUE(To(a ^ b) == (row.a ^ row.b));
        EXPECT_TRUE(To(~a) == ~row.a);
        EXPECT_TRUE(To(-a) == -row.a);
        EXPECT_EQ(a < b, row.a < row.b);
        EXPECT_EQ(a <= b, row.a <= row.b);
        EXPECT_EQ(a > b, row.a > row.b);
        EXPECT_EQ(a >= b, row.a >= row.b);
        EXPECT_EQ(a == b, row.a == row.b);
        EXPECT_EQ(a != b, row.a != row.b);
        // Division is checked only for a nonzero divisor here; the zero divisor has its own test
        // below.
        if (row.b != 0) {
            UInt128 quotient, remainder;
            ASSERT_TRUE(a.Divide(b, quotient, remainder));
            EXPECT_TRUE(To(quotient) == row.a / row.b);
            EXPECT_TRUE(To(remainder) == row.a % row.b);
        }
        // Adding and then subtracting b must give back a, so the final product checks the compound
        // operators and wraparound together: for a = 2^127 the expected value is 3 * 2^127 mod
        // 2^128 = 2^127.
        UInt128 c = a;
        c += b;
        c -= b;
        c *= UInt128(3);
        EXPECT_TRUE(To(c) == row.a * 3);
    }
}

TEST(UInt128, Shifts)
{
    // Counts sit at and around each 32-bit word boundary, plus 128 and 200 at or past the full
    // width.
    const unsigned counts[] = {0, 1, 31, 32, 33, 63, 64, 65, 96, 127, 128, 200};
    for (unsigned count : counts) {
        SCOPED_TRACE(count);
        // The reference shift is undefined for counts of 128 or more, so the expected value is set
        // to 0 there, and UInt128 must give 0 for such counts.
        U left = count < 128 ? kBig << count : 0;
        U right = count < 128 ? kBig >> count : 0;
        EXPECT_TRUE(To(From(kBig) << count) == left);
        EXPECT_TRUE(To(From(kBig) >> count) == right);
        UInt128 value = From(kBig);
        value <<= count;
        EXPECT_TRUE(To(value) == left);
    }
}

TEST(UInt128, IncrementDecrementAndConstants)
{
    UInt128 value(0xFFFFFFFF);
    // Post-increment must return the value from before the step.
    EXPECT_TRUE(To(value++) == 0xFFFFFFFF);
    EXPECT_TRUE(To(value) == U(1) << 32); // carried into the next word
    EXPECT_TRUE(To(--value) == 0xFFFFFFFF);
    UInt128 zero = UInt128::Zero();
    EXPECT_TRUE(To(zero--) == 0);
    EXPECT_TRUE(To(zero) == kAllOnes); // wraps around
    EXPECT_TRUE(To(++zero) == 0);
    EXPECT_TRUE(To(UInt128::One()) == 1);
    EXPECT_TRUE(To(UInt128::Two()) == 2);
}

TEST(UInt128, DivisionByZeroIsRefused)
{
    // A refused division still writes both outputs: the quotient comes back as all ones and the
    // remainder as the dividend.
    UInt128 quotient, remainder;
    EXPECT_FALSE(UInt128(7).Divide(UInt128::Zero(), quotient, remainder));
    EXPECT_TRUE(To(quotient) == kAllOnes);
    EXPECT_TRUE(To(remainder) == 7);
}

TEST(UInt128, SquareRoot)
{
    struct Row {
        U value, root;
    } rows[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {15, 3}, {16, 4},
        {99, 9}, {100, 10}, {(U(1) << 64) - 1, 0xFFFFFFFF}, {U(1) << 64, U(1) << 32},
        {kAllOnes, 0xFFFFFFFFFFFFFFFFull},
        {U(0xFFFFFFFFFFFFFFFFull) * 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
        {U(0xFFFFFFFFFFFFFFFFull) * 0xFFFFFFFFFFFFFFFFull - 1, 0xFFFFFFFFFFFFFFFEull},
    };
    // Each expected root is the floor of the square root: 15 gives 3, and one less than (2^64 -
    // 1)^2 gives 2^64 - 2.
    for (const Row& row : rows)
        EXPECT_TRUE(To(From(row.value).Sqrt()) == row.root) << uint64_t(row.value);
}

} // namespace
