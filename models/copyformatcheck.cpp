/*
 * Reads numbers from the copy-format dialog's boxes and names the first problem with the record
 * they build.
 */
#include "models/copyformatcheck.h"

#include <climits>
#include <cwchar>

int LeadingInteger(const wxString& text)
{
    const wxWCharBuffer wide = text.wc_str();
    // wcstol already clamps past the range of long; a long wider than int is clamped again below,
    // so "99999999999" gives INT_MAX.
    long value = std::wcstol(wide.data(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

wxString CopyFormatProblem(const CopyFormat& format)
{
    // Checks run in order and only the first failure is told.
    if (format.format < CopyFormat::RawString || format.format > CopyFormat::SameAsCurrentPane)
        return "Choose a format.";
    if (format.format == CopyFormat::Integers) {
        if (format.base < 2 || format.base > 16)
            return "The number base must be from 2 to 16.";
        if (format.wordSize < 1 || format.wordSize > 8)
            return "The word size must be from 1 to 8.";
    }
    // A zero word size passes, as ApplyLimits picks the default.
    if (format.format == CopyFormat::CCode && format.wordSize != 0 &&
        !IsWordSizeOf(format.format, format.wordSize))
        return "The word size of C code must be 1, 2, 4 or 8.";
    if (format.format == CopyFormat::Floats && format.wordSize != 0 &&
        !IsWordSizeOf(format.format, format.wordSize))
        return "The word size of floats must be 4 or 8.";
    if (format.wordsPerLine < 0)
        return "Words per line cannot be negative.";
    return wxString();
}
