#include "document/hexdoc.h"

#include <algorithm>
#include <cstdlib>

#include <wx/debug.h>

#include "document/datasource.h"
#include "document/docview.h"
#include "document/modifybuffer.h"
#include "document/segment.h"
#include "document/sourceregistry.h"
#include "util/numformat.h"

HexDoc::HexDoc(DataSource* source, uint64_t startInSource, uint64_t size, int32_t protection)
    : m_nSize(size),
      m_head(new Segment(0, 0, nullptr, 1)),
      m_tail(new Segment(0, 0, nullptr, 1)),
      m_pModifyBuffer(new ModifyBuffer(0x4000)),
      m_pSource(source),
      m_nProtection(protection),
      m_nStartInSource(startInSource)
{
    m_pSource->AddRef();
    m_head->LinkAfter(m_tail);
    if (size > 0)
        m_head->LinkAfter(new Segment(size, startInSource, source, 1));
    m_current = m_head->m_pNext;
    SourceRegistry::AddDocument(this);
}

HexDoc::~HexDoc()
{
    SourceRegistry::RemoveDocument(this);
    m_pSource->ForgetDoc(this);
    DeleteSegments();
    delete m_head;
    delete m_tail;
    std::free(m_pCacheBuffer);
    m_pModifyBuffer->Release();
    m_pSource->Release();
}

void HexDoc::DeleteSegments()
{
    while (m_head->m_pNext != m_tail)
        delete m_head->m_pNext;
    m_current = m_tail;
    m_nCurrentStart = 0;
}

Segment* HexDoc::GetSegmentAt(uint64_t offset, uint64_t& segmentStart)
{
    if (offset >= m_nSize || !MoveToSegment(offset))
        return nullptr;
    segmentStart = m_nCurrentStart;
    return m_current;
}

bool HexDoc::MoveToSegment(uint64_t offset)
{
    if (offset > m_nSize)
        return false;
    if (offset == 0) {
        m_current = m_head->m_pNext;
        m_nCurrentStart = 0;
    } else if (offset >= m_nCurrentStart) {
        while (m_current != m_tail && offset - m_nCurrentStart >= m_current->m_nLength) {
            m_nCurrentStart += m_current->m_nLength;
            m_current = m_current->m_pNext;
        }
    } else {
        while (m_nCurrentStart > offset) {
            wxASSERT_MSG(m_current->m_pPrev != m_head, "m_current->prev != 0");
            m_current = m_current->m_pPrev;
            m_nCurrentStart -= m_current->m_nLength;
        }
    }
    return true;
}

bool HexDoc::CanReplace(uint64_t offset, uint64_t oldLength, uint64_t newLength) const
{
    if (!m_bWritable && (oldLength != 0 || newLength != 0))
        return false;
    if (!m_bResizable && oldLength != newLength)
        return false;
    if (!IsSumWithin(offset, oldLength, m_nSize))
        return false;
    return IsSumWithin(m_nSize - oldLength, newLength, kMaxSize);
}

bool HexDoc::RemoveAt(uint64_t offset, uint64_t length)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return false;
    if (length == 0)
        return true;
    MoveToSegment(offset);
    uint64_t remaining = length;
    while (remaining > 0) {
        uint64_t cur = m_nCurrentStart;
        Segment* s = m_current;
        wxASSERT(s != m_tail);
        uint64_t end = cur + s->m_nLength;
        if (offset > cur && remaining < end - offset) {
            // Strictly inside s: keep both ends, skip the middle.
            s->LinkAfter(s->Split(offset - cur, remaining));
            remaining = 0;
        } else if (offset > cur) {
            remaining -= end - offset;
            s->SetLength(offset - cur);
            m_nCurrentStart = offset;
            m_current = s->m_pNext;
        } else if (remaining < s->m_nLength) {
            s->RemoveFront(remaining);
            remaining = 0;
        } else {
            remaining -= s->m_nLength;
            m_current = s->m_pNext;
            delete s;
        }
    }
    m_nSize -= length;
    MergeCurrent();
    return true;
}

bool HexDoc::InsertSegment(uint64_t offset, Segment* g)
{
    if (offset > m_nSize || g->m_nLength == 0 || !IsSumWithin(m_nSize, g->m_nLength, kMaxSize)) {
        delete g;
        return false;
    }
    uint64_t length = g->m_nLength;
    MoveToSegment(offset);
    Segment* c = m_current;
    if (offset == m_nCurrentStart) {
        c->m_pPrev->LinkAfter(g);
    } else {
        Segment* rest = c->Split(offset - m_nCurrentStart, 0);
        c->LinkAfter(rest);
        c->LinkAfter(g);
    }
    m_nSize += length;
    JoinAround(g, offset);
    return true;
}

void HexDoc::JoinAround(Segment* g, uint64_t gStart)
{
    m_current = g;
    m_nCurrentStart = gStart;
    MergeCurrent();
    Segment* next = m_current->m_pNext;
    if (m_current->IsContinuedBy(*next)) {
        m_current->ExtendEnd(next->m_nLength);
        delete next;
    }
}

bool HexDoc::MergeCurrent()
{
    if (m_nCurrentStart == 0)
        return false;
    Segment* prev = m_current->m_pPrev;
    if (!prev->IsContinuedBy(*m_current))
        return false;
    prev->ExtendEnd(m_current->m_nLength);
    m_nCurrentStart -= prev->m_nLength - m_current->m_nLength;
    delete m_current;
    m_current = prev;
    return true;
}

bool HexDoc::InsertPattern(uint64_t offset, const uint8_t* data, uint32_t dataLength,
                           uint64_t count)
{
    if (dataLength == 0 || count == 0)
        return true;
    if (!data || offset > m_nSize || count > kMaxSize / dataLength)
        return false;
    uint64_t start = m_pModifyBuffer->GetSize();
    Segment* segment;
    if (count > 1 && dataLength > 1) {
        // Longer patterns are stored as a plain run: a cut inside one would lose its phase.
        for (uint64_t i = 0; i < count; ++i)
            if (!m_pModifyBuffer->Append(data, dataLength))
                return false;
        segment = new Segment(uint64_t(dataLength) * count, start, m_pModifyBuffer, 1);
    } else {
        if (!m_pModifyBuffer->Append(data, dataLength))
            return false;
        segment = new Segment(dataLength, start, m_pModifyBuffer, count);
    }
    return InsertSegment(offset, segment);
}

bool HexDoc::ReplaceAt(uint64_t offset, uint64_t oldLength, const uint8_t* data,
                       uint32_t dataLength, uint64_t count)
{
    if (dataLength != 0 && count > kMaxSize / dataLength)
        return false;
    uint64_t inserted = uint64_t(dataLength) * count;
    if (!CanReplace(offset, oldLength, inserted) || (inserted > 0 && !data))
        return false;
    uint64_t sizeBefore = m_nSize;
    bool ok = RemoveAt(offset, oldLength) && InsertPattern(offset, data, dataLength, count);
    if (!ok) {
        RecoverFromFailedEdit(sizeBefore);
        return false;
    }
    AdjustCache(offset, oldLength, inserted);
    Notify(offset, oldLength, inserted);
    return true;
}

bool HexDoc::DeleteRange(uint64_t offset, uint64_t length)
{
    return ReplaceAt(offset, length, nullptr, 0, 0);
}

bool HexDoc::PutByte(uint64_t offset, uint8_t value)
{
    return ReplaceAt(offset, 1, &value, 1, 1);
}

void HexDoc::RecoverFromFailedEdit(uint64_t sizeBefore)
{
    wxFAIL_MSG("edit failed after the segment list changed");
    ClearCache();
    Notify(0, sizeBefore, m_nSize);
}

void HexDoc::Notify(uint64_t offset, uint64_t oldLength, uint64_t newLength)
{
    ++m_nChangeCount;
    if (m_pView)
        m_pView->OnDataChanged(offset, oldLength, newLength);
}

void HexDoc::AddChangedRange(const ByteRange& range)
{
    if (range.end <= range.start)
        return;
    ByteRange merged = range;
    auto first = std::lower_bound(m_changedRanges.begin(), m_changedRanges.end(), merged.start,
                                  [](const ByteRange& r, uint64_t start) { return r.end < start; });
    auto last = first;
    while (last != m_changedRanges.end() && last->start <= merged.end) {
        merged.start = std::min(merged.start, last->start);
        merged.end = std::max(merged.end, last->end);
        ++last;
    }
    first = m_changedRanges.erase(first, last);
    m_changedRanges.insert(first, merged);
}
