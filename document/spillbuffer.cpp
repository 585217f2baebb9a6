/*
 * Keeps an append-only copy of bytes, either in a ModifyBuffer in memory or in an anonymous
 * temporary file. m_pMemory non-null or m_fd non-negative says which one is active. Create picks
 * the file at once for a large expected size. Otherwise Append moves every byte held so far to a
 * file when the total would pass the process-wide limit. m_nSize counts the bytes in whichever
 * store is active.
 */
#include "document/spillbuffer.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "document/modifybuffer.h"
#include "platform/fileio.h"

namespace {

constexpr uint64_t kDefaultMemoryLimit = 64ull << 20;
uint64_t g_memoryLimit = kDefaultMemoryLimit;

} // namespace

void SpillBuffer::SetMemoryLimit(uint64_t limit)
{
    // A limit of 0 restores the 64 MiB default rather than sending every buffer to disk.
    g_memoryLimit = limit ? limit : kDefaultMemoryLimit;
}

SpillBuffer::SpillBuffer()
{
    m_bOpened = true;
    m_title = "Saved bytes";
}

SpillBuffer::~SpillBuffer()
{
    if (m_pMemory)
        m_pMemory->Release();
    CloseFile(m_fd);
}

SpillBuffer* SpillBuffer::Create(uint64_t expectedSize, int& error)
{
    auto* buffer = new SpillBuffer;
    if (expectedSize <= g_memoryLimit) {
        buffer->m_pMemory = new ModifyBuffer(0x10000);
        return buffer;
    }
    buffer->m_fd = CreateAnonymousTempFile(error);
    if (buffer->m_fd < 0) {
        // Release rather than delete, since the destructor is private.
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

bool SpillBuffer::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    if (m_pMemory)
        return m_pMemory->Read(offset, size, buffer);
    // For the file store, ranges past the bytes written are refused; comparing against m_nSize -
    // offset avoids overflowing offset + size.
    if (offset > m_nSize || size > m_nSize - offset)
        return false;
    return ReadAt(m_fd, offset, buffer, size);
}

uint64_t SpillBuffer::SafeReserve(uint64_t fileSystemSize)
{
    // Example: a 100 GiB file system gives 5 GiB, so the 1 GiB cap applies; a 10 GiB one gives 512
    // MiB.
    return std::min(uint64_t(1) << 30, fileSystemSize / 20);
}

bool SpillBuffer::KeepsReserve(uint64_t count, uint64_t& reserve) const
{
    FileSystemSpace space;
    int error = 0;
    if (!(m_fd >= 0 ? GetFileSystemSpace(m_fd, space, error)
                    : GetFileSystemSpace(TempFolderPath(), space, error)))
        return true;
    reserve = SafeReserve(space.size);
    // Bytes still in memory would land in the temporary folder if the buffer moved, so they count
    // against its free space. The chained comparisons subtract one term at a time so no unsigned
    // result wraps.
    const uint64_t inMemory = m_fd >= 0 ? 0 : m_nSize;
    return space.available >= reserve && space.available - reserve >= inMemory &&
           space.available - reserve - inMemory >= count;
}

bool SpillBuffer::MoveToFile()
{
    int error = 0;
    const int fd = CreateAnonymousTempFile(error);
    if (fd < 0) {
        errno = error;
        return false;
    }
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(m_nSize, 0x100000)));
    for (uint64_t at = 0; at < m_nSize;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(m_nSize - at, piece.size()));
        if (!m_pMemory->Read(at, n, piece.data()) || !WriteAt(fd, at, piece.data(), n)) {
            // CloseFile may change errno, so the failing call's errno is saved and put back for
            // the caller.
            error = errno;
            CloseFile(fd);
            errno = error;
            return false;
        }
        at += n;
    }
    m_pMemory->Release();
    m_pMemory = nullptr;
    m_fd = fd;
    return true;
}

bool SpillBuffer::AppendFrom(DataSource* source, uint64_t start, uint64_t end,
                             uint64_t& readFailedAt)
{
    readFailedAt = UINT64_MAX;
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(end - start, 0x100000)));
    for (uint64_t at = start; at < end;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(end - at, piece.size()));
        if (!source->Read(at, n, piece.data())) {
            readFailedAt = at;
            return false;
        }
        if (!Append(piece.data(), n))
            return false;
        at += n;
    }
    return true;
}

bool SpillBuffer::Append(const uint8_t* data, uint32_t count)
{
    // The move happens before the append, so the piece that crosses the limit is written to the
    // file.
    if (m_pMemory && m_nSize + count > g_memoryLimit && !MoveToFile())
        return false;
    bool kept = m_pMemory ? m_pMemory->Append(data, count) : WriteAt(m_fd, m_nSize, data, count);
    if (!kept) {
        if (m_pMemory)
            errno = ENOMEM;
        return false;
    }
    m_nSize += count;
    return true;
}
