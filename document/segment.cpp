#include "document/segment.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <wx/debug.h>

#include "document/datasource.h"

namespace {

// Well-mixed priorities keep the index balanced whatever order the segments come in.
uint64_t NextPriority()
{
    static std::atomic<uint64_t> counter{0};
    uint64_t z = counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

Segment::Segment(uint64_t storedLength, uint64_t sourceOffset, DataSource* source, uint64_t count)
    : m_nSourceOffset(sourceOffset),
      m_nLength(storedLength * count),
      m_nStoredLength(storedLength),
      m_bRepeat(count > 1),
      m_pSource(source),
      m_nSubtreeLength(m_nLength),
      m_nPriority(NextPriority())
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
    wxASSERT(!s->m_pPrev && !s->m_pNext && !s->m_pParent && !s->m_pLeft && !s->m_pRight);
    s->m_pPrev = this;
    s->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = s;
    m_pNext = s;

    // In the index, s goes right after this segment: its right child, or left of the first
    // segment of its right subtree. Then up to where its priority belongs.
    Segment* parent = this;
    if (m_pRight) {
        parent = m_pRight;
        while (parent->m_pLeft)
            parent = parent->m_pLeft;
        parent->m_pLeft = s;
    } else {
        m_pRight = s;
    }
    s->m_pParent = parent;
    s->AddToAncestors(s->m_nLength);
    while (s->m_pParent && s->m_pParent->m_nPriority < s->m_nPriority)
        s->RotateUp();
}

void Segment::Unlink()
{
    // Down the index until one child is left, which then takes this segment's place.
    while (m_pLeft && m_pRight)
        (m_pLeft->m_nPriority > m_pRight->m_nPriority ? m_pLeft : m_pRight)->RotateUp();
    Segment* child = m_pLeft ? m_pLeft : m_pRight;
    if (child)
        child->m_pParent = m_pParent;
    if (m_pParent) {
        AddToAncestors(0 - m_nLength);
        (m_pParent->m_pLeft == this ? m_pParent->m_pLeft : m_pParent->m_pRight) = child;
    }
    m_pParent = m_pLeft = m_pRight = nullptr;
    m_nSubtreeLength = m_nLength;
    m_nLeftLength = 0;

    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
}

void Segment::AddToAncestors(uint64_t delta)
{
    for (Segment* s = this; s->m_pParent; s = s->m_pParent) {
        Segment* parent = s->m_pParent;
        parent->m_nSubtreeLength += delta;
        if (parent->m_pLeft == s)
            parent->m_nLeftLength += delta;
    }
}

void Segment::ChangeLength(uint64_t length)
{
    const uint64_t delta = length - m_nLength;
    m_nLength = length;
    m_nSubtreeLength += delta;
    AddToAncestors(delta);
}

void Segment::RotateUp()
{
    Segment* parent = m_pParent;
    Segment* grandparent = parent->m_pParent;
    // The subtree that changes sides is this segment's inner one; its length follows from
    // the lengths these two nodes hold.
    const uint64_t parentTotal = parent->m_nSubtreeLength;
    if (parent->m_pLeft == this) {
        const uint64_t inner = m_nSubtreeLength - m_nLeftLength - m_nLength;
        parent->m_pLeft = m_pRight;
        if (m_pRight)
            m_pRight->m_pParent = parent;
        m_pRight = parent;
        parent->m_nLeftLength = inner;
        parent->m_nSubtreeLength = parentTotal - m_nLeftLength - m_nLength;
    } else {
        const uint64_t inner = m_nLeftLength;
        parent->m_pRight = m_pLeft;
        if (m_pLeft)
            m_pLeft->m_pParent = parent;
        m_pLeft = parent;
        parent->m_nSubtreeLength = parent->m_nLeftLength + parent->m_nLength + inner;
        m_nLeftLength = parent->m_nSubtreeLength;
    }
    m_nSubtreeLength = parentTotal;
    parent->m_pParent = this;
    m_pParent = grandparent;
    if (grandparent)
        (grandparent->m_pLeft == parent ? grandparent->m_pLeft : grandparent->m_pRight) = this;
}

const Segment* Segment::GetIndexRoot() const
{
    const Segment* s = this;
    while (s->m_pParent)
        s = s->m_pParent;
    return s;
}

Segment* Segment::FindInIndex(const Segment* root, uint64_t offset, uint64_t& start)
{
    uint64_t base = 0;
    for (const Segment* s = root; s;) {
        uint64_t left = s->m_nLeftLength;
        if (offset < base + left) {
            s = s->m_pLeft;
        } else if (offset - base - left < s->m_nLength) {
            start = base + left;
            return const_cast<Segment*>(s);
        } else {
            base += left + s->m_nLength;
            s = s->m_pRight;
        }
    }
    return nullptr;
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
        tail->SetLength(rest);
    } else {
        tail = new Segment(rest, m_nSourceOffset + at + gap, m_pSource, 1);
    }
    SetLength(at);
    return tail;
}

void Segment::SetLength(uint64_t length)
{
    ChangeLength(length);
    if (!m_bRepeat)
        m_nStoredLength = length;
}

bool Segment::RemoveFront(uint64_t n)
{
    if (n > m_nLength)
        return false;
    ChangeLength(m_nLength - n);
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
