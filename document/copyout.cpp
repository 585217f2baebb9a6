#include "document/copyout.h"

#include <algorithm>

#include "document/hexdoc.h"
#include "document/modifybuffer.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "document/sourceregistry.h"

namespace {

// Sorts and merges ranges that overlap or touch.
std::vector<ByteRange> Normalise(std::vector<ByteRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    std::vector<ByteRange> merged;
    for (const ByteRange& r : ranges) {
        if (r.end <= r.start)
            continue;
        if (!merged.empty() && r.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, r.end);
        else
            merged.push_back(r);
    }
    return merged;
}

// Adds the parts of [start, end) that lie in `ranges` to `needed`.
void Intersect(const std::vector<ByteRange>& ranges, uint64_t start, uint64_t end,
               std::vector<ByteRange>& needed)
{
    auto it = std::upper_bound(ranges.begin(), ranges.end(), start,
                               [](uint64_t s, const ByteRange& r) { return s < r.end; });
    for (; it != ranges.end() && it->start < end; ++it)
        needed.push_back({std::max(start, it->start), std::min(end, it->end)});
}

// A piece of the source that a holder names: a plain run, or the byte a pattern repeats.
void AddNamed(const std::vector<ByteRange>& ranges, uint64_t offset, uint64_t length, bool repeat,
              std::vector<ByteRange>& needed)
{
    Intersect(ranges, offset, offset + (repeat ? 1 : length), needed);
}

bool RepointBlob(StoredBlob& blob, const SourceRemap& remap)
{
    SegmentBlob parsed(blob.GetBytes());
    BlobWriter writer;
    bool changed = false;
    std::vector<RemappedPiece> pieces;
    for (uint32_t i = 0; i < parsed.GetSegmentCount(); ++i) {
        BlobRecord r;
        DataSource* source = nullptr;
        parsed.GetRecord(i, r);
        parsed.GetSource(r.sourceIndex, source);
        if (source == remap.GetFrom() && remap.Map(r.sourceOffset, r.length, r.repeat, pieces)) {
            changed = true;
            for (const RemappedPiece& p : pieces)
                writer.AddPiece(p.source, p.offset, p.length, p.repeat);
        } else {
            writer.AddPiece(source, r.sourceOffset, r.length, r.repeat);
        }
    }
    if (changed)
        blob.Assign(writer.Finish());
    return changed;
}

} // namespace

void SourceRemap::AddInterval(uint64_t start, uint64_t end, uint64_t copyStart)
{
    m_intervals.push_back({start, end, copyStart});
}

bool SourceRemap::Map(uint64_t offset, uint64_t length, bool repeat,
                      std::vector<RemappedPiece>& out) const
{
    out.clear();
    auto first = std::upper_bound(m_intervals.begin(), m_intervals.end(), offset,
                                  [](uint64_t s, const Interval& i) { return s < i.end; });
    if (repeat) {
        if (first == m_intervals.end() || first->start > offset)
            return false;
        out.push_back({m_to, first->copyStart + (offset - first->start), length, true});
        return true;
    }
    uint64_t end = offset + length;
    if (first == m_intervals.end() || first->start >= end)
        return false;
    uint64_t at = offset;
    for (auto it = first; at < end; ) {
        if (it == m_intervals.end() || it->start >= end) {
            out.push_back({m_from, at, end - at, false});
            break;
        }
        if (at < it->start) {
            out.push_back({m_from, at, it->start - at, false});
            at = it->start;
        }
        uint64_t stop = std::min(end, it->end);
        out.push_back({m_to, it->copyStart + (at - it->start), stop - at, false});
        at = stop;
        ++it;
    }
    return true;
}

bool PreserveSourceBytes(DataSource* source, std::vector<ByteRange> ranges, const HexDoc* except)
{
    ranges = Normalise(std::move(ranges));
    if (ranges.empty())
        return true;

    std::vector<StoredBlob*> blobs = SourceRegistry::LiveBlobs();
    std::vector<HexDoc*> docs = SourceRegistry::LiveDocuments();
    std::vector<ByteRange> needed;
    for (StoredBlob* blob : blobs) {
        SegmentBlob parsed(blob->GetBytes());
        for (uint32_t i = 0; i < parsed.GetSegmentCount(); ++i) {
            BlobRecord r;
            DataSource* s = nullptr;
            parsed.GetRecord(i, r);
            if (parsed.GetSource(r.sourceIndex, s) && s == source)
                AddNamed(ranges, r.sourceOffset, r.length, r.repeat, needed);
        }
    }
    for (HexDoc* doc : docs) {
        if (doc == except)
            continue;
        for (const Segment* s = doc->GetHead()->m_pNext; s != doc->GetTail(); s = s->m_pNext)
            if (s->m_pSource == source)
                AddNamed(ranges, s->m_nSourceOffset, s->m_nLength, s->m_bRepeat, needed);
    }
    needed = Normalise(std::move(needed));
    if (needed.empty())
        return true;

    ModifyBuffer* copy = new ModifyBuffer(0x10000);
    SourceRemap remap(source, copy);
    std::vector<uint8_t> piece;
    for (const ByteRange& r : needed) {
        uint64_t copyStart = copy->GetSize();
        for (uint64_t at = r.start; at < r.end;) {
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(r.end - at, HexDoc::kMaxLoad));
            piece.resize(n);
            if (!source->Read(at, n, piece.data()) || !copy->Append(piece.data(), n)) {
                copy->Release();
                return false;
            }
            at += n;
        }
        remap.AddInterval(r.start, r.end, copyStart);
    }
    for (StoredBlob* blob : blobs)
        RepointBlob(*blob, remap);
    for (HexDoc* doc : docs)
        if (doc != except)
            doc->RepointSource(remap);
    copy->Release(); // the holders keep it alive
    return true;
}
