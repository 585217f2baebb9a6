#include "document/spillbuffer.h"

#include <cerrno>

#include "document/modifybuffer.h"

namespace {

constexpr uint64_t kDefaultMemoryLimit = 64ull << 20;
uint64_t g_memoryLimit = kDefaultMemoryLimit;

} // namespace

void SpillBuffer::SetMemoryLimit(uint64_t limit)
{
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
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

bool SpillBuffer::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    if (m_pMemory)
        return m_pMemory->Read(offset, size, buffer);
    if (offset > m_nSize || size > m_nSize - offset)
        return false;
    return ReadAt(m_fd, offset, buffer, size);
}

bool SpillBuffer::Append(const uint8_t* data, uint32_t count)
{
    bool kept = m_pMemory ? m_pMemory->Append(data, count) : WriteAt(m_fd, m_nSize, data, count);
    if (!kept) {
        if (m_pMemory)
            errno = ENOMEM;
        return false;
    }
    m_nSize += count;
    return true;
}
