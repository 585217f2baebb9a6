/*
 * Turns document ranges into piece-list blobs and back, and keeps such blobs alive. BlobWriter
 * collects pieces and gives each distinct source one table slot, so records name sources by index.
 * Finish writes the header, the records and then each source's serialised id. SegmentBlob copies a
 * blob and checks it once in Parse, resolving ids through SourceRegistry; a failed parse clears
 * the counts, so its getters then see nothing. StoredBlob keeps a parsed blob as StoredPiece
 * entries, takes one reference per distinct source, and is registered while any named source is
 * not append-only.
 */
#include "document/segmentblob.h"

#include <algorithm>
#include <cinttypes>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/sourceregistry.h"
#include "util/numformat.h"

namespace {

void PutLE(std::string& out, uint64_t value, int bytes)
{
    // Appends the low `bytes` bytes of `value`, least significant first; higher bytes are dropped.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

uint64_t GetLE(const std::string& in, size_t at, int bytes)
{
    uint64_t value = 0;
    // Walks from the last byte down so each shift pushes earlier bytes higher: bytes 0x01 0x02
    // give 0x0201. The caller keeps [at, at + bytes) inside the string.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(in[at + i]);
    return value;
}

} // namespace

void BlobWriter::AddPiece(DataSource* source, uint64_t offset, uint64_t length, bool repeat)
{
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    // A missing source gets the vector's size before the push_back, which is exactly the slot it
    // takes next.
    uint32_t index = static_cast<uint32_t>(it - m_sources.begin());
    if (it == m_sources.end())
        m_sources.push_back(source);
    BlobRecord r;
    r.sourceOffset = offset;
    r.length = length;
    // A repeating piece stores its one-byte pattern, which is the form Parse demands.
    r.storedLength = repeat ? 1 : length;
    r.repeat = repeat;
    r.sourceIndex = index;
    m_records.push_back(r);
}

uint64_t BlobWriter::GetSize() const
{
    // No header for no pieces: an empty blob is the empty range, and Parse accepts it as valid.
    if (m_records.empty())
        return 0;
    return kBlobHeaderSize + kBlobRecordSize * m_records.size() + kBlobSourceSize * m_sources.size();
}

std::string BlobWriter::Finish() const
{
    std::string out;
    if (m_records.empty())
        return out;
    out.reserve(static_cast<size_t>(GetSize()));
    PutLE(out, m_records.size(), 4);
    PutLE(out, m_sources.size(), 4);
    // Each record is 8 + 8 + 8 + 1 + 4 = 29 bytes, matching kBlobRecordSize and the offsets
    // GetRecord reads.
    for (const BlobRecord& r : m_records) {
        PutLE(out, r.sourceOffset, 8);
        PutLE(out, r.length, 8);
        PutLE(out, r.storedLength, 8);
        PutLE(out, r.repeat ? 1 : 0, 1);
        PutLE(out, r.sourceIndex, 4);
    }
    for (DataSource* s : m_sources) {
        uint8_t slot[4];
        // Serialize fills the four bytes of the source's id that SourceRegistry::Find later
        // resolves.
        s->Serialize(slot);
        out.append(reinterpret_cast<const char*>(slot), 4);
    }
    return out;
}

SegmentBlob::SegmentBlob(const std::string& blob) : m_blob(blob)
{
    m_bValid = Parse();
    // Parse may already have filled counts and part of the source table, so a failure resets them
    // all.
    if (!m_bValid) {
        m_nTotal = 0;
        m_nSegments = m_nSources = 0;
        m_sources.clear();
    }
}

bool SegmentBlob::Parse()
{
    if (m_blob.empty())
        return true;
    if (m_blob.size() < kBlobHeaderSize)
        return false;
    m_nSegments = static_cast<uint32_t>(GetLE(m_blob, 0, 4));
    m_nSources = static_cast<uint32_t>(GetLE(m_blob, 4, 4));
    // Computed in 64 bits, so large counts cannot wrap before the size check. For example, one
    // record and one source give 8 + 29 + 4 = 41 bytes.
    uint64_t expected = kBlobHeaderSize + uint64_t(kBlobRecordSize) * m_nSegments +
                        uint64_t(kBlobSourceSize) * m_nSources;
    if (expected != m_blob.size())
        return false;
    size_t table = kBlobHeaderSize + kBlobRecordSize * size_t(m_nSegments);
    for (uint32_t i = 0; i < m_nSources; ++i) {
        // An id with no live source fails the whole blob.
        DataSource* source = SourceRegistry::Find(static_cast<uint32_t>(GetLE(m_blob, table + 4 * i, 4)));
        if (!source)
            return false;
        m_sources.push_back(source);
    }
    for (uint32_t i = 0; i < m_nSegments; ++i) {
        BlobRecord r;
        GetRecord(i, r);
        // The raw byte is read because GetRecord folds it into a bool; only 0 and 1 pass.
        uint8_t repeatByte = static_cast<uint8_t>(m_blob[kBlobHeaderSize + kBlobRecordSize * i + 24]);
        bool lengthsAgree = r.repeat ? r.storedLength == 1 : r.storedLength == r.length;
        // CanAdd64 keeps the stored range's end from overflowing, and IsSumWithin keeps the
        // running total within HexDoc::kMaxSize.
        if (repeatByte > 1 || r.length == 0 || r.storedLength == 0 || !lengthsAgree ||
            r.sourceIndex >= m_nSources || !CanAdd64(r.sourceOffset, r.storedLength) ||
            !IsSumWithin(m_nTotal, r.length, HexDoc::kMaxSize))
            return false;
        m_nTotal += r.length;
    }
    return true;
}

bool SegmentBlob::GetRecord(uint32_t i, BlobRecord& record) const
{
    if (i >= m_nSegments)
        return false;
    size_t at = kBlobHeaderSize + kBlobRecordSize * size_t(i);
    record.sourceOffset = GetLE(m_blob, at, 8);
    record.length = GetLE(m_blob, at + 8, 8);
    record.storedLength = GetLE(m_blob, at + 16, 8);
    record.repeat = m_blob[at + 24] != 0;
    record.sourceIndex = static_cast<uint32_t>(GetLE(m_blob, at + 25, 4));
    return true;
}

bool SegmentBlob::GetSource(uint32_t i, DataSource*& source) const
{
    if (i >= m_sources.size())
        return false;
    source = m_sources[i];
    return true;
}

bool SegmentBlob::GetPiece(uint32_t i, StoredPiece& piece) const
{
    BlobRecord r;
    DataSource* source = nullptr;
    if (!GetRecord(i, r) || !GetSource(r.sourceIndex, source))
        return false;
    piece = {source, r.sourceOffset, r.length, r.repeat};
    return true;
}

Segment* SegmentBlob::CreateSegment(uint32_t i) const
{
    BlobRecord r;
    DataSource* source = nullptr;
    if (!m_bValid || !GetRecord(i, r) || !GetSource(r.sourceIndex, source))
        return nullptr;
    // A repeating record's stored length is 1, so the repeat count equals its length; a plain
    // record has a count of 1.
    return new Segment(r.storedLength, r.sourceOffset, source,
                       r.repeat ? r.length / r.storedLength : 1);
}

Segment* CreateSegmentFromBlob(const SegmentBlob& blob, uint32_t i)
{
    return blob.CreateSegment(i);
}

bool SegmentBlob::ReadData(uint64_t count, uint8_t* buffer) const
{
    if (!m_bValid || count > m_nTotal)
        return false;
    for (uint32_t i = 0; i < m_nSegments && count > 0; ++i) {
        Segment* s = CreateSegment(i);
        // A temporary segment per record reads the bytes, and it is deleted before the next one.
        uint64_t take = std::min(count, s->m_nLength);
        bool ok = true;
        for (uint64_t done = 0; ok && done < take;) {
            // Segment::Read takes a 32-bit length, so each record is read in chunks of at most
            // HexDoc::kMaxLoad.
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(take - done, HexDoc::kMaxLoad));
            ok = s->Read(done, n, buffer + done);
            done += n;
        }
        delete s;
        if (!ok)
            return false;
        buffer += take;
        count -= take;
    }
    return true;
}

namespace {

// Calls `f` once for each source the pieces name.
template <typename F>
void ForEachSource(const StoredPiece* pieces, uint32_t count, F f)
{
    // Small sets are scanned pairwise without allocating. Larger ones are sorted by pointer, so
    // `f` is then called in address order, not piece order.
    if (count <= 8) {
        for (uint32_t i = 0; i < count; ++i) {
            bool seen = false;
            for (uint32_t j = 0; j < i && !seen; ++j)
                seen = pieces[j].source == pieces[i].source;
            if (!seen)
                f(pieces[i].source);
        }
        return;
    }
    std::vector<DataSource*> sources;
    sources.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        sources.push_back(pieces[i].source);
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    for (DataSource* s : sources)
        f(s);
}

} // namespace

StoredBlob::StoredBlob(const std::string& blob)
{
    Assign(blob);
}

StoredBlob::~StoredBlob()
{
    Release();
}

void StoredBlob::Release()
{
    // The registry forgets the blob before its sources are released.
    if (m_bRegistered)
        SourceRegistry::RemoveBlob(this);
    m_bRegistered = false;
    ForEachSource(GetPieces(), m_nCount, [](DataSource* s) { s->Release(); });
    // The union holds a pointer only when there are several pieces; a single piece is stored
    // inline.
    if (m_nCount > 1)
        delete[] m_pMany;
    m_nCount = 0;
}

void StoredBlob::Assign(const std::string& blob)
{
    SegmentBlob parsed(blob);
    std::vector<StoredPiece> pieces;
    StoredPiece piece;
    for (uint32_t i = 0; parsed.GetPiece(i, piece); ++i)
        pieces.push_back(piece);
    Assign(pieces.data(), pieces.size());
    // An invalid blob has no segments after parsing, so GetPiece fails at once and the blob stays
    // empty, flagged invalid.
    m_bValid = parsed.IsValid();
}

void StoredBlob::Assign(const StoredPiece* pieces, size_t count)
{
    // The new sources are held before the old ones are let go of: they may be the same.
    ForEachSource(pieces, uint32_t(count), [](DataSource* s) { s->AddRef(); });
    Release();
    m_bValid = true;
    m_nCount = uint32_t(count);
    if (count == 1) {
        m_one = pieces[0];
    } else if (count > 1) {
        m_pMany = new StoredPiece[count];
        std::copy(pieces, pieces + count, m_pMany);
    }
    // A typed byte's blob names only the modification buffer, which nothing writes over.
    bool overwritable = false;
    // One overwritable source is enough to need registration.
    for (size_t i = 0; i < count && !overwritable; ++i)
        overwritable = !pieces[i].source->IsAppendOnly();
    if (overwritable)
        SourceRegistry::AddBlob(this);
    m_bRegistered = overwritable;
}

std::string StoredBlob::GetBytes() const
{
    BlobWriter writer;
    const StoredPiece* pieces = GetPieces();
    // The blob is rebuilt through BlobWriter, so its source table follows the order in which
    // sources first appear.
    for (uint32_t i = 0; i < m_nCount; ++i)
        writer.AddPiece(pieces[i].source, pieces[i].offset, pieces[i].length, pieces[i].repeat);
    return writer.Finish();
}

uint64_t StoredBlob::GetTotalLength() const
{
    uint64_t total = 0;
    const StoredPiece* pieces = GetPieces();
    for (uint32_t i = 0; i < m_nCount; ++i)
        total += pieces[i].length;
    return total;
}

wxString DescribeSegmentBlob(const std::string& blob)
{
    SegmentBlob parsed(blob);
    uint64_t total = parsed.GetTotalLength();
    uint8_t bytes[4];
    // Fewer than 5 bytes always fits the four-byte buffer, and an empty blob gives an empty
    // string.
    if (total < 5 && parsed.ReadData(total, bytes)) {
        wxString text;
        for (uint64_t i = 0; i < total; ++i)
            text += wxString::Format(i ? " %02X" : "%02X", bytes[i]);
        return text;
    }
    return wxString::Format("%" PRId64 " bytes", static_cast<int64_t>(total));
}
