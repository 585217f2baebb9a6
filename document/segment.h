// One piece of a document: a run of bytes of a source, or a one-byte pattern of a source
// repeated to fill the piece.
//
// The segments of one list, sentinels included, are also the leaves' entries of a wide offset
// index (SegmentIndexNode) in list order: the segment at an offset is found through a few
// nodes of a few dozen lengths each, however many edits split the list. Linking, unlinking
// and the length changes below keep it; nothing else may write m_nLength or the links of a
// linked segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/objectpool.h"

class DataSource;
class Segment;

// A node of the offset index: the lengths of its children in order, and the children, which
// are segments in a leaf and nodes above. Every node but the root holds at least one child.
struct SegmentIndexNode : Pooled<SegmentIndexNode> {
    static constexpr int kWidth = 32;

    explicit SegmentIndexNode(bool isLeaf) : leaf(isLeaf) {}

    SegmentIndexNode* parent = nullptr;
    int count = 0;
    bool leaf;
    uint64_t lengths[kWidth];
    void* children[kWidth];

    uint64_t GetTotal() const;
    int IndexOf(const void* child) const;
};

class Segment : public Pooled<Segment> {
public:
    // length = storedLength x count; count above 1 repeats the stored byte (storedLength 1).
    // The caller makes sure the product fits. Holds a reference to `source` (none for a
    // sentinel).
    Segment(uint64_t storedLength, uint64_t sourceOffset, DataSource* source, uint64_t count);
    // Unlinks the segment and releases its source.
    ~Segment();
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // Cuts the segment to `at` bytes and returns a new, unlinked segment for what follows
    // [at, at + gap); none (and no change) when at + gap passes the length.
    Segment* Split(uint64_t at, uint64_t gap);
    void SetLength(uint64_t length);
    bool RemoveFront(uint64_t n);
    void ExtendEnd(uint64_t n);
    void ExtendFront(uint64_t n);

    // Reads `length` bytes from `offset` within the segment.
    bool Read(uint64_t offset, uint32_t length, uint8_t* buffer) const;
    const uint8_t* GetBasePointer(uint64_t offset, uint64_t length) const;

    // A plain piece of the same source that begins where this one ends.
    bool IsContinuedBy(const Segment& next) const;
    bool IsSentinel() const { return m_pSource == nullptr; }

    // Links `s` (unlinked) between this segment and its successor.
    void LinkAfter(Segment* s);
    void Unlink();
    // Frees the segments strictly between `head` and `tail` without keeping the index on the
    // way; afterwards the two are linked to each other alone.
    static void DeleteBetween(Segment* head, Segment* tail);

    // The root of the index this segment belongs to; none while it is unlinked.
    const SegmentIndexNode* GetIndexRoot() const;
    const SegmentIndexNode* GetIndexLeaf() const { return m_pLeaf; }
    // The segment of the index under `root` that holds `offset`, and its start; none at or
    // past the total length.
    static Segment* FindInIndex(const SegmentIndexNode* root, uint64_t offset, uint64_t& start);

    // First, so that the close reads and frees a segment within one cache line.
    DataSource* m_pSource;
    uint64_t m_nSourceOffset;
    uint64_t m_nLength;
    Segment* m_pNext = nullptr;
    Segment* m_pPrev = nullptr;
    bool m_bRepeat;

private:
    friend class SegmentIndex;

    SegmentIndexNode* m_pLeaf = nullptr;
};
