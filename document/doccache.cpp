// The read cache of a document and everything that reads through it.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/hexdoc.h"
#include "document/datasource.h"
#include "document/segment.h"
#include "platform/codepage.h"
#include "util/numformat.h"

namespace {

// What Load hands out for an empty range.
const uint8_t kNoBytes[1] = {0};

// A direct pointer from a source may cover a little more than the largest load.
constexpr uint64_t kDirectSpan = 0x102000;

} // namespace

bool HexDoc::IsCached(uint64_t offset, uint64_t length) const
{
    return offset >= m_nCacheStart && IsSumWithin(offset - m_nCacheStart, length, m_nCacheSize);
}

bool HexDoc::FillCache(uint64_t offset, uint64_t length)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return false;
    if (length == 0 || IsCached(offset, length))
        return true;
    if (length > kMaxLoad)
        return false;
    MoveToSegment(offset);
    uint64_t align = m_pSource->GetCacheAlignment() > 0 ? uint64_t(m_pSource->GetCacheAlignment()) : 1;
    uint64_t s = offset - offset % align;
    uint64_t e = offset + length;
    if (e - s < align)
        e = std::min(s + align, m_nSize);

    uint64_t curEnd = m_nCurrentStart + m_current->m_nLength;
    if (!m_current->IsSentinel() && s >= m_nCurrentStart && e <= curEnd) {
        uint64_t z = std::max(e, std::min(s + kDirectSpan, curEnd));
        if (const uint8_t* p = m_current->GetBasePointer(s - m_nCurrentStart, z - s)) {
            m_pCacheData = p;
            m_nCacheStart = s;
            m_nCacheSize = z - s;
            return true;
        }
    }

    uint64_t e2 = std::min(e % align ? e - e % align + align : e, m_nSize);
    uint64_t n = e2 - s;
    bool reuse = m_pCacheData == m_pCacheBuffer && m_nCacheSize > 0;
    if (m_nCacheCapacity < n) {
        void* grown = std::realloc(m_pCacheBuffer, static_cast<size_t>(n));
        if (!grown) {
            ClearCache();
            return false;
        }
        m_pCacheBuffer = static_cast<uint8_t*>(grown);
        if (reuse)
            m_pCacheData = m_pCacheBuffer;
        m_nCacheCapacity = n;
    }
    // Keep whatever part of the old contents the new range still covers.
    uint64_t missingStart = s, missingEnd = e2;
    if (reuse) {
        uint64_t oldStart = m_nCacheStart, oldEnd = m_nCacheStart + m_nCacheSize;
        if (s > oldStart && s < oldEnd && e2 > oldEnd) {
            std::memmove(m_pCacheBuffer, m_pCacheBuffer + (s - oldStart), oldEnd - s);
            missingStart = oldEnd;
        } else if (s < oldStart && e2 > oldStart && e2 <= oldEnd) {
            std::memmove(m_pCacheBuffer + (oldStart - s), m_pCacheBuffer, e2 - oldStart);
            missingEnd = oldStart;
        } else if (s == oldStart && e2 > oldEnd) {
            missingStart = oldEnd;
        }
    }
    m_nCacheStart = s;
    m_nCacheSize = n;
    if (!ReadFromSegments(missingStart, static_cast<uint32_t>(missingEnd - missingStart),
                          m_pCacheBuffer + (missingStart - s))) {
        // The rounding may reach bytes that are gone, as past the end of a file cut short
        // under us, while the range asked for still reads.
        if (!ReadFromSegments(offset, static_cast<uint32_t>(length), m_pCacheBuffer)) {
            std::printf("Couldn't fill cache at %" PRIX64 ", size %" PRIX64 "\n", s, n);
            m_nCacheSize = 0;
            return false;
        }
        m_nCacheStart = s = offset;
        m_nCacheSize = n = length;
    }
    std::printf("Cache filled at %" PRIX64 ", size %" PRIX64 "\n", s, n);
    m_pCacheData = m_pCacheBuffer;
    return true;
}

void HexDoc::AdjustCache(uint64_t offset, uint64_t removedLength, uint64_t insertedLength)
{
    if (m_nCacheSize == 0)
        return;
    uint64_t n = std::max(removedLength, insertedLength);
    if (offset >= m_nCacheStart && offset - m_nCacheStart < m_nCacheSize)
        m_nCacheSize = offset - m_nCacheStart;
    else if (offset < m_nCacheStart &&
             (n > m_nCacheStart - offset || removedLength != insertedLength))
        m_nCacheSize = 0;
}

const uint8_t* HexDoc::Load(uint64_t offset, uint32_t length, uint32_t* available)
{
    if (length > kMaxLoad)
        return nullptr;
    if (length == 0) {
        if (offset > m_nSize)
            return nullptr;
        if (available)
            *available = 0;
        return kNoBytes;
    }
    if (!FillCache(offset, length))
        return nullptr;
    if (available)
        *available = static_cast<uint32_t>(m_nCacheStart + m_nCacheSize - offset);
    return m_pCacheData + (offset - m_nCacheStart);
}

bool HexDoc::Read(uint64_t offset, uint32_t length, uint8_t* buffer, uint8_t* flags)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return false;
    if (length == 0)
        return true;
    // Long reads go past the cache, so one large copy does not keep a large buffer alive; over
    // a file, from kDirectRead on, as a second copy would cost as much as the read. Disks and
    // process memory keep the cache's aligned reads up to kMaxLoad.
    const uint32_t direct = m_pSource->IsFile() ? kDirectRead : kMaxLoad + 1;
    if (length < direct && FillCache(offset, length)) {
        std::memcpy(buffer, m_pCacheData + (offset - m_nCacheStart), length);
    } else if (!ReadFromSegments(offset, length, buffer)) {
        std::memset(buffer, 0xCD, length);
        if (flags)
            std::memset(flags, 0, length);
        return false;
    }
    if (flags) {
        MoveToSegment(offset);
        uint64_t within = offset - m_nCurrentStart;
        for (const Segment* s = m_current; length > 0 && s != m_tail; s = s->m_pNext) {
            uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(s->m_nLength - within, length));
            std::memset(flags, s->m_pSource != m_pSource ? 1 : 0, take);
            flags += take;
            length -= take;
            within = 0;
        }
    }
    return true;
}

namespace {

// A gap between two pieces of a span read at once, and a span, are at most this long; all the
// gaps of a span together are at most the bytes its pieces hold.
constexpr uint64_t kMaxSpanGap = 0x10000;
constexpr uint64_t kMaxSpan = 0x400000;

struct Piece {
    const Segment* segment;
    uint64_t within;   // where the piece starts in its segment
    uint32_t length;
    uint32_t bufferAt; // where it goes in the caller's buffer
};

} // namespace

bool HexDoc::ReadCopyPiece(uint64_t offset, uint32_t length, uint8_t* buffer,
                           uint64_t& failedAt)
{
    if (ReadFromSegments(offset, length, buffer))
        return true;
    // The longest start of the piece that reads: `reads` bytes read, `fails` do not.
    uint32_t reads = 0, fails = length;
    while (fails - reads > 1) {
        const uint32_t middle = reads + (fails - reads) / 2;
        (ReadFromSegments(offset, middle, buffer) ? reads : fails) = middle;
    }
    failedAt = offset + reads;
    return false;
}

bool HexDoc::ReadFromSegments(uint64_t offset, uint32_t length, uint8_t* buffer)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return false;
    if (length == 0)
        return true;
    MoveToSegment(offset);
    std::vector<Piece> pieces;
    uint32_t done = 0;
    const SegmentIndexNode* leaf = nullptr;
    for (const Segment* s = m_current; done < length; s = s->m_pNext) {
        if (s == m_tail)
            return false;
        if (s->GetIndexLeaf() != leaf) {
            // The list's order is not the order of memory: the segments a leaf names are
            // fetched together rather than one cache miss at a time.
            leaf = s->GetIndexLeaf();
            for (int i = 0; i < leaf->count; ++i)
                __builtin_prefetch(leaf->children[i]);
        }
        const uint64_t within = done == 0 ? offset - m_nCurrentStart : 0;
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(s->m_nLength - within,
                                                                       length - done));
        pieces.push_back({s, within, take, done});
        done += take;
    }

    for (size_t first = 0; first < pieces.size();) {
        // The run of pieces of the first one's source that one read can serve, with the
        // pieces of other sources among them.
        const Segment& lead = *pieces[first].segment;
        const uint64_t spanStart = lead.m_nSourceOffset + pieces[first].within;
        uint64_t spanEnd = spanStart + pieces[first].length;
        uint64_t held = pieces[first].length;
        size_t last = first, sharing = 1;
        for (size_t i = first + 1; !lead.m_bRepeat && i < pieces.size(); ++i) {
            const Segment& s = *pieces[i].segment;
            if (s.m_pSource != lead.m_pSource) {
                if (s.m_nLength > kMaxSpanGap)
                    break;
                continue;
            }
            const uint64_t from = s.m_nSourceOffset + pieces[i].within;
            const uint64_t gap = from - spanEnd;
            if (s.m_bRepeat || from < spanEnd || gap > kMaxSpanGap ||
                from + pieces[i].length - spanStart > kMaxSpan ||
                (from + pieces[i].length - spanStart) - (held + pieces[i].length) >
                    held + pieces[i].length)
                break;
            spanEnd = from + pieces[i].length;
            held += pieces[i].length;
            last = i;
            ++sharing;
        }
        DataSource& source = *lead.m_pSource;
        bool spanRead = false, inPlace = false;
        if (sharing > 1 && source.ReadsScattered()) {
            // Each piece straight to its place in the buffer, and every gap to one scratch
            // area whose bytes nobody keeps.
            if (m_spanBuffer.size() < kMaxSpanGap)
                m_spanBuffer.resize(kMaxSpanGap);
            m_readParts.clear();
            uint64_t at = spanStart;
            for (size_t i = first; i <= last; ++i) {
                const Piece& p = pieces[i];
                if (p.segment->m_pSource != &source)
                    continue;
                const uint64_t from = p.segment->m_nSourceOffset + p.within;
                if (from > at)
                    m_readParts.push_back({m_spanBuffer.data(), size_t(from - at)});
                m_readParts.push_back({buffer + p.bufferAt, p.length});
                at = from + p.length;
            }
            spanRead = inPlace =
                source.ReadScattered(spanStart, m_readParts.data(), m_readParts.size());
        } else if (sharing > 1) {
            m_spanBuffer.resize(size_t(spanEnd - spanStart));
            spanRead = source.Read(spanStart, uint32_t(spanEnd - spanStart), m_spanBuffer.data());
        }
        // A span that does not read may still have pieces that do: they are read alone.
        for (size_t i = first; i <= last; ++i) {
            const Piece& p = pieces[i];
            if (spanRead && p.segment->m_pSource == &source) {
                if (!inPlace)
                    std::memcpy(buffer + p.bufferAt,
                                m_spanBuffer.data() +
                                    (p.segment->m_nSourceOffset + p.within - spanStart),
                                p.length);
            } else if (!p.segment->Read(p.within, p.length, buffer + p.bufferAt)) {
                return false;
            }
        }
        first = last + 1;
    }
    return true;
}

bool HexDoc::FindSourceSpan(uint64_t offset, uint64_t length, uint64_t& sourceOffset)
{
    if (!IsSumWithin(offset, length, m_nSize) || !MoveToSegment(offset))
        return false;
    const Segment& s = *m_current;
    const uint64_t within = offset - m_nCurrentStart;
    if (s.IsSentinel() || s.m_pSource != m_pSource || s.m_bRepeat || length > s.m_nLength - within)
        return false;
    sourceOffset = s.m_nSourceOffset + within;
    return true;
}

uint8_t HexDoc::GetAt(uint64_t offset)
{
    uint8_t value = 0;
    return Read(offset, 1, &value) ? value : 0;
}

bool HexDoc::ReadOrdered(uint64_t offset, uint32_t n, void* out)
{
    if (!Read(offset, n, static_cast<uint8_t*>(out)))
        return false;
    if (m_nByteOrder == 1)
        ReverseBytes(out, n);
    return true;
}

namespace {

// The value of n bytes, least significant first.
uint64_t LittleEndianValue(const uint8_t* bytes, int n)
{
    uint64_t value = 0;
    for (int i = n - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

uint16_t HexDoc::ReadU16(uint64_t offset)
{
    uint8_t b[2];
    return ReadOrdered(offset, 2, b) ? static_cast<uint16_t>(LittleEndianValue(b, 2)) : 0;
}

uint32_t HexDoc::ReadU32(uint64_t offset)
{
    uint8_t b[4];
    return ReadOrdered(offset, 4, b) ? static_cast<uint32_t>(LittleEndianValue(b, 4)) : 0;
}

uint64_t HexDoc::ReadU64(uint64_t offset)
{
    uint8_t b[8];
    return ReadOrdered(offset, 8, b) ? LittleEndianValue(b, 8) : 0;
}

float HexDoc::ReadFloat(uint64_t offset)
{
    uint32_t bits = ReadU32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double HexDoc::ReadDouble(uint64_t offset)
{
    uint64_t bits = ReadU64(offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool HexDoc::ReadInt(uint64_t offset, int n, uint64_t& value, int byteOrder)
{
    value = 0;
    if (n < 1 || n > 8)
        return false;
    uint8_t b[8];
    if (!Read(offset, static_cast<uint32_t>(n), b))
        return false;
    if ((byteOrder == -1 ? m_nByteOrder : byteOrder) == 1)
        ReverseBytes(b, static_cast<size_t>(n));
    value = LittleEndianValue(b, n);
    return true;
}

wxString HexDoc::ReadAnsiString(uint64_t offset, uint32_t n, bool nulAsBlank)
{
    std::vector<uint8_t> bytes(n);
    if (!Read(offset, n, bytes.data()))
        return wxString();
    if (nulAsBlank)
        std::replace(bytes.begin(), bytes.end(), uint8_t(0), uint8_t(' '));
    return DecodeBytes(0, bytes.data(), bytes.size());
}

wxString HexDoc::ReadUnicodeString(uint64_t offset, uint32_t n, bool nulAsBlank)
{
    if (n > UINT32_MAX / 2)
        return wxString();
    std::vector<uint8_t> bytes(size_t(n) * 2);
    if (!Read(offset, n * 2, bytes.data()))
        return wxString();
    if (nulAsBlank) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                bytes[i] = ' ';
    }
    return DecodeUtf16(bytes.data(), bytes.size(), false);
}

void HexDoc::DumpCache() const
{
    std::printf("*** Cache info ***\n");
    std::printf(" start = %" PRIX64 "\n", m_nCacheStart);
    std::printf(" size  = %" PRIX64 "\n", m_nCacheSize);
    std::printf(" buffer size = %" PRIX64 "\n", m_nCacheCapacity);
    std::printf(m_pCacheData == m_pCacheBuffer ? " data points to m_pCacheBuffer\n"
                                               : " data does not point to m_pCacheBuffer\n");
    uint64_t shown = std::min<uint64_t>(m_nCacheSize, 80);
    for (uint64_t line = 0; line < shown; line += 16) {
        char text[81];
        std::memset(text, ' ', 80);
        text[80] = 0;
        for (unsigned j = 0; j < 16 && line + j < shown; ++j) {
            uint8_t b = m_pCacheData[line + j];
            std::snprintf(text + 3 * j + j / 4, 3, "%02X", b);
            text[3 * j + j / 4 + 2] = ' ';
            text[58 + j] = (b >= 32 && b < 127) ? char(b) : ' ';
        }
        std::printf("%04" PRIX64 " %s\n", line, text);
    }
}
