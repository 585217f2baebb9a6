// Which bytes are text characters: 9, 10, 13 and 32 to 126. Every other byte is a binary
// character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

extern const std::array<bool, 256> kTextBytes;

inline bool IsTextByte(uint8_t byte) { return kTextBytes[byte]; }
