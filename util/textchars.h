// Which bytes count as text: 9, 10, 13 and 32 to 126. The string collector, the string view,
// the structure view and the binary-character search share this one table.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<bool, 256> kTextChars;

inline bool IsTextChar(uint8_t byte) { return kTextChars[byte]; }
