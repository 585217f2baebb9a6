/*
 * Finds a pattern in a block with SIMD by ranking byte values by how common they usually are,
 * anchoring the scan on the pattern's two rarest bytes, and checking each position where both
 * anchors match against the whole pattern. One included template builds the scan twice, 16 and 32
 * bytes wide, and only the wider one is compiled for AVX2. SupportedSearchKernels reports which
 * widths this processor runs.
 */
#include "document/searchkernel.h"

#include <cstring>

#include <immintrin.h>

namespace {

bool IsLowerLetter(uint8_t b)
{
    return b >= 'a' && b <= 'z';
}

uint8_t Fold(uint8_t b)
{
    return b >= 'A' && b <= 'Z' ? uint8_t(b | 0x20) : b;
}

// The scan, once in SSE2 (which every x86-64 processor has) and once in AVX2.
#define OHEX_SCAN_WIDTH 16
#define OHEX_SCAN_NAME Scan16
#include "document/searchscan.inc"
#undef OHEX_SCAN_WIDTH
#undef OHEX_SCAN_NAME

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// Only the functions from this include get the AVX2 target; the pop keeps the rest of the file
// free of AVX2 instructions.
#define OHEX_SCAN_WIDTH 32
#define OHEX_SCAN_NAME Scan32
#include "document/searchscan.inc"
#undef OHEX_SCAN_WIDTH
#undef OHEX_SCAN_NAME
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

} // namespace

int ByteCommonness(uint8_t b)
{
    static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz"; // most common first
    if (b == 0 || b == ' ')
        return 300;
    if (b == 0xFF || b == '\n' || b == '\r' || b == '\t')
        return 250;
    uint8_t lower = Fold(b);
    if (IsLowerLetter(lower)) {
        // Rank falls by 4 per place in kLetters: 'e' gives 240, 'z' gives 140 and 'E' gives 180.
        // strchr cannot return null here, since lower is always a to z.
        int rank = 240 - 4 * static_cast<int>(std::strchr(kLetters, lower) - kLetters);
        return lower == b ? rank : rank - 60; // capitals are rarer
    }
    if ((b >= '0' && b <= '9') || b == ',' || b == '.')
        return 150;
    if (b < 0x20)
        return 120 - b; // small numbers are common in binary structures
    if (b < 0x80)
        return 90;
    return 40;
}

std::vector<SearchKernel> SupportedSearchKernels()
{
    std::vector<SearchKernel> kernels = {SearchKernel::Plain, SearchKernel::Vector16};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(SearchKernel::Vector32);
    return kernels;
}

VectorNeedle::VectorNeedle(const uint8_t* bytes, uint32_t count, bool folded)
    : pattern(bytes), length(count), fold(folded)
{
    if (length == 0)
        return;
    // A lower score means rarer; on a tie the earlier index is kept.
    for (uint32_t i = 1; i < length; ++i)
        if (ByteCommonness(pattern[i]) < ByteCommonness(pattern[firstAt]))
            firstAt = i;
    // With a one-byte pattern, secondAt stays equal to firstAt.
    secondAt = firstAt;
    for (uint32_t i = 0; i < length; ++i)
        if (i != firstAt && (secondAt == firstAt ||
                             ByteCommonness(pattern[i]) < ByteCommonness(pattern[secondAt])))
            secondAt = i;
    first = pattern[firstAt];
    second = pattern[secondAt];
    // This is 0x20 only when folding and the anchor is a lowercase letter; Find picks the folding
    // scan variant only when either mask is set.
    firstCase = fold && IsLowerLetter(first) ? 0x20 : 0;
    secondCase = fold && IsLowerLetter(second) ? 0x20 : 0;
}

bool VectorNeedle::Matches(const uint8_t* at) const
{
    if (!fold)
        return std::memcmp(at, pattern, length) == 0;
    // Under folding the pattern must already be lowercase, since only the block's bytes are
    // folded.
    for (uint32_t i = 0; i < length; ++i)
        if (Fold(at[i]) != pattern[i])
            return false;
    return true;
}

bool VectorNeedle::Find(SearchKernel kernel, bool forward, const uint8_t* block,
                        uint64_t blockLength, uint64_t& position) const
{
    if (length == 0 || blockLength < length)
        return false;
    // Counts the start offsets: a 10-byte block and a 4-byte pattern give 7.
    const uint64_t candidates = blockLength - length + 1;
    const bool folds = (firstCase | secondCase) != 0;
    switch (kernel) {
    case SearchKernel::Vector32:
        return (folds ? Scan32<true> : Scan32<false>)(*this, forward, block, candidates, position);
    // Any kernel other than Vector32, Plain included, takes the 16-byte scan.
    default:
        return (folds ? Scan16<true> : Scan16<false>)(*this, forward, block, candidates, position);
    }
}
