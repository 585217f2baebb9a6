// The scan of one block for a pattern: a vector filter on the pattern's two rarest bytes at
// their distances, each candidate then compared whole, in as wide vectors as the processor
// has. Case folding is part of the filter and of the comparison, so a block is never copied.
#pragma once

#include <cstdint>
#include <vector>

// The ways the search can scan a block. Plain is the byte scan that needs no vectors.
enum class SearchKernel { Plain, Vector16, Vector32 };

// Those this processor runs, Plain first and the widest last.
std::vector<SearchKernel> SupportedSearchKernels();

// A pattern prepared for the vector scan. `pattern` is folded already when `fold` is set.
class VectorNeedle {
public:
    VectorNeedle(const uint8_t* pattern, uint32_t length, bool fold);

    // The first (forward) or last match in [block, block + length), at `position`.
    bool Find(SearchKernel kernel, bool forward, const uint8_t* block, uint64_t blockLength,
              uint64_t& position) const;

    // Whether the pattern matches at `at`.
    bool Matches(const uint8_t* at) const;

    const uint8_t* pattern;
    uint32_t length;
    bool fold;
    // The two bytes the filter compares: their places in the pattern, their values, and the
    // bit a letter's other case differs in (0 for other bytes or when case matters).
    uint32_t firstAt = 0, secondAt = 0;
    uint8_t first = 0, second = 0, firstCase = 0, secondCase = 0;
};

// How common a byte value tends to be in files (higher is more common); it only picks the
// bytes a scan looks for, never what is found.
int ByteCommonness(uint8_t b);
