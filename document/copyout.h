// Before a save writes into a source, the bytes of it that other holders still name (stored
// blobs such as undo steps and clipboard copies, and the segments of other documents) are
// copied into a memory buffer and those holders are pointed at the copy, so nothing ever
// shows or restores bytes that the save overwrote.
#pragma once

#include <cstdint>
#include <vector>

#include "document/selection.h"

class DataSource;
class HexDoc;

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

// Preserves what the holders other than `except` name of `source` within `ranges` (offsets in
// the source). False when the old bytes could not be read; then nothing was changed.
bool PreserveSourceBytes(DataSource* source, std::vector<ByteRange> ranges, const HexDoc* except);
