// Before a save writes into a source, the bytes of its storage that other holders still name
// (stored blobs such as undo steps and clipboard copies, and the segments of other documents,
// through any source on the same storage) are copied out and those holders are pointed at the
// copy, so nothing ever shows or restores bytes that the save overwrote. Documents that read
// the storage at their own place are a view of it where a save writes new bytes over old ones
// in place; where the storage takes a whole new content, they keep what they showed.
#pragma once

#include <cstdint>
#include <vector>

#include "document/selection.h"

class DataSource;
class HexDoc;
class Segment;
struct StoragePlace;

// One piece of a source after remapping.
struct RemappedPiece {
    DataSource* source;
    uint64_t offset;
    uint64_t length;
    bool repeat;
};

// Maps ranges of one source onto a copy of them in another.
class SourceRemap {
public:
    SourceRemap(DataSource* from, DataSource* to) : m_from(from), m_to(to) {}

    // [start, end) of `from` lives at `copyStart` in `to`; intervals come in ascending order.
    void AddInterval(uint64_t start, uint64_t end, uint64_t copyStart);
    DataSource* GetFrom() const { return m_from; }
    // The pieces that a piece of `from` becomes (a repeating piece repeats the byte at
    // `offset`); false, with `out` empty, when nothing of it moved.
    bool Map(uint64_t offset, uint64_t length, bool repeat, std::vector<RemappedPiece>& out) const;

private:
    struct Interval {
        uint64_t start, end, copyStart;
    };
    DataSource* m_from;
    DataSource* m_to;
    std::vector<Interval> m_intervals;
};

// What a save is about to do to a source, in offsets of the source.
struct StorageChange {
    // New bytes written over old ones at their place: documents reading the storage at their
    // own place are a view of it there and show the new bytes.
    std::vector<ByteRange> rewritten;
    // Where the storage no longer holds its old content at all: the end cut off, or a whole new
    // content written over it. Every holder keeps the old bytes it names.
    std::vector<ByteRange> replaced;
    // The document whose bytes the storage holds at its own place afterwards: what it reads
    // there needs no copy.
    const HexDoc* writer = nullptr;
};

// Preserves what the holders other than `except` name of the storage that `change` touches.
// False, with a message shown, when the old bytes could not be kept; then nothing changed.
bool PreserveSourceBytes(DataSource* source, const StorageChange& change, const HexDoc* except);

// Copies out of `source` (that one source alone) every byte that holders other than `except`
// name of it, and points them at the copy, so that none of them reads `source` any more. False
// with `error` (an errno value) when the bytes could not be read or kept; then nothing changed.
bool CopyOutNamedBytes(DataSource* source, const HexDoc* except, int& error);

// Points every holder other than `except` that names `from` at the same offsets of `to`.
void RetargetSource(DataSource* from, DataSource* to, const HexDoc* except);

// After a write into the storage of `source`: every source and document reading that storage
// drops the bytes it kept from before, and the views of all but the saving document, which
// shows its own bytes, show the new ones.
void ForgetCachedStorage(DataSource* source, HexDoc* saving);

// Whether the segment at `position` of `doc` (whose source lies at `docPlace`) reads the
// storage right where the document itself lies, so it shows whatever the storage holds there.
bool ReadsOwnPlace(const HexDoc& doc, const StoragePlace& docPlace, const Segment& s,
                   const StoragePlace& segmentPlace, uint64_t position);

// The live sources that read the storage of `source`, `source` first.
std::vector<DataSource*> SourcesSharingStorage(DataSource* source);
