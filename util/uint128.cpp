/*
 * Implements UInt128 arithmetic on four 32-bit words, least significant first. Every operation
 * works on the words in place. The binary operators copy the left side and apply the compound
 * form. Carries and borrows move upward through 64-bit intermediates, and results wrap modulo
 * 2^128. Division and the square root are built from the shift, compare and subtract operations,
 * so any change to those reaches both.
 */
#include "util/uint128.h"

UInt128 UInt128::FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    UInt128 value;
    value.m_words[0] = w0;
    value.m_words[1] = w1;
    value.m_words[2] = w2;
    value.m_words[3] = w3;
    return value;
}

const UInt128& UInt128::Zero()
{
    // Function-local statics are built on first use, so code running in other files' static
    // initialisers can already use these constants.
    static const UInt128 zero(0);
    return zero;
}

const UInt128& UInt128::One()
{
    static const UInt128 one(1);
    return one;
}

const UInt128& UInt128::Two()
{
    static const UInt128 two(2);
    return two;
}

int UInt128::BitLength() const
{
    // The scan runs from the top bit down. For example, 5 (binary 101) gives 3, and 0 falls
    // through to 0.
    for (int bit = 127; bit >= 0; --bit)
        if (TestBit(bit))
            return bit + 1;
    return 0;
}

UInt128& UInt128::operator<<=(unsigned count)
{
    if (count >= 128)
        return *this = Zero();
    // For a shift of 40, wordShift is 1 and bitShift is 8. Word i then takes word i-1 shifted left
    // by 8, plus the top 8 bits of word i-2.
    unsigned wordShift = count / 32, bitShift = count % 32;
    for (int i = 3; i >= 0; --i) {
        int from = i - static_cast<int>(wordShift);
        uint32_t word = from >= 0 ? m_words[from] << bitShift : 0;
        // When bitShift is 0 the carry-in step is skipped, because shifting a 32-bit word by 32 is
        // undefined behaviour.
        if (bitShift != 0 && from - 1 >= 0)
            word |= m_words[from - 1] >> (32 - bitShift);
        m_words[i] = word;
    }
    return *this;
}

UInt128& UInt128::operator>>=(unsigned count)
{
    if (count >= 128)
        return *this = Zero();
    unsigned wordShift = count / 32, bitShift = count % 32;
    for (int i = 0; i < 4; ++i) {
        unsigned from = i + wordShift;
        uint32_t word = from < 4 ? m_words[from] >> bitShift : 0;
        // This is the mirror of the left shift: the low bits of the next higher word fill the top.
        if (bitShift != 0 && from + 1 < 4)
            word |= m_words[from + 1] << (32 - bitShift);
        m_words[i] = word;
    }
    return *this;
}

UInt128 UInt128::operator<<(unsigned count) const { return UInt128(*this) <<= count; }
UInt128 UInt128::operator>>(unsigned count) const { return UInt128(*this) >>= count; }

UInt128& UInt128::operator+=(const UInt128& other)
{
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t sum = uint64_t(m_words[i]) + other.m_words[i] + carry;
        m_words[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
    return *this;
}

UInt128& UInt128::operator-=(const UInt128& other)
{
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        // The subtrahend is widened to 64 bits, so a word of 0xFFFFFFFF plus a borrow cannot wrap
        // to 0 and hide the borrow. The 64-bit difference truncated to 32 bits is the correct word
        // modulo 2^32.
        uint64_t subtrahend = uint64_t(other.m_words[i]) + borrow;
        borrow = m_words[i] < subtrahend ? 1 : 0;
        m_words[i] = static_cast<uint32_t>(m_words[i] - subtrahend);
    }
    return *this;
}

UInt128 UInt128::operator+(const UInt128& other) const { return UInt128(*this) += other; }
UInt128 UInt128::operator-(const UInt128& other) const { return UInt128(*this) -= other; }
UInt128& UInt128::operator++() { return *this += One(); }
UInt128& UInt128::operator--() { return *this -= One(); }

UInt128 UInt128::operator++(int)
{
    UInt128 before = *this;
    ++*this;
    return before;
}

UInt128 UInt128::operator--(int)
{
    UInt128 before = *this;
    --*this;
    return before;
}

bool UInt128::operator==(const UInt128& other) const
{
    for (int i = 0; i < 4; ++i)
        if (m_words[i] != other.m_words[i])
            return false;
    return true;
}

bool UInt128::operator<(const UInt128& other) const
{
    // Words are compared from the most significant down. The first word that differs decides, and
    // equal values are not less.
    for (int i = 3; i >= 0; --i)
        if (m_words[i] != other.m_words[i])
            return m_words[i] < other.m_words[i];
    return false;
}

UInt128& UInt128::operator&=(const UInt128& other)
{
    for (int i = 0; i < 4; ++i)
        m_words[i] &= other.m_words[i];
    return *this;
}

UInt128& UInt128::operator|=(const UInt128& other)
{
    for (int i = 0; i < 4; ++i)
        m_words[i] |= other.m_words[i];
    return *this;
}

UInt128& UInt128::operator^=(const UInt128& other)
{
    for (int i = 0; i < 4; ++i)
        m_words[i] ^= other.m_words[i];
    return *this;
}

UInt128 UInt128::operator&(const UInt128& other) const { return UInt128(*this) &= other; }
UInt128 UInt128::operator|(const UInt128& other) const { return UInt128(*this) |= other; }
UInt128 UInt128::operator^(const UInt128& other) const { return UInt128(*this) ^= other; }

UInt128 UInt128::operator~() const
{
    return FromWords(~m_words[0], ~m_words[1], ~m_words[2], ~m_words[3]);
}

// This is two's complement, so -1 is all ones and -0 wraps back to 0.
UInt128 UInt128::operator-() const { return ~*this + One(); }

UInt128 UInt128::operator*(const UInt128& other) const
{
    UInt128 product;
    UInt128 addend = *this;
    // Shift-and-add: the left value doubles at each bit, and bits pushed past 127 are lost, which
    // gives the wraparound. For example, 6 * 5 adds 6 (bit 0) and 24 (bit 2), giving 30.
    for (int bit = 0; bit < 128; ++bit) {
        if (other.TestBit(bit))
            product += addend;
        addend <<= 1;
    }
    return product;
}

UInt128& UInt128::operator*=(const UInt128& other) { return *this = *this * other; }

bool UInt128::Divide(const UInt128& divisor, UInt128& quotient, UInt128& remainder) const
{
    if (divisor == Zero()) {
        quotient = ~Zero();
        remainder = *this;
        return false;
    }
    UInt128 q, r;
    // Restoring long division brings in the dividend's bits from the top, starting at its highest
    // set bit. For 13 / 4 (binary 1101), r runs 1, 3, then 6, which becomes 2 and sets quotient
    // bit 1. Then r is 5, which becomes 1 and sets bit 0, so the quotient is 3 and the remainder
    // 1.
    for (int bit = BitLength() - 1; bit >= 0; --bit) {
        r <<= 1;
        if (TestBit(bit))
            r.m_words[0] |= 1;
        // Before each shift r is below the divisor. After the shift it is below twice the divisor,
        // so one subtraction is enough.
        if (r >= divisor) {
            r -= divisor;
            q.SetBit(bit);
        }
    }
    quotient = q;
    remainder = r;
    return true;
}

UInt128 UInt128::operator/(const UInt128& divisor) const
{
    UInt128 quotient, remainder;
    Divide(divisor, quotient, remainder);
    return quotient;
}

UInt128 UInt128::operator%(const UInt128& divisor) const
{
    UInt128 quotient, remainder;
    Divide(divisor, quotient, remainder);
    return remainder;
}

UInt128 UInt128::Sqrt() const
{
    // 0 and 1 are their own roots, and would make the first guess 0.
    if (*this < Two())
        return *this;
    // Newton's iteration from the value shifted right by half its bit length. One step from any
    // positive guess lands at or above the root; from there the guesses fall until they stop.
    UInt128 guess = *this >> (BitLength() / 2);
    // For 10, the first guess is 10 >> 2 = 2. This step gives (2 + 5) / 2 = 3, and the loop's (3 +
    // 3) / 2 = 3 does not fall, so the result is 3.
    guess = (guess + *this / guess) >> 1;
    for (;;) {
        UInt128 next = (guess + *this / guess) >> 1;
        if (next >= guess)
            return guess;
        guess = next;
    }
}
