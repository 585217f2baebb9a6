/*
 * Before bytes of a storage are rewritten or replaced, copies the old bytes that live undo blobs
 * and other documents still name into a spill buffer, then points those holders at the copy.
 * PreserveSourceBytes gathers the live sources on the same storage and translates the changing
 * ranges into each one's offsets. KeepNamedBytes then collects what holders name, copies it, and
 * repoints blobs and documents only after every copy succeeded. SourceRemap splits a piece into
 * parts kept on the old source and parts moved into the copy. The remaining functions copy out a
 * whole source, move holders to another source without copying, and drop stale caches after a
 * write.
 */
#include "document/copyout.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "document/docview.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "document/sourceregistry.h"
#include "document/spillbuffer.h"
#include "platform/errors.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

// Sorts and merges ranges that overlap or touch.
std::vector<ByteRange> Normalise(std::vector<ByteRange> ranges)
{
    // Sorting by start lets a single pass merge; empty or inverted ranges are dropped. Example:
    // [5,8), [0,3), [3,4) become [0,4), [5,8), since [3,4) touches [0,3).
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
    // Needs normalised ranges; finds the first range ending after start. Example: with [0,4) and
    // [5,8), start 3 and end 6 add [3,4) and [5,6).
    auto it = std::upper_bound(ranges.begin(), ranges.end(), start,
                               [](uint64_t s, const ByteRange& r) { return s < r.end; });
    for (; it != ranges.end() && it->start < end; ++it)
        needed.push_back({std::max(start, it->start), std::min(end, it->end)});
}

// A piece of the source that a holder names: a plain run, or the byte a pattern repeats.
void AddNamed(const std::vector<ByteRange>& ranges, uint64_t offset, uint64_t length, bool repeat,
              std::vector<ByteRange>& needed)
{
    // A repeated piece reads only its single byte at offset, whatever its length.
    Intersect(ranges, offset, offset + (repeat ? 1 : length), needed);
}

bool RepointBlob(StoredBlob& blob, const SourceRemap& remap)
{
    // Rebuilds the blob piece by piece; pieces of other sources, or pieces the remap does not
    // reach, are written back as they were, and the blob is replaced only if some piece moved.
    SegmentBlob parsed(blob.GetBytes());
    BlobWriter writer;
    bool changed = false;
    std::vector<RemappedPiece> pieces;
    StoredPiece r;
    for (uint32_t i = 0; parsed.GetPiece(i, r); ++i) {
        if (r.source == remap.GetFrom() && remap.Map(r.offset, r.length, r.repeat, pieces)) {
            changed = true;
            for (const RemappedPiece& p : pieces)
                writer.AddPiece(p.source, p.offset, p.length, p.repeat);
        } else {
            writer.AddPiece(r.source, r.offset, r.length, r.repeat);
        }
    }
    if (changed)
        blob.Assign(writer.Finish());
    return changed;
}

} // namespace

// Map's binary search needs the intervals added in ascending, non-overlapping order;
// KeepNamedBytes adds them from normalised ranges.
void SourceRemap::AddInterval(uint64_t start, uint64_t end, uint64_t copyStart)
{
    m_intervals.push_back({start, end, copyStart});
}

bool SourceRemap::Map(uint64_t offset, uint64_t length, bool repeat,
                      std::vector<RemappedPiece>& out) const
{
    out.clear();
    // The first interval that ends after offset.
    auto first = std::upper_bound(m_intervals.begin(), m_intervals.end(), offset,
                                  [](uint64_t s, const Interval& i) { return s < i.end; });
    if (repeat) {
        // A repeat moves only when its single byte lies inside an interval, and it then repeats
        // the copied byte for the whole length.
        if (first == m_intervals.end() || first->start > offset)
            return false;
        out.push_back({m_to, first->copyStart + (offset - first->start), length, true});
        return true;
    }
    uint64_t end = offset + length;
    // False means no part of the piece is in the copy, so callers keep the piece as it is.
    if (first == m_intervals.end() || first->start >= end)
        return false;
    uint64_t at = offset;
    // Splits the piece into gaps on the old source and parts of the copy. Example: intervals
    // [10,20) at copy 0 and [30,40) at copy 10, with a piece at 15 of length 20, give copy 5
    // length 5, source 20 length 10, copy 10 length 5.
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

std::vector<DataSource*> SourcesSharingStorage(DataSource* source)
{
    // The source itself comes first; an unknown storage place shares with no other source.
    std::vector<DataSource*> sharing = {source};
    StoragePlace place = source->GetStoragePlace();
    if (!place.known)
        return sharing;
    for (DataSource* s : SourceRegistry::LiveSources())
        if (s != source && s->GetStoragePlace().SameStorage(place))
            sharing.push_back(s);
    return sharing;
}

namespace {

// Ranges of one source translated to another on the same storage; parts before its start or
// past its end are not in it.
std::vector<ByteRange> Translate(const std::vector<ByteRange>& ranges, const StoragePlace& from,
                                 const StoragePlace& to)
{
    std::vector<ByteRange> out;
    for (const ByteRange& r : ranges) {
        // Adds the base to reach storage offsets, clips to the other source's window, then
        // subtracts its base; saturation keeps whole-range ends from wrapping. Example: from.base
        // 100, to.base 150, to.end 300, range [40,80) gives [140,180), then [150,180), then
        // [0,30).
        uint64_t start = std::max(SaturatingAdd64(r.start, from.base), to.base);
        uint64_t end = std::min(SaturatingAdd64(r.end, from.base), to.end);
        if (end > start)
            out.push_back({start - to.base, end - to.base});
    }
    return Normalise(std::move(out));
}

// One source on the storage being written, what of it changes, and what of that its holders
// name.
struct SharingSource {
    DataSource* source;
    StoragePlace place;
    std::vector<ByteRange> all;      // rewritten or replaced
    std::vector<ByteRange> replaced; // no longer the old bytes of their place
    std::vector<ByteRange> needed;
    // Where the copies lie: for every holder, and for documents reading their own place.
    std::unique_ptr<SourceRemap> remap;
    std::unique_ptr<SourceRemap> ownPlaceRemap;
};

void ShowKeepFailure(uint64_t size, int error)
{
    ShowMessage(wxString::Format("Couldn't keep %s of old bytes that undo steps, copies and other "
                                 "documents still need, so nothing was saved.\n%s",
                                 FormatByteSize(size), wxString(SystemErrorText(error))));
}

} // namespace

bool ReadsOwnPlace(const HexDoc& doc, const StoragePlace& docPlace, const Segment& s,
                   const StoragePlace& segmentPlace, uint64_t position)
{
    // A segment reads its document's own place when the byte it reads sits at the storage offset
    // where the document shows it; repeated segments never count.
    if (s.m_bRepeat)
        return false;
    // On the same source, the offsets are compared directly.
    if (s.m_pSource == doc.GetSource())
        return s.m_nSourceOffset == doc.GetStartInSource() + position;
    // On another source of the same storage, absolute storage offsets are compared using both
    // bases.
    return docPlace.SameStorage(segmentPlace) &&
           segmentPlace.base + s.m_nSourceOffset ==
               docPlace.base + doc.GetStartInSource() + position;
}

namespace {

// Why the old bytes could not be kept.
struct KeepFailure {
    uint64_t total = 0;              // the bytes that were to be kept
    int error = 0;                   // errno of a failed allocation or write of the copy
    uint64_t readFailedAt = UINT64_MAX; // the first old byte that did not read, if that was it
};

// Copies out what the holders other than `except` name of the changing parts of the sources in
// `sharing`, and points them at the copy; documents reading a source at their own place keep
// only what is replaced, and `writer` (whose bytes the storage holds at its place afterwards)
// none of that. False with `failure` set when the bytes could not be kept; then nothing changed.
bool KeepNamedBytes(std::vector<SharingSource>& sharing, const HexDoc* except,
                    const HexDoc* writer, KeepFailure& failure)
{
    // Linear lookup over the entries, one per source on the storage.
    auto entryOf = [&sharing](const DataSource* s) -> SharingSource* {
        for (SharingSource& e : sharing)
            if (e.source == s)
                return &e;
        return nullptr;
    };
    const std::vector<ByteRange> none;

    std::vector<StoredBlob*> blobs = SourceRegistry::LiveBlobs();
    std::vector<HexDoc*> docs = SourceRegistry::LiveDocuments();
    // A blob piece on a changing source needs every changing byte it names, whoever writes.
    for (StoredBlob* blob : blobs) {
        SegmentBlob parsed(blob->GetBytes());
        StoredPiece r;
        for (uint32_t i = 0; parsed.GetPiece(i, r); ++i)
            if (SharingSource* e = entryOf(r.source))
                AddNamed(e->all, r.offset, r.length, r.repeat, e->needed);
    }
    for (HexDoc* doc : docs) {
        if (doc == except)
            continue;
        StoragePlace docPlace = doc->GetSource()->GetStoragePlace();
        uint64_t position = 0;
        // position is the document offset of each segment, counted from the one after the head up
        // to the tail.
        for (const Segment* s = doc->GetHead()->m_pNext; s != doc->GetTail();
             position += s->m_nLength, s = s->m_pNext) {
            SharingSource* e = entryOf(s->m_pSource);
            if (!e)
                continue;
            bool ownPlace = ReadsOwnPlace(*doc, docPlace, *s, e->place, position);
            // Segments elsewhere need every changing byte; own-place segments need only replaced
            // bytes, and the writer's own-place segments need none.
            const std::vector<ByteRange>& named =
                !ownPlace ? e->all : doc == writer ? none : e->replaced;
            AddNamed(named, s->m_nSourceOffset, s->m_nLength, s->m_bRepeat, e->needed);
        }
    }
    // The total size of the copy; zero means no holder names the changing bytes, so nothing is
    // allocated.
    failure.total = 0;
    for (SharingSource& e : sharing) {
        e.needed = Normalise(std::move(e.needed));
        for (const ByteRange& r : e.needed)
            failure.total += r.end - r.start;
    }
    if (failure.total == 0)
        return true;

    // One buffer holds the needed ranges of all entries, back to back.
    SpillBuffer* copy = SpillBuffer::Create(failure.total, failure.error);
    if (!copy)
        return false;
    for (SharingSource& e : sharing) {
        if (e.needed.empty())
            continue;
        e.remap = std::make_unique<SourceRemap>(e.source, copy);
        e.ownPlaceRemap = std::make_unique<SourceRemap>(e.source, copy);
        for (const ByteRange& r : e.needed) {
            // Each range's copy offset is the buffer's size before the range is appended.
            uint64_t copyStart = copy->GetSize();
            if (!copy->AppendFrom(e.source, r.start, r.end, failure.readFailedAt)) {
                // errno may be zero after a failed read, so EIO is reported instead.
                failure.error = errno ? errno : EIO;
                copy->Release();
                return false;
            }
            e.remap->AddInterval(r.start, r.end, copyStart);
            // Own-place segments map only the replaced part of this range, at its matching offset
            // within the copy.
            std::vector<ByteRange> gone;
            Intersect(e.replaced, r.start, r.end, gone);
            for (const ByteRange& g : gone)
                e.ownPlaceRemap->AddInterval(g.start, g.end, copyStart + (g.start - r.start));
        }
    }
    // Repointing starts only after every copy succeeded, so an earlier return leaves all holders
    // as they were.
    for (const SharingSource& e : sharing) {
        if (!e.remap)
            continue;
        for (StoredBlob* blob : blobs)
            RepointBlob(*blob, *e.remap);
    }
    for (HexDoc* doc : docs) {
        if (doc == except)
            continue;
        StoragePlace docPlace = doc->GetSource()->GetStoragePlace();
        // Per segment, picks the remap matching how its need was counted in the first pass.
        doc->RepointSource([&](const Segment& s, uint64_t position) -> const SourceRemap* {
            const SharingSource* e = entryOf(s.m_pSource);
            if (!e || !e->remap)
                return nullptr;
            if (!ReadsOwnPlace(*doc, docPlace, s, e->place, position))
                return e->remap.get();
            return doc == writer ? nullptr : e->ownPlaceRemap.get();
        });
    }
    // Drops the creator's reference; the repointed holders keep the buffer.
    copy->Release(); // the holders keep it alive
    return true;
}

} // namespace

bool PreserveSourceBytes(DataSource* source, const StorageChange& change, const HexDoc* except)
{
    // Rewritten and replaced bytes together are the changing bytes; replaced bytes alone are what
    // own-place readers lose.
    std::vector<ByteRange> all = change.rewritten;
    all.insert(all.end(), change.replaced.begin(), change.replaced.end());
    all = Normalise(std::move(all));
    if (all.empty())
        return true;

    StoragePlace place = source->GetStoragePlace();
    std::vector<SharingSource> sharing;
    for (DataSource* s : SourcesSharingStorage(source)) {
        // The writing source's place was read above; each other source's place is read here.
        SharingSource entry{s, s == source ? place : s->GetStoragePlace(), {}, {}, {}, {}, {}};
        entry.all = Translate(all, place, entry.place);
        entry.replaced = Translate(change.replaced, place, entry.place);
        // Sources whose window misses the change are left out.
        if (!entry.all.empty())
            sharing.push_back(std::move(entry));
    }
    KeepFailure failure;
    if (KeepNamedBytes(sharing, except, change.writer, failure))
        return true;
    // readFailedAt keeps UINT64_MAX unless reading an old byte failed; otherwise allocating or
    // filling the copy failed.
    if (failure.readFailedAt == UINT64_MAX) {
        ShowKeepFailure(failure.total, failure.error);
    } else {
        // Also logs the offset to standard output.
        std::printf("Save(): couldn't read the old bytes at 0x%" PRIX64 ".\n",
                    failure.readFailedAt);
        ShowMessage(wxString::Format("Couldn't read the old bytes at 0x%" PRIX64 " that undo "
                                     "steps, copies and other documents still need, so nothing "
                                     "was saved.",
                                     failure.readFailedAt));
    }
    return false;
}

bool CopyOutNamedBytes(DataSource* source, const HexDoc* except, int& error)
{
    // Every byte of the source goes, for every holder.
    const std::vector<ByteRange> whole = {{0, HexDoc::kMaxSize}};
    std::vector<SharingSource> sharing;
    // The whole range also counts as replaced and there is no writer, so own-place readers copy
    // everything they name too.
    sharing.push_back({source, source->GetStoragePlace(), whole, whole, {}, {}, {}});
    KeepFailure failure;
    if (KeepNamedBytes(sharing, except, nullptr, failure))
        return true;
    error = failure.error;
    return false;
}

void RetargetSource(DataSource* from, DataSource* to, const HexDoc* except)
{
    SourceRemap remap(from, to);
    // A single interval starting at copy offset 0 maps every offset to the same offset on `to`.
    remap.AddInterval(0, HexDoc::kMaxSize, 0);
    for (StoredBlob* blob : SourceRegistry::LiveBlobs())
        RepointBlob(*blob, remap);
    for (HexDoc* doc : SourceRegistry::LiveDocuments())
        if (doc != except)
            doc->RepointSource(remap);
}

void ForgetCachedStorage(DataSource* source, HexDoc* saving)
{
    // Every source on the storage may hold cached bytes that the write made stale.
    std::vector<DataSource*> sharing = SourcesSharingStorage(source);
    for (DataSource* s : sharing)
        s->ForgetCachedBytes();
    for (HexDoc* doc : SourceRegistry::LiveDocuments()) {
        if (std::find(sharing.begin(), sharing.end(), doc->GetSource()) == sharing.end())
            continue;
        doc->ClearCache();
        // Views of the other documents repaint their whole length; the saving document's view is
        // not notified here.
        if (doc != saving && doc->GetView())
            doc->GetView()->OnDataChanged(0, doc->GetSize(), doc->GetSize());
    }
}
