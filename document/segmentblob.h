// The serialised form of a document range: not its bytes but the list of pieces that make it
// up, each naming a live source by its process-local id. Layout (little-endian, packed):
// N (u32), M (u32), N records of 29 bytes (source offset u64, length u64, stored length u64,
// repeat u8, source index u32), then M source ids (u32). An empty range is an empty blob.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class DataSource;
class Segment;

struct BlobRecord {
    uint64_t sourceOffset = 0;
    uint64_t length = 0;
    uint64_t storedLength = 0;
    bool repeat = false;
    uint32_t sourceIndex = 0;
};

// A piece that a stored blob names: a plain run of the source, or its one byte at `offset`
// repeated `length` times.
struct StoredPiece {
    DataSource* source;
    uint64_t offset;
    uint64_t length : 63;
    uint64_t repeat : 1;
};

constexpr size_t kBlobHeaderSize = 8;
constexpr size_t kBlobRecordSize = 29;
constexpr size_t kBlobSourceSize = 4;

// Builds a blob piece by piece.
class BlobWriter {
public:
    // A plain piece is [offset, offset + length) of the source; a repeating one repeats the
    // one-byte pattern at `offset` for `length` bytes.
    void AddPiece(DataSource* source, uint64_t offset, uint64_t length, bool repeat);
    // The blob; empty when no piece was added.
    std::string Finish() const;
    // The size Finish will return.
    uint64_t GetSize() const;

private:
    std::vector<BlobRecord> m_records;
    std::vector<DataSource*> m_sources;
};

// A parsed blob. Every record is checked: a positive stored length that agrees with the
// length (equal for a plain piece, a one-byte pattern for a repeating one), a source index
// within the table, sums that fit, and source ids that name live sources.
class SegmentBlob {
public:
    explicit SegmentBlob(const std::string& blob);

    bool IsValid() const { return m_bValid; }
    uint64_t GetTotalLength() const { return m_nTotal; }
    uint32_t GetSegmentCount() const { return m_nSegments; }
    uint32_t GetSourceCount() const { return m_nSources; }

    bool GetRecord(uint32_t i, BlobRecord& record) const;
    bool GetSource(uint32_t i, DataSource*& source) const;
    // Record i with its source; false past the last record.
    bool GetPiece(uint32_t i, StoredPiece& piece) const;
    // A new segment for record i (holding a reference to its source), or none.
    Segment* CreateSegment(uint32_t i) const;
    // Copies the first `count` bytes that the pieces hold.
    bool ReadData(uint64_t count, uint8_t* buffer) const;

private:
    bool Parse();

    std::string m_blob;
    bool m_bValid = false;
    uint64_t m_nTotal = 0;
    uint32_t m_nSegments = 0;
    uint32_t m_nSources = 0;
    std::vector<DataSource*> m_sources;
};

Segment* CreateSegmentFromBlob(const SegmentBlob& blob, uint32_t i);

// A blob kept beyond the moment it was made (an undo step's halves, a clipboard copy), held as
// the pieces it names rather than as its bytes: a blob of one piece needs nothing more than
// itself. It holds a counted reference to every source it names, so they live as long as it
// does, and while it names a source whose bytes can be written over it is known to the
// registry, so a save can preserve the source bytes it names.
class StoredBlob {
public:
    StoredBlob() = default;
    // An invalid blob is kept as empty.
    explicit StoredBlob(const std::string& blob);
    ~StoredBlob();
    StoredBlob(const StoredBlob&) = delete;
    StoredBlob& operator=(const StoredBlob&) = delete;

    void Assign(const std::string& blob);
    // Names these pieces (each of a live source, none empty) instead.
    void Assign(const StoredPiece* pieces, size_t count);
    // The serialised blob.
    std::string GetBytes() const;
    uint64_t GetTotalLength() const;
    bool IsEmpty() const { return m_nCount == 0; }
    // Whether the blob given was valid.
    bool IsValid() const { return m_bValid; }
    const StoredPiece* GetPieces() const { return m_nCount > 1 ? m_pMany : &m_one; }
    uint32_t GetPieceCount() const { return m_nCount; }

private:
    // Lets go of the pieces and of their sources.
    void Release();

    union {
        StoredPiece m_one;
        StoredPiece* m_pMany;
    };
    uint32_t m_nCount = 0;
    bool m_bValid = true;
    bool m_bRegistered = false;
};

// The bytes as "%02X" separated by blanks when the blob holds fewer than 5 bytes, otherwise
// "<total> bytes".
wxString DescribeSegmentBlob(const std::string& blob);
