// Numbers to text and text to numbers: digits in bases up to 16, digit grouping, byte sizes,
// floating-point text, the parsers behind the number fields, conversion of base-16 mainframe
// floating point, byte reversal and saturating 64-bit arithmetic.
// Digits are upper case ("0123456789ABCDEF"). Floating-point text never follows the user's
// locale: the decimal separator is always ".".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <wx/string.h>

// Digit values of the 256 byte values: '0'..'9' give 0..9, 'A'..'F' and 'a'..'f' 10..15,
// everything else 0.
extern const std::array<uint8_t, 256> HexDigitValues;

// ---- Fixed-width digits ----
// Each writes exactly `count` digits of `value` in `base` (2..16), least significant last,
// leading zeros included and high digits dropped when `count` is too small. No terminator.
void FormatDigits(uint32_t value, wchar_t* buffer, unsigned base, int count);
void FormatDigits64(uint64_t value, wchar_t* buffer, unsigned base, int count);
void FormatDigits64A(uint64_t value, char* buffer, unsigned base, int count);

// ---- Counting and grouping ----
// The number of digits of `value` in `base` (1 for 0); -1 for a base below 2.
int CountDigits(uint64_t value, int base);
// Grouped digits: base 2 in groups of 8 separated by a blank, base 10 in groups of 3 separated
// by ",", base 16 in groups of 4 separated by a blank. `digits` 0 means as many as the value
// has. Writes the text and a terminator and returns its length. Without a buffer, only returns
// the length. Returns 0 and writes nothing when the length would not be smaller than
// `bufferSize`, and for any other base.
int FormatGroupedDigits(uint64_t value, wchar_t* buffer, size_t bufferSize, int base,
                        int digits = 0);
// The same as a string; empty for a base that is not grouped.
wxString FormatGroupedNumber(uint64_t value, int base, int digits = 0);
wxString FormatDecimalGrouped(uint64_t value); // 1234567 -> "1,234,567"
wxString ToHexString(uint64_t value);          // 74565 -> "1 2345"
wxString ToBinaryString(uint64_t value);       // 300 -> "1 00101100"
// Base 10 grouping with a leading "-" for a negative value.
wxString FormatInt64Grouped(int64_t value);
// 0: "<dec>d"; 1: "<hex>h"; 2: "<dec>d=<hex>h"; 3: "<octal>o" (ungrouped);
// 4: "<dec>d=<hex>h=<binary>b"; any other mode: empty.
wxString FormatNumberBases(uint64_t value, int mode);

// ---- Sizes and floating point ----
// "1 byte"; below 1024 "<grouped count> bytes"; from 1024 on three significant digits and a
// unit: "1.50 kB", "1024 kB", "1.00 MB", ... up to "EB".
wxString FormatByteSize(uint64_t size);
// Writes `x` with `digits` significant digits in fixed-point notation (at least the integer
// digits; 1.5 -> "1.50", 15.27 -> "15.3", 1023.99 -> "1024" for 3 digits) and a terminator.
// Returns the length, or -1 without writing when digits plus the integer digits reach
// `bufferSize`.
int FormatSignificant(wchar_t* buffer, size_t bufferSize, double x, int digits);
// With a precision other than 0, fixed-point with that many decimals; otherwise six decimals
// with trailing zeros and then a trailing "." removed (2.5 -> "2.5", 100 -> "100").
wxString FormatDouble(double x, int precision = 0);
// Scientific text with a sign column ("-" or a blank): " 1.500e+00" for a single, " 1.500e+000"
// for a double with 4 digits; zero gives the sign and "0", a NaN the sign and "NaN", an
// infinity the sign and "Inf". `digits` is 1..17 (clamped). Returns the length; writes no
// terminator. The buffer holds at least digits + 7 characters (the longest text).
int FormatFloatDigits(uint32_t bits, wchar_t* buffer, int digits);
int FormatDoubleDigits(double value, wchar_t* buffer, int digits);
// Converts `count` base-16 mainframe floating-point numbers, each 4 bytes stored big-endian at
// `input`, into IEEE 754 singles. Fractions are cut, not rounded; too small values become
// denormals or zero, too large ones infinity; the sign is always kept.
void IbmToIeeeFloat(float* output, const void* input, size_t count);

// ---- Parsing ----
// Each returns true only when the text holds at least one digit, every character was used and
// the number fits the parser's type: a number too large fails and never becomes another one.
//
// The base of a number text and the text without its base marker. First match wins:
// prefixes "0x" "0X" "h" "x" "$" "#" "&H" "&h" give 16; "0o" "0O" 8; "0b" "0B" 2;
// suffixes (lower case only) "h" 16, "d" 10, "o" 8, "b" 2; prefixes "d" 10, "b" 2;
// otherwise 10 and the whole text.
int GetNumberBase(const wxString& text, wxString& rest);
// Blanks and "_" are removed first. A leading "-" gives the wrapped-around value (the
// magnitude must fit 32 bits).
bool ParseUInt32(const wxString& text, uint32_t& value);
// As ParseUInt32, for callers that hold an int (the bits are kept).
bool ParseInt(const wxString& text, int& value);
// Blanks and "_" are removed first; a "-" gives the negative value, down to -2147483648.
// Without one, as ParseUInt32 with the bits kept: 0xFFFFFFFF and 4294967295 are -1.
bool ParseInt32(const wxString& text, int32_t& value);
// Blanks, "_", ":" and "," are removed first; otherwise as ParseUInt32, in 64 bits.
bool ParseUInt64(const wxString& text, uint64_t& value);
// A byte: blanks trimmed at both ends, then a character literal or a number below 256.
bool ParseByteValue(const wxString& text, uint8_t& value);
// 'c' gives c; '\x' gives 8 for b, 10 for n, 13 for r, 9 for t and x itself otherwise. The
// value is the low byte of the character. Anything else fails and sets the value to 255.
bool ParseCharLiteral(const wxString& text, uint8_t& value);
// The ParseInt value, or 0 when the text is not a number.
int ParseNumberOrZero(const wxString& text);

// ---- Byte order ----
// Reverses `n` bytes in place; returns n / 2.
size_t ReverseBytes(void* buffer, size_t n);
inline void SwapByte(uint8_t& a, uint8_t& b)
{
    uint8_t t = a;
    a = b;
    b = t;
}
inline uint32_t SwapBytes32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// ---- 64-bit arithmetic (none of these overflow) ----
// `step` must not be 0.
inline uint64_t RoundDown64(uint64_t value, uint32_t step) { return value - value % step; }
// a / b rounded up; `b` must not be 0.
inline uint32_t DivRoundUp(uint32_t a, uint32_t b) { return a / b + (a % b != 0 ? 1 : 0); }
inline uint64_t DivRoundUp64(uint64_t a, uint32_t b) { return a / b + (a % b != 0 ? 1 : 0); }
// `a` rounded up to a multiple of `b` (not 0); 0xFFFFFFFF when that multiple does not fit.
inline uint32_t RoundUp32(uint32_t a, uint32_t b)
{
    uint32_t quotient = DivRoundUp(a, b);
    if (quotient > std::numeric_limits<uint32_t>::max() / b)
        return std::numeric_limits<uint32_t>::max();
    return quotient * b;
}
// True when a + b fits in 64 bits.
inline bool CanAdd64(uint64_t a, uint64_t b) { return a <= std::numeric_limits<uint64_t>::max() - b; }
// a + b, or all ones when it would not fit.
inline uint64_t SaturatingAdd64(uint64_t a, uint64_t b)
{
    return CanAdd64(a, b) ? a + b : std::numeric_limits<uint64_t>::max();
}
// a + b neither overflows nor passes `limit`.
inline bool IsSumWithin(uint64_t a, uint64_t b, uint64_t limit)
{
    return CanAdd64(a, b) && a + b <= limit;
}
// a + b, or `limit` when the sum passes it or overflows.
inline uint64_t AddClamped(uint64_t a, uint64_t b, uint64_t limit)
{
    return IsSumWithin(a, b, limit) ? a + b : limit;
}
// a - b, or 0 when b > a.
inline uint64_t SubtractClamped(uint64_t a, uint64_t b) { return b > a ? 0 : a - b; }
inline bool IsAtLeast(uint64_t a, uint64_t b) { return a >= b; }
// True when the half-open ranges [start1, start1 + length1) and [start2, start2 + length2)
// share a byte. Ranges that would pass 2^64 end there; empty ranges overlap nothing.
inline bool RangesOverlap(uint64_t start1, uint64_t length1, uint64_t start2, uint64_t length2)
{
    if (length1 == 0 || length2 == 0)
        return false;
    return start2 >= start1 ? start2 - start1 < length1 : start1 - start2 < length2;
}

// ---- Colours ----
// "%d %d %d" of red, green and blue.
wxString ColourToString(unsigned red, unsigned green, unsigned blue);
// For any colour type with Red(), Green() and Blue(), such as wxColour.
template <class Colour>
wxString ColourToString(const Colour& colour)
{
    return ColourToString(colour.Red(), colour.Green(), colour.Blue());
}
