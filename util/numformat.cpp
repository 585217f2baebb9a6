/*
 * Turns numbers into text and text into numbers, and does both without locale effects. Digit
 * output in bases 2 to 16 goes through WriteDigits, which the grouped forms call once per group.
 * Floating-point text comes from printf conversions inside FormatC, which holds the thread in the
 * "C" locale for the call. Parsing goes from a public entry through stripping characters, then
 * GetNumberBase to find the base and drop its marker, then ConvertDigits for sign and magnitude
 * with an overflow check, then ParseWithBase to fold a minus sign into the unsigned range. The
 * only shared state is the "C" locale, made once, and constant tables.
 */
#include "util/numformat.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <locale.h>

namespace {

// Indexed by a digit value below 16, so base-16 digits come out upper case.
const char kDigits[] = "0123456789ABCDEF";

// Built at compile time with every entry starting at 0, so any byte that is no hexadecimal digit
// maps to 0, the same as '0'. Lower-case letters get the values of the upper-case ones by
// offsetting the index.
constexpr std::array<uint8_t, 256> MakeHexDigitValues()
{
    std::array<uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        table[c] = static_cast<uint8_t>(c - 'A' + 10);
        table[c - 'A' + 'a'] = static_cast<uint8_t>(c - 'A' + 10);
    }
    return table;
}

bool IsDigitBase(unsigned base) { return base >= 2 && base <= 16; }

// Fills from the right end: position count - 1 gets value % base, and each step divides, so 255 in
// base 16 with count 4 gives "00FF" and with count 1 only "F". A count of 0 or less writes
// nothing; a base outside 2..16 trips the assertion and is then written as base 16.
template <class Char>
void WriteDigits(uint64_t value, Char* buffer, unsigned base, int count)
{
    wxASSERT_MSG(IsDigitBase(base), "digit base out of range");
    if (!IsDigitBase(base))
        base = 16;
    for (int i = count - 1; i >= 0; --i) {
        buffer[i] = static_cast<Char>(kDigits[value % base]);
        value /= base;
    }
}

// Switches the calling thread to the "C" locale for as long as it lives, so that printf-style
// floating-point conversions always use "." whatever locale the program has set.
class CNumericLocale {
public:
    // uselocale returns the thread's previous locale, and the destructor puts it back, so nested
    // instances unwind in order.
    CNumericLocale() : m_previous(uselocale(CLocale())) {}
    ~CNumericLocale() { uselocale(m_previous); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    // Made once and kept for the life of the process. If it cannot be made, uselocale(0)
    // leaves the thread's locale as it is.
    static locale_t CLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return cLocale;
    }

    locale_t m_previous;
};

// printf into a std::string in the "C" locale.
template <class... Args>
std::string FormatC(const char* format, Args... args)
{
    // The guard lives until return, so both snprintf calls run in the "C" locale.
    CNumericLocale cLocale;
    char buffer[512];
    int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length < 0)
        return std::string();
    // snprintf returns the full length even when it truncated, so a text of 512 characters or more
    // is formatted again into a string of exactly length + 1; the extra slot takes the terminator,
    // and the resize drops it.
    if (static_cast<size_t>(length) < sizeof buffer)
        return std::string(buffer, length);
    std::string text(length + 1, '\0');
    std::snprintf(&text[0], text.size(), format, args...);
    text.resize(length);
    return text;
}

// Widens each byte to one wchar_t and writes no terminator. The buffer must hold text.size()
// characters; every caller here passes printf output, which is ASCII.
void CopyAscii(const std::string& text, wchar_t* buffer)
{
    for (size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<unsigned char>(text[i]);
}

// Scientific text shared by singles and doubles: `exponentDigits` is 2 for a single, 3 for a
// double. `value` is finite and not zero.
int FormatScientific(bool negative, double magnitude, wchar_t* buffer, int digits,
                     int exponentDigits)
{
    // Clamping to 1..17 keeps the precision passed to "%.*e" between 0 and 16.
    if (digits < 1)
        digits = 1;
    if (digits > 17)
        digits = 17;
    // "%.*e" rounds to `digits` significant digits: "d[.ddd]e±XX".
    std::string text = FormatC("%.*e", digits - 1, magnitude);
    // Example: 1.5 with 4 digits gives "1.500e+00"; the mantissa becomes "1500" without its point,
    // and the exponent is 0. The point is put back after the first digit below, so a rounding
    // carry such as 9.99 to "1.0e+01" still leaves one digit before it.
    size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    int exponent = std::atoi(text.c_str() + e + 1);
    int magnitudeOfExponent = exponent < 0 ? -exponent : exponent;

    std::string out;
    out += negative ? '-' : ' ';
    out += mantissa[0];
    out += '.';
    out.append(mantissa, 1, std::string::npos);
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    std::string expDigits = std::to_string(magnitudeOfExponent);
    // printf writes at least two exponent digits; padding brings them to `exponentDigits`, so a
    // double's exponent 5 becomes "005", while 308 needs no padding.
    if (static_cast<int>(expDigits.size()) < exponentDigits)
        expDigits.insert(0, exponentDigits - expDigits.size(), '0');
    out += expDigits;
    CopyAscii(out, buffer);
    return static_cast<int>(out.size());
}

// Uses the same leading sign column as FormatScientific.
int FormatSpecial(bool negative, const char* word, wchar_t* buffer)
{
    std::string out(1, negative ? '-' : ' ');
    out += word;
    CopyAscii(out, buffer);
    return static_cast<int>(out.size());
}

// Drops every character of `text` that occurs anywhere in `removed` and keeps the order; an empty
// `removed` returns a copy.
wxString WithoutChars(const wxString& text, const wxString& removed)
{
    wxString result;
    result.reserve(text.length());
    for (wxUniChar c : text)
        if (removed.Find(c) == wxNOT_FOUND)
            result += c;
    return result;
}

// A number text's sign and magnitude: an optional "+" or "-", then digits in `base`. Fails
// for a text without digits, with a character that is no digit of the base, or with a
// magnitude above `maximum`.
bool ConvertDigits(const wxString& text, int base, uint64_t maximum, bool& negative,
                   uint64_t& magnitude)
{
    size_t i = 0;
    negative = false;
    // Only one sign is taken here; a second one reaches the digit loop and fails there.
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A text that is empty or only a sign has no digits and fails.
    if (i == text.length())
        return false;
    magnitude = 0;
    for (; i < text.length(); ++i) {
        wxUniChar c = text[i];
        if (!c.IsAscii())
            return false;
        char ch = static_cast<char>(c.GetValue());
        // Letters give 10..35 regardless of case; any at or above the base is rejected by the
        // check below.
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            digit = (ch | 0x20) - 'a' + 10;
        else
            return false;
        // The check keeps magnitude * base + digit within `maximum`. With maximum 0xFFFFFFFF and
        // base 10, magnitude 429496729 takes the digit 5 (limit (4294967295 - 5) / 10 = 429496729)
        // but fails with 6 (limit 429496728).
        if (digit >= base || magnitude > (maximum - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    return true;
}

bool ParseSignedWithBase(const wxString& text, uint64_t maximum, bool& negative,
                         uint64_t& magnitude)
{
    wxString rest;
    // The base marker is removed before the sign is read, so the sign must follow a prefix, as in
    // "0x-1F", or come before a suffix, as in "-1Fh"; "-0x1F" reads as base 10 and fails at 'x'.
    int base = GetNumberBase(text, rest);
    return ConvertDigits(rest, base, maximum, negative, magnitude);
}

// An unsigned number up to `maximum` (all ones); a "-" gives the value negated modulo
// maximum + 1, as the run time's unsigned conversions do.
bool ParseWithBase(const wxString& text, uint64_t maximum, uint64_t& value)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseSignedWithBase(text, maximum, negative, magnitude))
        return false;
    // Masking with an all-ones `maximum` reduces modulo maximum + 1. With 0xFFFFFFFF, "-1" gives
    // magnitude 1 and value 0xFFFFFFFF, and "-0" gives 0.
    value = negative ? (0 - magnitude) & maximum : magnitude;
    return true;
}

bool ParseUInt32Stripped(const wxString& stripped, uint32_t& value)
{
    uint64_t converted;
    if (!ParseWithBase(stripped, 0xFFFFFFFFu, converted))
        return false;
    value = static_cast<uint32_t>(converted);
    return true;
}

// The characters that ParseUInt32 and ParseInt32 strip, so "1 000_000" reads as 1000000.
const wxString kBlankAndUnderscore = " _";

} // namespace

const std::array<uint8_t, 256> HexDigitValues = MakeHexDigitValues();

void FormatDigits(uint32_t value, wchar_t* buffer, unsigned base, int count)
{
    WriteDigits<wchar_t>(value, buffer, base, count);
}

void FormatDigits64(uint64_t value, wchar_t* buffer, unsigned base, int count)
{
    WriteDigits<wchar_t>(value, buffer, base, count);
}

void FormatDigits64A(uint64_t value, char* buffer, unsigned base, int count)
{
    WriteDigits<char>(value, buffer, base, count);
}

// Counts divisions until the value drops below the base: 255 in base 16 gives 2, and 0 still
// counts as one digit.
int CountDigits(uint64_t value, int base)
{
    if (base < 2)
        return -1;
    int count = 1;
    while (value >= static_cast<uint64_t>(base)) {
        value /= base;
        ++count;
    }
    return count;
}

int FormatGroupedDigits(uint64_t value, wchar_t* buffer, size_t bufferSize, int base, int digits)
{
    int groupWidth;
    uint32_t modulus;
    wchar_t separator;
    switch (base) {
    case 2: groupWidth = 8; modulus = 256; separator = ' '; break;
    case 10: groupWidth = 3; modulus = 1000; separator = ','; break;
    case 16: groupWidth = 4; modulus = 65536; separator = ' '; break;
    default: return 0;
    }
    // A `digits` above the value's own count pads with leading zeros. A smaller one drops the high
    // digits, because each group writes only its width and the rest of the value is discarded.
    if (digits <= 0)
        digits = CountDigits(value, base);
    int groups = (digits + groupWidth - 1) / groupWidth;
    int length = digits + groups - 1;
    // The length counts one separator between each pair of groups but not the terminator, so the
    // buffer needs one more slot than the length.
    if (!buffer)
        return length;
    if (static_cast<size_t>(length) >= bufferSize)
        return 0;

    int position = length;
    buffer[position] = 0;
    for (int group = 0; group < groups; ++group) {
        bool leftmost = group == groups - 1;
        // Groups are written right to left, and only the leftmost may be short. Example: 0x12345
        // in base 16 has 5 digits, so 2 groups and length 6. The first pass writes 0x2345 as
        // "2345" at positions 2..5 and a blank at 1; the second writes the remaining 1 as one
        // digit at 0, giving "1 2345".
        int width = leftmost && digits % groupWidth != 0 ? digits % groupWidth : groupWidth;
        position -= width;
        FormatDigits(static_cast<uint32_t>(value % modulus), buffer + position, base, width);
        value /= modulus;
        if (!leftmost)
            buffer[--position] = separator;
    }
    return length;
}

wxString FormatGroupedNumber(uint64_t value, int base, int digits)
{
    // With `digits` 0 the longest text is 64 binary digits, 7 blanks and a terminator, which fits.
    // A failure returns length 0 and so an empty string.
    wchar_t buffer[99];
    int length = FormatGroupedDigits(value, buffer, sizeof buffer / sizeof buffer[0], base, digits);
    return wxString(buffer, length);
}

wxString FormatDecimalGrouped(uint64_t value) { return FormatGroupedNumber(value, 10); }

wxString ToHexString(uint64_t value) { return FormatGroupedNumber(value, 16); }

wxString ToBinaryString(uint64_t value) { return FormatGroupedNumber(value, 2); }

wxString FormatInt64Grouped(int64_t value)
{
    if (value >= 0)
        return FormatDecimalGrouped(static_cast<uint64_t>(value));
    // Negated as unsigned so that the smallest value keeps its magnitude.
    return "-" + FormatDecimalGrouped(0 - static_cast<uint64_t>(value));
}

wxString FormatNumberBases(uint64_t value, int mode)
{
    switch (mode) {
    case 0: return FormatDecimalGrouped(value) + "d";
    case 1: return ToHexString(value) + "h";
    case 2: return FormatDecimalGrouped(value) + "d=" + ToHexString(value) + "h";
    // Octal is no grouped base, so it goes straight through printf in the "C" locale.
    case 3: return wxString(FormatC("%llo", static_cast<unsigned long long>(value))) + "o";
    case 4:
        return FormatDecimalGrouped(value) + "d=" + ToHexString(value) + "h=" +
               ToBinaryString(value) + "b";
    default: return wxString();
    }
}

wxString FormatByteSize(uint64_t size)
{
    if (size == 1)
        return "1 byte";
    if (size < 1024)
        return FormatDecimalGrouped(size) + " bytes";
    static const char kUnits[] = "kMGTPE";
    int power = 0;
    // Picks the largest unit whose count stays at or above 1, stopping at index 5, "E". Example:
    // 1536 stops at power 0 and gives 1.5, written "1.50 kB"; 1048575 gives 1023.999, which three
    // significant digits round to "1024 kB".
    while (power < 5 && (size >> (10 * (power + 1))) >= 1024)
        ++power;
    // The last division by 1024 is done in double so that it keeps its fraction; the bits shifted
    // out before it are dropped.
    double number = static_cast<double>(size >> (10 * power)) / 1024;
    wchar_t buffer[90];
    int length = FormatSignificant(buffer, sizeof buffer / sizeof buffer[0], number, 3);
    return wxString(buffer, length < 0 ? 0 : length) + " " + kUnits[power] + "B";
}

int FormatSignificant(wchar_t* buffer, size_t bufferSize, double x, int digits)
{
    int integerDigits = 1;
    double magnitude = std::fabs(x);
    if (magnitude > 0 && std::isfinite(magnitude)) {
        // integerDigits counts the digits before the point, taken from the integer part of log10.
        // For 15.27 that is log 1.18 and 2 digits, so the precision is 1 and the text "15.3".
        // Magnitudes below 10, and zero, NaN and infinity, count one digit, so 0.05 with 3 digits
        // gets 2 decimals and prints "0.05".
        double logPart = std::trunc(std::log10(magnitude));
        if (logPart >= 1)
            integerDigits = static_cast<int>(logPart) + 1;
    }
    // This check bounds the request before formatting; the second check catches texts made longer
    // by a sign or by rounding up to a new digit, as 999.6 with 3 digits becoming "1000".
    if (static_cast<size_t>(digits < 0 ? 0 : digits) + integerDigits >= bufferSize)
        return -1;
    int precision = digits > integerDigits ? digits - integerDigits : 0;
    std::string text = FormatC("%.*f", precision, x);
    if (text.size() >= bufferSize)
        return -1;
    CopyAscii(text, buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

// printf takes a negative precision as if none were given, so such a call gives six decimals
// without trimming.
wxString FormatDouble(double x, int precision)
{
    if (precision != 0)
        return wxString(FormatC("%.*f", precision, x));
    std::string text = FormatC("%f", x);
    // Trimming happens only after a point, so "100.000000" becomes "100" and not "1"; "inf" and
    // "nan" have no point and stay as they are.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return wxString(text);
}

int FormatFloatDigits(uint32_t bits, wchar_t* buffer, int digits)
{
    // Splits an IEEE 754 single into sign bit 31, 8 exponent bits and 23 fraction bits. Denormals
    // have exponent 0 with a nonzero fraction and go on to the scientific path. Only when both are
    // zero does the text read "0", and the sign of -0 is kept.
    bool negative = (bits >> 31) != 0;
    uint32_t exponent = (bits >> 23) & 0xFF;
    uint32_t fraction = bits & 0x7FFFFF;
    if (exponent == 0 && fraction == 0)
        return FormatSpecial(negative, "0", buffer);
    if (exponent == 0xFF)
        return FormatSpecial(negative, fraction != 0 ? "NaN" : "Inf", buffer);
    // memcpy reinterprets the bits, and widening a float to double is exact, so the digits are
    // those of the single.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return FormatScientific(negative, std::fabs(static_cast<double>(value)), buffer, digits, 2);
}

int FormatDoubleDigits(double value, wchar_t* buffer, int digits)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The same split for a double: 11 exponent bits and 52 fraction bits; its exponent is padded
    // to three digits.
    bool negative = (bits >> 63) != 0;
    uint64_t exponent = (bits >> 52) & 0x7FF;
    uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
    if (exponent == 0 && fraction == 0)
        return FormatSpecial(negative, "0", buffer);
    if (exponent == 0x7FF)
        return FormatSpecial(negative, fraction != 0 ? "NaN" : "Inf", buffer);
    return FormatScientific(negative, std::fabs(value), buffer, digits, 3);
}

void IbmToIeeeFloat(float* output, const void* input, size_t count)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    for (size_t i = 0; i < count; ++i, bytes += 4) {
        uint32_t word = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                        (uint32_t(bytes[2]) << 8) | bytes[3];
        uint32_t sign = word & 0x80000000u;
        uint32_t fraction = word & 0x00FFFFFFu;
        uint32_t result = sign;
        // A zero fraction gives a signed zero whatever the exponent.
        if (fraction != 0) {
            // Each number holds a sign, a 7-bit exponent of 16 biased by 64 and a 24-bit fraction
            // below 1. 4 * E - 130 is the biased single exponent when the fraction's top bit is
            // set, and each shift that normalises it lowers it by one. Example: bytes 41 10 00 00
            // give E = 65 and exponent 130; the fraction 0x100000 needs 3 shifts to reach bit 31,
            // which gives 127 and mantissa 0, so 0x3F800000, that is 1.0.
            int exponent = 4 * static_cast<int>((word >> 24) & 0x7F) - 130;
            uint32_t normalised = fraction << 8;
            while ((normalised & 0x80000000u) == 0) {
                normalised <<= 1;
                --exponent;
            }
            // Exponents 1..254 give a normal number whose mantissa drops the implicit top bit.
            // From 0 down to -24 the value is shifted into a denormal. Below that only the sign
            // remains.
            if (exponent >= 255)
                result |= 0x7F800000u;
            else if (exponent >= 1)
                result |= (uint32_t(exponent) << 23) | ((normalised >> 8) & 0x7FFFFFu);
            else if (exponent >= -24)
                // 64 bits wide: the shift reaches 33 bits, and the excess must give 0.
                result |= static_cast<uint32_t>(uint64_t(normalised) >> (9 - exponent));
        }
        std::memcpy(&output[i], &result, sizeof result);
    }
}

// Prefixes are tried before suffixes, so "0x1b" is hexadecimal, while a bare "1b" reads as binary
// 1 and "12d" as decimal 12.
int GetNumberBase(const wxString& text, wxString& rest)
{
    static const char* const kHexPrefixes[] = {"0x", "0X", "h", "x", "$", "#", "&H", "&h"};
    for (const char* prefix : kHexPrefixes)
        if (text.StartsWith(prefix, &rest))
            return 16;
    if (text.StartsWith("0o", &rest) || text.StartsWith("0O", &rest))
        return 8;
    if (text.StartsWith("0b", &rest) || text.StartsWith("0B", &rest))
        return 2;
    if (!text.empty()) {
        static const struct {
            char suffix;
            int base;
        } kSuffixes[] = {{'h', 16}, {'d', 10}, {'o', 8}, {'b', 2}};
        wxUniChar last = text.Last();
        for (const auto& entry : kSuffixes)
            if (last == entry.suffix) {
                rest = text.Left(text.length() - 1);
                return entry.base;
            }
    }
    if (text.StartsWith("d", &rest))
        return 10;
    if (text.StartsWith("b", &rest))
        return 2;
    // With no marker the whole text is base 10, any sign included.
    rest = text;
    return 10;
}

bool ParseUInt32(const wxString& text, uint32_t& value)
{
    // The characters are stripped before the base is looked for, so "0x FF_FF" reads as 0xFFFF.
    return ParseUInt32Stripped(WithoutChars(text, kBlankAndUnderscore), value);
}

bool ParseInt(const wxString& text, int& value)
{
    uint32_t converted;
    if (!ParseUInt32(text, converted))
        return false;
    value = static_cast<int>(converted);
    return true;
}

bool ParseInt32(const wxString& text, int32_t& value)
{
    wxString stripped = WithoutChars(text, kBlankAndUnderscore);
    // The leading "-" is taken off before the base is looked for, so "-0x10" gives -16 here. The
    // length check leaves a lone "-" as the rest, which then fails for having no digits.
    bool negative = stripped.length() > 1 && stripped[0] == '-';
    const wxString rest = negative ? stripped.Mid(1) : stripped;
    bool restNegative = false;
    uint64_t magnitude = 0;
    // A positive number reads as ParseUInt32 does, its 32 bits kept (0xFFFFFFFF is -1); a
    // negative one must be a value of the type. One sign at most.
    if (!ParseSignedWithBase(rest, 0xFFFFFFFFu, restNegative, magnitude) ||
        (negative && (restNegative || rest[0] == '+')))
        return false;
    negative = negative || restNegative;
    // A magnitude of 2^31 is accepted only when negative, for -2147483648, and negating in 64 bits
    // keeps that step from overflowing 32 bits.
    if (negative && magnitude > uint64_t{1} << 31)
        return false;
    value = negative ? static_cast<int32_t>(0 - static_cast<int64_t>(magnitude))
                     : static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    return true;
}

bool ParseUInt64(const wxString& text, uint64_t& value)
{
    // Removing ":" and "," as well lets grouped decimal text such as "1,234,567" parse back.
    return ParseWithBase(WithoutChars(text, " _:,"), std::numeric_limits<uint64_t>::max(),
                         value);
}

bool ParseByteValue(const wxString& text, uint8_t& value)
{
    if (text.empty())
        return false;
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    // The literal is tried first, so "'1'" gives 49, the character's code, and not 1.
    if (ParseCharLiteral(trimmed, value))
        return true;
    uint64_t converted;
    // A minus sign wraps modulo 2^32 before the below-256 check, so "-1" becomes 0xFFFFFFFF and
    // fails.
    if (!ParseWithBase(trimmed, 0xFFFFFFFFu, converted) || converted >= 256)
        return false;
    value = static_cast<uint8_t>(converted);
    return true;
}

bool ParseCharLiteral(const wxString& text, uint8_t& value)
{
    // The quoted character is taken as it is, a quote included: "'''" gives 39.
    if (text.length() == 3 && text[0] == '\'' && text[2] == '\'') {
        value = static_cast<uint8_t>(text[1].GetValue() & 0xFF);
        return true;
    }
    // Escapes other than b, n, r and t give the escaped character itself, so an escaped backslash
    // gives 92.
    if (text.length() == 4 && text[0] == '\'' && text[1] == '\\' && text[3] == '\'') {
        wxUniChar c = text[2];
        if (c == 'b')
            value = 8;
        else if (c == 'n')
            value = 10;
        else if (c == 'r')
            value = 13;
        else if (c == 't')
            value = 9;
        else
            value = static_cast<uint8_t>(c.GetValue() & 0xFF);
        return true;
    }
    value = 255;
    return false;
}

int ParseNumberOrZero(const wxString& text)
{
    int value;
    // The text "0" and a text that is no number both give 0.
    return ParseInt(text, value) ? value : 0;
}

size_t ReverseBytes(void* buffer, size_t n)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // Swaps mirrored pairs up to the middle; an odd count leaves the centre byte in place, so 5
    // bytes take 2 swaps.
    for (size_t i = 0; i < n / 2; ++i)
        SwapByte(bytes[i], bytes[n - 1 - i]);
    return n / 2;
}

wxString ColourToString(unsigned red, unsigned green, unsigned blue)
{
    return wxString::Format("%u %u %u", red, green, blue);
}
