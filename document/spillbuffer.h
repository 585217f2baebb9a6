// Where a save keeps the old bytes that undo steps, stored copies and other documents still
// name before it writes over them. Small copies stay in memory; a copy as large as a big
// document goes to an unnamed temporary file, so that keeping it never runs memory out.
#pragma once

#include <cstdint>
#include <memory>

#include "document/datasource.h"

class ModifyBuffer;

class SpillBuffer : public DataSource {
public:
    // The largest copy kept in memory, larger ones going to a temporary file, for tests;
    // 0 restores the default.
    static void SetMemoryLimit(uint64_t limit);

    // A buffer for `expectedSize` bytes, or nullptr with `error` set (an errno value) when
    // neither memory nor a temporary file can be had.
    static SpillBuffer* Create(uint64_t expectedSize, int& error);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    // False with errno set when the bytes could not be kept (memory or the disk full). A
    // buffer in memory that grows past the memory limit moves to a temporary file.
    bool Append(const uint8_t* data, uint32_t count);
    // Appends [start, end) of `source`, read in pieces of at most 1 MiB. False when a read
    // failed (`readFailedAt` then holds the piece's offset) or the bytes could not be kept
    // (`readFailedAt` is UINT64_MAX; errno says why).
    bool AppendFrom(DataSource* source, uint64_t start, uint64_t end, uint64_t& readFailedAt);
    uint64_t GetSize() const { return m_nSize; }

    // The free space a file system keeps for everything else on it: the lesser of 1 GiB and
    // 5 % of its size.
    static uint64_t SafeReserve(uint64_t fileSystemSize);
    // Whether `count` more bytes can be kept while the temporary folder's file system, which
    // holds the buffer once it leaves memory, keeps its reserve free (`reserve` gets it); the
    // bytes still in memory count as written there. True when its space cannot be learnt: a
    // full disk then fails the write itself.
    bool KeepsReserve(uint64_t count, uint64_t& reserve) const;
    void SetTitle(const wxString& title) { m_title = title; }

private:
    SpillBuffer();
    ~SpillBuffer() override;
    bool MoveToFile();

    ModifyBuffer* m_pMemory = nullptr;
    int m_fd = -1;
    uint64_t m_nSize = 0;
};
