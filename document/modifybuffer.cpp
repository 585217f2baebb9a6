/*
 * Stores appended bytes in fixed-size blocks that are allocated one at a time as the end reaches
 * them, so stored blocks never move and an offset finds its block by division. Write only extends
 * the data at its current end, Append is Write at that end, and Read copies any stored range block
 * by block.
 */
#include "document/modifybuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "util/numformat.h"

// A block size of zero becomes 0x4000, so the divisions in Read and Write never divide by zero.
ModifyBuffer::ModifyBuffer(uint32_t blockSize) : m_nBlockSize(blockSize ? blockSize : 0x4000)
{
    m_bWriteAccess = true;
    m_bOpened = true;
    m_title = "Modifications";
}

bool ModifyBuffer::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    // Every block a range inside the stored size touches exists.
    if (!IsSumWithin(offset, size, m_nSize))
        return false;
    while (size > 0) {
        uint64_t block = offset / m_nBlockSize;
        uint32_t within = static_cast<uint32_t>(offset % m_nBlockSize);
        // Copies at most up to the block's end: with 0x4000-byte blocks, offset 0x3FF0 and size
        // 0x20 copy 0x10 bytes from block 0, then 0x10 from block 1.
        uint32_t n = std::min(size, m_nBlockSize - within);
        std::memcpy(buffer, m_blocks[block].get() + within, n);
        buffer += n;
        offset += n;
        size -= n;
    }
    return true;
}

bool ModifyBuffer::Write(uint64_t offset, uint32_t size, const uint8_t* data)
{
    if (offset != m_nSize || !CanAdd64(m_nSize, size))
        return false;
    uint64_t pos = m_nSize;
    uint32_t left = size;
    while (left > 0) {
        uint64_t block = pos / m_nBlockSize;
        uint32_t within = static_cast<uint32_t>(pos % m_nBlockSize);
        // The position never passes the stored blocks, so an index is at most one past the last.
        if (block == m_blocks.size()) {
            // Running out of memory fails this write, never the program; what is stored stays.
            uint8_t* fresh = new (std::nothrow) uint8_t[m_nBlockSize];
            if (!fresh)
                return false;
            try {
                m_blocks.emplace_back(fresh);
            } catch (const std::bad_alloc&) {
                delete[] fresh;
                return false;
            }
        }
        uint32_t n = std::min(left, m_nBlockSize - within);
        std::memcpy(m_blocks[block].get() + within, data, n);
        data += n;
        pos += n;
        left -= n;
    }
    // Counted only once stored, so the count never runs ahead of the data.
    m_nSize = pos;
    return true;
}

bool ModifyBuffer::Append(const uint8_t* data, uint32_t count)
{
    return Write(m_nSize, count, data);
}
