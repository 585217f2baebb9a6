/*
 * Turns an offset into the address text of the hex view. The pointer overload either measures the
 * text (no buffer) or writes it with a terminator. The wxString overload calls it twice: first to
 * learn the length, then with a buffer one slot longer.
 */
#include "models/formataddress.h"

#include <vector>

#include "settings/viewsettings.h"
#include "util/numformat.h"

int FormatAddress(const ViewSettings& settings, uint64_t docStart, uint64_t offset,
                  wchar_t* buffer, size_t bufferSize)
{
    uint64_t address = settings.bAbsoluteAddresses ? SaturatingAdd64(offset, docStart) : offset;
    if (settings.bPrettyAddress) {
        int length = FormatGroupedDigits(address, buffer, bufferSize, settings.iAddressBase,
                                         settings.iAddressDigits);
        if (length > 0)
            return length;
        if (buffer && bufferSize >= 3) {
            buffer[0] = buffer[1] = L'?';
            buffer[2] = 0;
        }
        return 2;
    }
    int digits = settings.iAddressDigits;
    if (!buffer)
        return digits;
    // Plain digits need their count plus a terminator. With 8 digits, a 9-slot buffer fits, while
    // an 8-slot one returns 0 and is left untouched.
    if (bufferSize < size_t(digits) + 1)
        return 0;
    FormatDigits64(address, buffer, unsigned(settings.iAddressBase), digits);
    buffer[digits] = 0;
    return digits;
}

wxString FormatAddress(const ViewSettings& settings, uint64_t docStart, uint64_t offset)
{
    // The measured length plus one gives room for the terminator that the pointer overload writes.
    std::vector<wchar_t> buffer(size_t(FormatAddress(settings, docStart, offset, nullptr, 0)) + 1);
    int length = FormatAddress(settings, docStart, offset, buffer.data(), buffer.size());
    return wxString(buffer.data(), size_t(length));
}
