/*
 * Runs once during static initialisation: a zeroed 256-entry table with only the text bytes set.
 */
#include "util/textchars.h"

#include <cstddef>

const std::array<bool, 256> kTextChars = [] {
    std::array<bool, 256> table{};
    for (int b = 32; b <= 126; ++b)
        table[std::size_t(b)] = true;
    table[9] = table[10] = table[13] = true;
    return table;
}();
