/*
 * Runs once during static initialisation: a zeroed 256-entry table with only the text bytes set.
 */
#include "util/textbytes.h"

const std::array<bool, 256> kTextBytes = [] {
    std::array<bool, 256> table{};
    for (int byte = 32; byte <= 126; ++byte)
        table[std::size_t(byte)] = true;
    table[9] = table[10] = table[13] = true;
    return table;
}();
