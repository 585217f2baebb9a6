// The old bytes of the ranges an in-place save writes over, kept before it writes, so that a
// save failing partway can put them back and leave its source as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "document/selection.h"

class DataSource;
class SpillBuffer;

class RollbackCopy {
public:
    RollbackCopy() = default;
    ~RollbackCopy();
    RollbackCopy(const RollbackCopy&) = delete;
    RollbackCopy& operator=(const RollbackCopy&) = delete;

    // Copies `ranges` (offsets of `source`, ascending) out of the source, into memory or a
    // temporary file by their size. False with `error` (an errno value) when they could not
    // be read or kept; then nothing is kept.
    bool Keep(DataSource* source, const std::vector<ByteRange>& ranges, int& error);
    // Writes the kept bytes that lie below `upTo` back into the source. What could not be
    // written back is left in `unrestored`; true when that is nothing.
    bool PutBack(DataSource* source, uint64_t upTo, std::vector<ByteRange>& unrestored) const;

private:
    struct Kept {
        ByteRange range;
        uint64_t copyStart;
    };

    SpillBuffer* m_pCopy = nullptr;
    std::vector<Kept> m_kept;
};
