// UInt128 against the compiler's unsigned __int128: two operands and a shift count from the
// front of the input, then a digit text. Every operator, the square root, and number texts
// parsed and formatted through UInt128's own arithmetic must agree with the builtin.
#include <string>

#include "support.h"
#include "util/uint128.h"

namespace {

using U = unsigned __int128;

UInt128 From(U value)
{
    return UInt128::FromWords(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                              static_cast<uint32_t>(value >> 64), static_cast<uint32_t>(value >> 96));
}

U To(const UInt128& value)
{
    return (U(value.Word(3)) << 96) | (U(value.Word(2)) << 64) | (U(value.Word(1)) << 32) |
           value.Word(0);
}

U Take128(const uint8_t*& data, size_t& size)
{
    U low = TakeLE(data, size, 8);
    U high = TakeLE(data, size, 8);
    return high << 64 | low;
}

int DigitOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string Format(UInt128 value, unsigned base)
{
    std::string text;
    const UInt128 divisor(base);
    do {
        UInt128 quotient, remainder;
        FUZZ_CHECK(value.Divide(divisor, quotient, remainder));
        text.insert(text.begin(), kDigits[remainder.Word(0)]);
        value = quotient;
    } while (value != UInt128::Zero());
    return text;
}

std::string Format(U value, unsigned base)
{
    std::string text;
    do {
        text.insert(text.begin(), kDigits[unsigned(value % base)]);
        value /= base;
    } while (value != 0);
    return text;
}

void CheckBinary(U a, U b, unsigned count)
{
    const UInt128 x = From(a), y = From(b);
    FUZZ_CHECK(To(x + y) == a + b);
    FUZZ_CHECK(To(x - y) == a - b);
    FUZZ_CHECK(To(x * y) == a * b);
    FUZZ_CHECK(To(x & y) == (a & b));
    FUZZ_CHECK(To(x | y) == (a | b));
    FUZZ_CHECK(To(x ^ y) == (a ^ b));
    FUZZ_CHECK(To(~x) == ~a);
    FUZZ_CHECK(To(-x) == -a);
    FUZZ_CHECK((x < y) == (a < b) && (x <= y) == (a <= b) && (x > y) == (a > b) &&
               (x >= y) == (a >= b) && (x == y) == (a == b) && (x != y) == (a != b));
    FUZZ_CHECK(To(x << count) == (count < 128 ? a << count : 0));
    FUZZ_CHECK(To(x >> count) == (count < 128 ? a >> count : 0));

    UInt128 quotient, remainder;
    if (b == 0) {
        FUZZ_CHECK(!x.Divide(y, quotient, remainder));
        FUZZ_CHECK(To(quotient) == ~U(0) && To(remainder) == a);
    } else {
        FUZZ_CHECK(x.Divide(y, quotient, remainder));
        FUZZ_CHECK(To(quotient) == a / b && To(remainder) == a % b);
        FUZZ_CHECK(To(x / y) == a / b && To(x % y) == a % b);
    }

    UInt128 c = x;
    c += y;
    c *= y;
    c -= x;
    c ^= y;
    c |= x;
    c &= ~y;
    c <<= count % 128;
    c >>= count % 64;
    U expected = ((((a + b) * b - a) ^ b) | a) & ~b;
    expected = (expected << (count % 128)) >> (count % 64);
    FUZZ_CHECK(To(c) == expected);

    UInt128 d = x;
    FUZZ_CHECK(To(d++) == a && To(d) == a + 1);
    FUZZ_CHECK(To(--d) == a && To(d--) == a && To(d) == a - 1);
    FUZZ_CHECK(To(++d) == a);

    const int bits = a == 0 ? 0 : 128 - (uint64_t(a >> 64) != 0 ? __builtin_clzll(uint64_t(a >> 64))
                                                                 : 64 + __builtin_clzll(uint64_t(a)));
    FUZZ_CHECK(x.BitLength() == bits);

    // The root r has r * r <= a < (r + 1) * (r + 1).
    const U root = To(x.Sqrt());
    FUZZ_CHECK(root >> 64 == 0);
    FUZZ_CHECK(root * root <= a);
    FUZZ_CHECK(root == ~uint64_t(0) || (root + 1) * (root + 1) > a);
}

// A digit text read through UInt128's multiply and add (wrapping, as the builtin does), then
// written back through its division.
void CheckText(const std::string& text, unsigned base)
{
    UInt128 parsed;
    U reference = 0;
    for (char c : text) {
        const int digit = DigitOf(c);
        if (digit < 0 || unsigned(digit) >= base)
            continue;
        parsed = parsed * UInt128(base) + UInt128(uint32_t(digit));
        reference = reference * base + unsigned(digit);
    }
    FUZZ_CHECK(To(parsed) == reference);
    FUZZ_CHECK(Format(parsed, base) == Format(reference, base));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const U a = Take128(data, size);
    const U b = Take128(data, size);
    const unsigned count = unsigned(TakeLE(data, size, 1));
    const unsigned base = 2 + unsigned(TakeLE(data, size, 1)) % 35;
    CheckBinary(a, b, count);
    CheckBinary(b, a, count);
    CheckText(std::string(reinterpret_cast<const char*>(data), size), base);
    return 0;
}
