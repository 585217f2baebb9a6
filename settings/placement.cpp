/*
 * Parses and formats the window placement kept in the settings. ParsePlacement calls ReadNumber
 * five times on one shared position, then requires only blanks to follow and a positive width and
 * height; it fills `placement` only after every check passes. FormatPlacement writes the same five
 * fields in the same order, so its output parses again.
 */
#include "settings/placement.h"

#include <cstdlib>

namespace {

// Far beyond any screen; keeps a damaged value from making a window the toolkit cannot map.
constexpr long kLimit = 100000;

// Skips spaces and tabs, then takes an optional sign and at most seven digits; a sign with no
// digits fails.
bool ReadNumber(const wxString& text, size_t& pos, long& value)
{
    while (pos < text.length() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    size_t start = pos;
    if (pos < text.length() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;
    size_t digits = pos;
    while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9' && pos - digits < 7)
        ++pos;
    // A run longer than seven digits fails rather than being split in two: "12345678" stops after
    // seven with a digit still next.
    if (pos == digits || (pos < text.length() && text[pos] >= '0' && text[pos] <= '9'))
        return false;
    // The text from `start` includes the sign, so "-40" gives -40.
    value = std::strtol(text.substr(start, pos - start).utf8_str(), nullptr, 10);
    // `value` is already set here even when out of range, but the caller only copies its local
    // array after every number passes.
    return value >= -kLimit && value <= kLimit;
}

} // namespace

bool ParsePlacement(const wxString& text, WindowPlacement& placement)
{
    long values[5];
    size_t pos = 0;
    for (long& value : values)
        if (!ReadNumber(text, pos, value))
            return false;
    while (pos < text.length() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (pos != text.length() || values[2] <= 0 || values[3] <= 0)
        return false;
    placement.left = int(values[0]);
    placement.top = int(values[1]);
    placement.width = int(values[2]);
    placement.height = int(values[3]);
    // Any nonzero number counts as maximised, so "5" reads as true.
    placement.maximized = values[4] != 0;
    return true;
}

wxString FormatPlacement(const WindowPlacement& placement)
{
    return wxString::Format("%d %d %d %d %d", placement.left, placement.top, placement.width,
                            placement.height, placement.maximized ? 1 : 0);
}
