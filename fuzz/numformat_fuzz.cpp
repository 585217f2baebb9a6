// Number texts: every parser of the number fields on the text, and the formatters on values
// taken from the input's front (they show document bytes), with grouped texts read back.
// Layout: an 8-byte value, 8 bytes of a double, 4 parameter bytes, then the text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support.h"
#include "util/numformat.h"

namespace {

void CheckParsers(const wxString& text)
{
    wxString rest;
    const int base = GetNumberBase(text, rest);
    FUZZ_CHECK(base == 2 || base == 8 || base == 10 || base == 16);
    FUZZ_CHECK(rest.length() <= text.length());

    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int32_t i32 = 0;
    int i = 0;
    uint8_t byte = 0;
    const bool ok32 = ParseUInt32(text, u32);
    const bool ok64 = ParseUInt64(text, u64);
    const bool ok = ParseInt32(text, i32);
    // A number that does not fit is refused, never taken as another: the narrower parsers
    // take only what the wider one reads as the same number.
    if (text.find_first_of(":,") == wxString::npos) {
        if (ok32)
            FUZZ_CHECK(ok64 && uint32_t(u64) == u32);
        const bool unsignedText = text.find('-') == wxString::npos;
        if (unsignedText && ok64 && u64 <= 0xFFFFFFFFu)
            FUZZ_CHECK(ok32 && u32 == u64);
        if (unsignedText && ok)
            FUZZ_CHECK(ok64 && u64 == uint64_t(uint32_t(i32)));
    }
    FUZZ_CHECK(ParseInt(text, i) == ok32);
    ParseByteValue(text, byte);
    if (!ParseCharLiteral(text, byte))
        FUZZ_CHECK(byte == 255);
    ParseNumberOrZero(text);
}

// Grouped texts read back as the value.
void CheckRoundTrips(uint64_t value)
{
    uint64_t back = 0;
    FUZZ_CHECK(ParseUInt64(FormatDecimalGrouped(value), back) && back == value);
    FUZZ_CHECK(ParseUInt64("0x" + ToHexString(value), back) && back == value);
    FUZZ_CHECK(ParseUInt64("0b" + ToBinaryString(value), back) && back == value);
    const uint32_t small = static_cast<uint32_t>(value);
    uint32_t back32 = 0;
    FUZZ_CHECK(ParseUInt32(ToHexString(small) + "h", back32) && back32 == small);
    for (int mode = 0; mode <= 5; ++mode)
        FormatNumberBases(value, mode);
    FormatInt64Grouped(static_cast<int64_t>(value));
    FormatByteSize(value);
}

void CheckFormatters(uint64_t value, double x, const uint8_t* parameters)
{
    const unsigned base = 2 + parameters[0] % 15;
    const int count = parameters[1] % 70;
    std::vector<wchar_t> digits(size_t(count) + 1);
    FormatDigits(static_cast<uint32_t>(value), digits.data(), base, count);
    FormatDigits64(value, digits.data(), base, count);
    std::vector<char> narrow(size_t(count) + 1);
    FormatDigits64A(value, narrow.data(), base, count);
    FUZZ_CHECK(CountDigits(value, int(base)) >= 1);

    // The buffers have exactly the size the functions are told or promised, so that the
    // address sanitizer sees any write past them.
    const int grouping[] = {2, 10, 16, 8};
    const int groupBase = grouping[parameters[2] % 4];
    const int groupDigits = parameters[3] % 100;
    const size_t bufferSize = parameters[1] % 100;
    const int length = FormatGroupedDigits(value, nullptr, 0, groupBase, groupDigits);
    if (bufferSize > 0) {
        std::vector<wchar_t> grouped(bufferSize, L'#');
        const int written = FormatGroupedDigits(value, grouped.data(), bufferSize, groupBase, groupDigits);
        FUZZ_CHECK(written == 0 || (written == length && grouped[size_t(written)] == 0));
        if (written == 0)
            FUZZ_CHECK(std::count(grouped.begin(), grouped.end(), L'#') == std::ptrdiff_t(bufferSize));
    }

    const int significant = int(parameters[2] % 40) - 5;
    std::vector<wchar_t> fixed(bufferSize);
    FormatSignificant(fixed.data(), bufferSize, x, significant);
    FormatDouble(x, int(parameters[3] % 40));

    const int scientific = int(parameters[0] % 24) - 3;
    const int clamped = scientific < 1 ? 1 : scientific > 17 ? 17 : scientific;
    std::vector<wchar_t> single(size_t(clamped) + 7);
    FUZZ_CHECK(FormatFloatDigits(static_cast<uint32_t>(value), single.data(), scientific) <=
               clamped + 7);
    std::vector<wchar_t> wide(size_t(clamped) + 7);
    FUZZ_CHECK(FormatDoubleDigits(x, wide.data(), scientific) <= clamped + 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* text = data;
    size_t textSize = size;
    const uint64_t value = TakeLE(text, textSize, 8);
    const uint64_t bits = TakeLE(text, textSize, 8);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    uint8_t parameters[4];
    for (uint8_t& p : parameters)
        p = static_cast<uint8_t>(TakeLE(text, textSize, 1));

    CheckParsers(FuzzText(data, size));
    CheckParsers(FuzzText(text, textSize));
    CheckRoundTrips(value);
    CheckFormatters(value, x, parameters);

    std::vector<float> singles(size / 4);
    IbmToIeeeFloat(singles.data(), data, singles.size());
    for (size_t k = 0; k < singles.size(); ++k)
        FUZZ_CHECK(std::signbit(singles[k]) == ((data[4 * k] & 0x80) != 0));
    uint8_t reversed[16];
    const size_t n = std::min(size, sizeof reversed);
    std::memcpy(reversed, data, n);
    FUZZ_CHECK(ReverseBytes(reversed, n) == n / 2);
    return 0;
}
