#include "document/segment.h"

#include <algorithm>
#include <cstring>

#include <wx/debug.h>

#include "document/datasource.h"

Segment::Segment(uint64_t storedLength, uint64_t sourceOffset, DataSource* source, uint64_t count)
    : m_nSourceOffset(sourceOffset),
      m_nLength(storedLength * count),
      m_nStoredLength(storedLength),
      m_bRepeat(count > 1),
      m_pSource(source)
{
    if (m_pSource)
        m_pSource->AddRef();
}

Segment::~Segment()
{
    Unlink();
    if (m_pSource)
        m_pSource->Release();
}

void Segment::LinkAfter(Segment* s)
{
    s->m_pPrev = this;
    s->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = s;
    m_pNext = s;
}

void Segment::Unlink()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
}

Segment* Segment::Split(uint64_t at, uint64_t gap)
{
    if (at > m_nLength || gap > m_nLength - at)
        return nullptr;
    uint64_t rest = m_nLength - at - gap;
    Segment* tail;
    if (m_bRepeat) {
        // Patterns are one byte long, so every cut keeps the phase.
        wxASSERT(m_nStoredLength == 1);
        tail = new Segment(m_nStoredLength, m_nSourceOffset, m_pSource, 2);
        tail->m_nLength = rest;
    } else {
        tail = new Segment(rest, m_nSourceOffset + at + gap, m_pSource, 1);
    }
    SetLength(at);
    return tail;
}

void Segment::SetLength(uint64_t length)
{
    m_nLength = length;
    if (!m_bRepeat)
        m_nStoredLength = length;
}

bool Segment::RemoveFront(uint64_t n)
{
    if (n > m_nLength)
        return false;
    m_nLength -= n;
    if (!m_bRepeat) {
        m_nSourceOffset += n;
        m_nStoredLength = m_nLength;
    }
    return true;
}

void Segment::ExtendEnd(uint64_t n)
{
    SetLength(m_nLength + n);
}

void Segment::ExtendFront(uint64_t n)
{
    if (!m_bRepeat)
        m_nSourceOffset -= n;
    SetLength(m_nLength + n);
}

bool Segment::IsContinuedBy(const Segment& next) const
{
    return m_pSource && m_pSource == next.m_pSource && !m_bRepeat && !next.m_bRepeat &&
           m_nSourceOffset + m_nLength == next.m_nSourceOffset;
}

bool Segment::Read(uint64_t offset, uint32_t length, uint8_t* buffer) const
{
    if (length == 0)
        return true;
    if (!m_pSource || offset > m_nLength || length > m_nLength - offset)
        return false;
    if (!m_bRepeat)
        return m_pSource->Read(m_nSourceOffset + offset, length, buffer);
    // One full period starting at the phase of `offset`, then copies of it.
    uint64_t period = m_nStoredLength;
    uint64_t phase = offset % period;
    uint32_t first = static_cast<uint32_t>(std::min<uint64_t>(period - phase, length));
    if (!m_pSource->Read(m_nSourceOffset + phase, first, buffer))
        return false;
    uint32_t filled = first;
    if (filled < length && phase > 0) {
        uint32_t second = static_cast<uint32_t>(std::min<uint64_t>(phase, length - filled));
        if (!m_pSource->Read(m_nSourceOffset, second, buffer + filled))
            return false;
        filled += second;
    }
    if (period == 1) {
        std::memset(buffer + filled, buffer[0], length - filled);
        return true;
    }
    for (uint32_t done = filled; done < length;) {
        uint32_t n = std::min(filled, length - done);
        std::memcpy(buffer + done, buffer, n);
        done += n;
    }
    return true;
}

const uint8_t* Segment::GetBasePointer(uint64_t offset, uint64_t length) const
{
    if (!m_pSource || m_bRepeat || offset > m_nLength || length > m_nLength - offset)
        return nullptr;
    return m_pSource->GetBasePointer(m_nSourceOffset + offset, length);
}
