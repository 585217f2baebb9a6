#include "document/search.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "document/docview.h"
#include "document/hexdoc.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/userprompts.h"

namespace {

// HexDoc::Read takes 32-bit lengths; blocks for long patterns are read in pieces this size.
constexpr uint64_t kReadPiece = 0x40000000;

// The scan for a pattern's rarest byte gives way to a general search once, after every
// kHitsPerCheck occurrences of that byte that were not a match, they lie less than
// kMinHitDistance bytes apart on average: the scan then costs more than it skips.
constexpr uint64_t kHitsPerCheck = 64;
constexpr uint64_t kMinHitDistance = 48;

const CaseFoldTable& FoldTable()
{
    static const CaseFoldTable table;
    return table;
}

uint64_t LoadWord(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

void StoreWord(uint8_t* p, uint64_t word)
{
    std::memcpy(p, &word, 8);
}

// The table's mapping applied to the eight bytes of a word at once: a byte below 0x80 whose
// low seven bits lie in 'A'..'Z' gets bit 0x20. No sum carries into the next byte, because
// each adds at most 0x3F to a value of at most 0x7F.
uint64_t FoldWord(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t low7 = word & (0x7F * kOnes);
    uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    uint64_t aboveZ = low7 + (0x7F - 'Z') * kOnes;
    uint64_t upper = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
    return word | (upper >> 2);
}

// Copies `count` bytes, folding letters with kFold, last byte first with kReversed (then
// `target` must not overlap `source`; otherwise it may be `source` itself).
template <bool kFold, bool kReversed>
void CopyBytes(const uint8_t* source, size_t count, uint8_t* target)
{
    const CaseFoldTable& table = FoldTable();
    size_t words = count / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t word = kReversed ? __builtin_bswap64(LoadWord(source + count - 8 * (i + 1)))
                                  : LoadWord(source + 8 * i);
        StoreWord(target + 8 * i, kFold ? FoldWord(word) : word);
    }
    for (size_t i = 8 * words; i < count; ++i) {
        uint8_t byte = kReversed ? source[count - 1 - i] : source[i];
        target[i] = kFold ? table[byte] : byte;
    }
}

// How common a byte value tends to be in files, text and binaries alike (higher is more
// common). It only picks the byte a search scans for; what is found never depends on it.
int Commonness(uint8_t b)
{
    static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz"; // most common first
    if (b == 0 || b == ' ')
        return 300;
    if (b == 0xFF || b == '\n' || b == '\r' || b == '\t')
        return 250;
    uint8_t lower = FoldTable()[b];
    if (lower >= 'a' && lower <= 'z') {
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

std::unique_ptr<uint8_t[]> Allocate(uint64_t size)
{
    return std::unique_ptr<uint8_t[]>(size > SIZE_MAX ? nullptr : new (std::nothrow) uint8_t[size]);
}

// Finds one pattern in blocks: the first match forward, the last backward. It scans for the
// pattern's rarest byte (memchr, memrchr) and compares where it occurs; where that byte turns
// out to be common, it hands the rest of the block to the C library's substring search,
// reversing it for a backward search. Either way every candidate position is decided
// exactly, so the result is the same.
class PatternMatcher {
public:
    // `pattern` must outlive the matcher.
    PatternMatcher(const uint8_t* pattern, uint32_t length) : m_pPattern(pattern), m_nLength(length)
    {
        for (uint32_t i = 1; i < length; ++i)
            if (Commonness(pattern[i]) < Commonness(pattern[m_nRare]))
                m_nRare = i;
    }

    bool Find(bool forward, const uint8_t* block, uint64_t blockLength, uint64_t& position);

private:
    // A general search of the candidates [low, high): 1 with the match, 0 when there is
    // none, -1 when there was no memory for the reversed copy that a backward one needs.
    int FindAmong(bool forward, const uint8_t* block, uint64_t low, uint64_t high,
                  uint64_t& position);

    const uint8_t* m_pPattern;
    const uint32_t m_nLength;
    uint32_t m_nRare = 0; // the index of the byte that the scan looks for
    std::unique_ptr<uint8_t[]> m_reversedPattern;
    std::unique_ptr<uint8_t[]> m_scratch;
    uint64_t m_nScratchSize = 0;
};

bool PatternMatcher::Find(bool forward, const uint8_t* block, uint64_t blockLength,
                          uint64_t& position)
{
    if (m_nLength == 0 || blockLength < m_nLength)
        return false;
    const uint64_t candidates = blockLength - m_nLength + 1;
    // Match starts not yet ruled out: [low, high). Each occurrence of the rare byte decides
    // one candidate, and every candidate before it (forward) or after it (backward).
    uint64_t low = 0, high = candidates;
    for (uint64_t hits = 1; low < high; ++hits) {
        const uint8_t* from = block + low + m_nRare;
        const void* hit = forward ? memchr(from, m_pPattern[m_nRare], high - low)
                                  : memrchr(from, m_pPattern[m_nRare], high - low);
        if (!hit)
            return false;
        uint64_t at = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - block) - m_nRare;
        if (std::memcmp(block + at, m_pPattern, m_nLength) == 0) {
            position = at;
            return true;
        }
        if (forward)
            low = at + 1;
        else
            high = at;
        uint64_t scanned = candidates - (high - low);
        bool common = hits % kHitsPerCheck == 0 && scanned < hits * kMinHitDistance;
        if (common && m_nLength > 1 && low < high) {
            int found = FindAmong(forward, block, low, high, position);
            if (found >= 0)
                return found == 1;
        }
    }
    return false;
}

int PatternMatcher::FindAmong(bool forward, const uint8_t* block, uint64_t low, uint64_t high,
                              uint64_t& position)
{
    const uint64_t span = high - low + m_nLength - 1;
    const uint8_t* haystack = block + low;
    const uint8_t* needle = m_pPattern;
    if (!forward) {
        if (!m_reversedPattern) {
            m_reversedPattern = Allocate(m_nLength);
            if (!m_reversedPattern)
                return -1;
            std::reverse_copy(m_pPattern, m_pPattern + m_nLength, m_reversedPattern.get());
        }
        if (m_nScratchSize < span) {
            m_scratch = Allocate(span);
            m_nScratchSize = m_scratch ? span : 0;
            if (!m_scratch)
                return -1;
        }
        CopyBytes<false, true>(haystack, span, m_scratch.get());
        haystack = m_scratch.get();
        needle = m_reversedPattern.get();
    }
    const void* match = memmem(haystack, span, needle, m_nLength);
    if (!match)
        return 0;
    uint64_t at = static_cast<uint64_t>(static_cast<const uint8_t*>(match) - haystack);
    position = low + (forward ? at : span - at - m_nLength);
    return 1;
}

wxString OffsetMessage(const char* format, uint64_t value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return wxString::FromUTF8(text);
}

// One search over [low, high) of a document, block by block. Ignoring case, the pattern and
// each block are folded into private copies; otherwise blocks are searched in the cache.
class RangeSearch {
public:
    RangeSearch(HexDoc& doc, uint32_t length, bool fold, bool backward, uint64_t low,
                uint64_t high)
        : m_doc(doc), m_nLength(length), m_bFold(fold), m_bBackward(backward), m_nLow(low),
          m_nHigh(high), m_nWindow(std::max<uint64_t>(kSearchBlockSize, 2 * uint64_t(length)))
    {
    }

    // The result of the search, filling start and end on a match.
    int Run(const uint8_t* pattern, uint64_t& start, uint64_t& end, wxString* errorText);

private:
    bool Prepare(const uint8_t* pattern);
    // The bytes of [offset, offset + count) ready for the matcher; none when unreadable.
    const uint8_t* GetBlock(uint64_t offset, uint64_t count);
    // For a block that did not read: how much of it does on the side the search comes from
    // (its start forward, its end backward), found by halving.
    uint64_t ReadableLength(uint64_t offset, uint64_t count);

    HexDoc& m_doc;
    const uint32_t m_nLength;
    const bool m_bFold, m_bBackward;
    const uint64_t m_nLow, m_nHigh;
    const uint64_t m_nWindow;
    const uint8_t* m_pNeedle = nullptr;
    std::unique_ptr<uint8_t[]> m_foldedPattern;
    std::unique_ptr<uint8_t[]> m_buffer;
};

bool RangeSearch::Prepare(const uint8_t* pattern)
{
    m_pNeedle = pattern;
    if (m_bFold) {
        m_foldedPattern = Allocate(m_nLength);
        if (!m_foldedPattern)
            return false;
        std::copy(pattern, pattern + m_nLength, m_foldedPattern.get());
        FoldTable().Fold(m_foldedPattern.get(), m_nLength);
        m_pNeedle = m_foldedPattern.get();
    }
    if (m_bFold || m_nWindow > HexDoc::kMaxLoad) {
        m_buffer = Allocate(std::min(m_nWindow, m_nHigh - m_nLow));
        if (!m_buffer)
            return false;
    }
    return true;
}

const uint8_t* RangeSearch::GetBlock(uint64_t offset, uint64_t count)
{
    uint8_t* buffer = m_buffer.get();
    if (count <= HexDoc::kMaxLoad) {
        const uint8_t* cached = m_doc.Load(offset, static_cast<uint32_t>(count));
        if (!cached || !m_bFold)
            return cached;
        CopyBytes<true, false>(cached, count, buffer);
        return buffer;
    }
    for (uint64_t done = 0; done < count;) {
        uint32_t piece = static_cast<uint32_t>(std::min(kReadPiece, count - done));
        if (!m_doc.Read(offset + done, piece, buffer + done))
            return nullptr;
        done += piece;
    }
    if (m_bFold)
        FoldTable().Fold(buffer, count);
    return buffer;
}

uint64_t RangeSearch::ReadableLength(uint64_t offset, uint64_t count)
{
    uint64_t reads = 0, fails = count;
    while (fails - reads > 1) {
        uint64_t mid = reads + (fails - reads) / 2;
        bool read = GetBlock(m_bBackward ? offset + count - mid : offset, mid) != nullptr;
        (read ? reads : fails) = mid;
    }
    return reads;
}

int RangeSearch::Run(const uint8_t* pattern, uint64_t& start, uint64_t& end, wxString* errorText)
{
    if (!Prepare(pattern)) {
        if (errorText)
            *errorText = OffsetMessage("Not enough memory to search for %" PRIu64 " bytes.",
                                       m_nLength);
        return kSearchFailed;
    }
    PatternMatcher matcher(m_pNeedle, m_nLength);
    const uint64_t total = m_nHigh - m_nLow;
    std::unique_ptr<ProgressSink> progress;
    if (total > kSearchBlockSize)
        progress = Prompts().StartProgress(total, "Searching...", "O. Hex", 1000);

    // Forward, `edge` is where the next block starts; backward, where it ends. Each block after
    // the first reaches back over the previous one by the pattern's length less one. Every
    // block but the last is a whole window of at least twice that length, so the search
    // always advances, and no block leaves [low, high).
    uint64_t edge = m_bBackward ? m_nHigh : m_nLow;
    for (;;) {
        uint64_t count = std::min(m_nWindow, m_bBackward ? edge - m_nLow : m_nHigh - edge);
        uint64_t blockStart = m_bBackward ? edge - count : edge;
        const uint8_t* block = GetBlock(blockStart, count);
        // A block that does not read is searched up to its first offset that does not, in
        // the search's direction; the search fails there unless it finds a match before.
        const bool unreadable = !block;
        uint64_t failedAt = 0;
        if (unreadable) {
            uint64_t readable = ReadableLength(blockStart, count);
            failedAt = m_bBackward ? blockStart + count - readable - 1 : blockStart + readable;
            if (m_bBackward)
                blockStart += count - readable;
            count = readable;
            block = GetBlock(blockStart, count);
        }
        uint64_t position;
        if (block && matcher.Find(!m_bBackward, block, count, position)) {
            uint64_t matchStart = blockStart + position;
            start = m_bBackward ? matchStart + m_nLength : matchStart;
            end = m_bBackward ? matchStart : matchStart + m_nLength;
            return kSearchFound;
        }
        if (unreadable) {
            if (errorText)
                *errorText = OffsetMessage("Couldn't read the document at 0x%" PRIX64 ".",
                                           failedAt);
            return kSearchFailed;
        }
        uint64_t searched = m_bBackward ? m_nHigh - blockStart : blockStart - m_nLow;
        if (progress && !progress->UpdateProgress(searched, true) && AskAbort()) {
            if (DocView* view = m_doc.GetView())
                view->ScrollToRange(blockStart, blockStart, ScrollMath::kScrollToCursor, -1);
            return kSearchAborted;
        }
        if (m_bBackward ? blockStart == m_nLow : blockStart + count == m_nHigh)
            return kSearchNotFound;
        edge = m_bBackward ? blockStart + (m_nLength - 1) : blockStart + count - (m_nLength - 1);
    }
}

} // namespace

CaseFoldTable::CaseFoldTable()
{
    for (int i = 0; i < 256; ++i)
        m_table[i] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i | 0x20 : i);
}

void CaseFoldTable::Fold(uint8_t* bytes, size_t count) const
{
    CopyBytes<true, false>(bytes, count, bytes);
}

bool FindInBlock(bool forward, const uint8_t* pattern, uint32_t length, const uint8_t* block,
                 uint64_t blockLength, uint64_t& position)
{
    return PatternMatcher(pattern, length).Find(forward, block, blockLength, position);
}

int SearchRange(HexDoc& doc, const uint8_t* pattern, uint32_t length, uint64_t& start,
                uint64_t& end, bool matchCase, wxString* errorText)
{
    const bool backward = start > end;
    const uint64_t low = backward ? end : start;
    const uint64_t high = std::min(backward ? start : end, doc.GetSize());
    if (length == 0 || !pattern || low > high || !IsSumWithin(low, length, high))
        return kSearchNotFound;
    RangeSearch search(doc, length, !matchCase, backward, low, high);
    return search.Run(pattern, start, end, errorText);
}

int HexDoc::Find(const uint8_t* pattern, uint32_t length, uint32_t reserved, bool matchCase,
                 uint64_t& start, uint64_t& end, wxString* errorText)
{
    if (reserved != 0)
        return kSearchNotFound;
    return SearchRange(*this, pattern, length, start, end, matchCase, errorText);
}
