// The first byte of a UTF-8 sequence: how long the sequence is and what may follow it.
#pragma once

#include <cstdint>

// The length (2 to 4) of the sequence that `lead` starts, with the range its second byte must
// lie in, which rules out overlong forms, surrogates and values past U+10FFFF; 0 for a byte
// that starts no sequence of two or more.
inline int Utf8SequenceLength(uint8_t lead, uint8_t& low, uint8_t& high)
{
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
        return 4;
    }
    return 0;
}
