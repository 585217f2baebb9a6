/*
 * Copies the bytes of the given ranges into one SpillBuffer before a save writes over them, noting
 * where each range starts in the copy. Keep must run before the save. PutBack then writes back
 * whatever lies below the point the save reached, range by range, noting what fails.
 */
#include "document/rollbackcopy.h"

#include <algorithm>
#include <cerrno>

#include "document/hexdoc.h"
#include "document/spillbuffer.h"

RollbackCopy::~RollbackCopy()
{
    if (m_pCopy)
        m_pCopy->Release();
}

bool RollbackCopy::Keep(DataSource* source, const std::vector<ByteRange>& ranges, int& error)
{
    uint64_t total = 0;
    for (const ByteRange& r : ranges)
        total += r.end - r.start;
    // Nothing to keep leaves no copy and no ranges, so PutBack restores nothing.
    if (total == 0)
        return true;
    m_pCopy = SpillBuffer::Create(total, error);
    if (!m_pCopy)
        return false;
    for (const ByteRange& r : ranges) {
        // The copy's size before appending: ranges [10,20) and [50,60) start at 0 and 10.
        m_kept.push_back({r, m_pCopy->GetSize()});
        uint64_t readFailedAt = 0;
        if (!m_pCopy->AppendFrom(source, r.start, r.end, readFailedAt)) {
            // EIO stands in when the failed append left errno at zero.
            error = errno ? errno : EIO;
            m_kept.clear();
            m_pCopy->Release();
            m_pCopy = nullptr;
            return false;
        }
    }
    return true;
}

bool RollbackCopy::PutBack(DataSource* source, uint64_t upTo,
                           std::vector<ByteRange>& unrestored) const
{
    unrestored.clear();
    std::vector<uint8_t> piece;
    for (const Kept& k : m_kept) {
        // A range wholly above upTo gets an end at or below its start and is skipped.
        const uint64_t end = std::min(k.range.end, upTo);
        for (uint64_t at = k.range.start; at < end;) {
            // Steps of at most kMaxLoad bytes fit the 32-bit lengths of Read and Write.
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(end - at, HexDoc::kMaxLoad));
            piece.resize(n);
            if (!m_pCopy->Read(k.copyStart + (at - k.range.start), n, piece.data()) ||
                !source->Write(at, n, piece.data())) {
                // The rest of this range may hold new bytes; the other ranges are still tried.
                unrestored.push_back({at, end});
                break;
            }
            at += n;
        }
    }
    return unrestored.empty();
}
