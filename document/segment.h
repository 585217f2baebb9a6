// One piece of a document: a run of bytes of a source, or a short pattern of a source
// repeated to fill the piece.
//
// The segments of one list, sentinels included, also form a treap in list order whose nodes
// hold the total length of their subtree: the segment at an offset is found in O(log n) steps
// however many edits split the list. Linking, unlinking and the length changes below keep
// it; nothing else may write m_nLength or the links of a linked segment.
#pragma once

#include <cstdint>

class DataSource;

class Segment {
public:
    // length = storedLength x count; count above 1 repeats the stored bytes. The caller
    // makes sure the product fits. Holds a reference to `source` (none for a sentinel).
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

    // Reads `length` bytes from `offset` within the segment, keeping a pattern's phase.
    bool Read(uint64_t offset, uint32_t length, uint8_t* buffer) const;
    const uint8_t* GetBasePointer(uint64_t offset, uint64_t length) const;

    // A plain piece of the same source that begins where this one ends.
    bool IsContinuedBy(const Segment& next) const;
    bool IsSentinel() const { return m_pSource == nullptr; }

    // Links `s` (unlinked) between this segment and its successor.
    void LinkAfter(Segment* s);
    void Unlink();

    // The root of the index this segment belongs to.
    const Segment* GetIndexRoot() const;
    // The segment of the index under `root` that holds `offset`, and its start; none at or
    // past the total length.
    static Segment* FindInIndex(const Segment* root, uint64_t offset, uint64_t& start);

    // The 29-byte head that segment blobs copy: source offset, length, stored length, repeat,
    // source.
    uint64_t m_nSourceOffset;
    uint64_t m_nLength;
    uint64_t m_nStoredLength;
    bool m_bRepeat;
    DataSource* m_pSource;
    Segment* m_pNext = nullptr;
    Segment* m_pPrev = nullptr;

    // The index: a treap by m_nPriority (a parent's is never below its children's). Each node
    // also holds its left subtree's length, so that a search, and a length change on the
    // way back up, touch only the nodes on their path.
    Segment* m_pParent = nullptr;
    Segment* m_pLeft = nullptr;
    Segment* m_pRight = nullptr;
    uint64_t m_nSubtreeLength;
    uint64_t m_nLeftLength = 0;
    uint64_t m_nPriority;

private:
    // Sets m_nLength, and the subtree lengths from here to the root.
    void ChangeLength(uint64_t length);
    // Adds `delta` (modulo 2^64) to the lengths of every subtree above this segment.
    void AddToAncestors(uint64_t delta);
    // Rotates this segment above its parent, keeping the list order.
    void RotateUp();
};
