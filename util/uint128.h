// An unsigned 128-bit integer of four 32-bit words, least significant first, with the
// arithmetic, bit and comparison operators and an integer square root.
#pragma once

#include <cstdint>

class UInt128 {
public:
    UInt128(uint32_t value = 0) : m_words{value, 0, 0, 0} {}
    // From words, the least significant first.
    static UInt128 FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);

    static const UInt128& Zero();
    static const UInt128& One();
    static const UInt128& Two();

    uint32_t Word(int index) const { return m_words[index]; }
    // The number of significant bits (0 for 0).
    int BitLength() const;

    UInt128 operator<<(unsigned count) const;
    UInt128 operator>>(unsigned count) const;
    UInt128& operator<<=(unsigned count);
    UInt128& operator>>=(unsigned count);

    UInt128 operator+(const UInt128& other) const;
    UInt128 operator-(const UInt128& other) const;
    UInt128& operator+=(const UInt128& other);
    UInt128& operator-=(const UInt128& other);
    UInt128& operator++();
    UInt128 operator++(int);
    UInt128& operator--();
    UInt128 operator--(int);

    bool operator==(const UInt128& other) const;
    bool operator!=(const UInt128& other) const { return !(*this == other); }
    bool operator<(const UInt128& other) const;
    bool operator>(const UInt128& other) const { return other < *this; }
    bool operator<=(const UInt128& other) const { return !(other < *this); }
    bool operator>=(const UInt128& other) const { return !(*this < other); }

    UInt128 operator&(const UInt128& other) const;
    UInt128 operator|(const UInt128& other) const;
    UInt128 operator^(const UInt128& other) const;
    UInt128 operator~() const;
    UInt128& operator&=(const UInt128& other);
    UInt128& operator|=(const UInt128& other);
    UInt128& operator^=(const UInt128& other);
    // Two's complement.
    UInt128 operator-() const;

    // Products wrap modulo 2^128.
    UInt128 operator*(const UInt128& other) const;
    UInt128& operator*=(const UInt128& other);
    // Quotient and remainder. Returns false, with a quotient of all ones and the dividend as
    // remainder, for a divisor of 0.
    bool Divide(const UInt128& divisor, UInt128& quotient, UInt128& remainder) const;
    UInt128 operator/(const UInt128& divisor) const;
    UInt128 operator%(const UInt128& divisor) const;

    // The largest integer whose square does not pass the value.
    UInt128 Sqrt() const;

private:
    bool TestBit(int bit) const { return (m_words[bit / 32] >> (bit % 32)) & 1; }
    void SetBit(int bit) { m_words[bit / 32] |= 1u << (bit % 32); }

    uint32_t m_words[4];
};
