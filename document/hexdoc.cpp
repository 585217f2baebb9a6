/*
 * Keeps a document's bytes as a list of segments between two zero-length sentinels, with a cursor
 * (m_current and its document start m_nCurrentStart) that lookups and edits move. RemoveAt,
 * InsertPattern and InsertSegment change the list; ReplaceAt and ReplaceSegments wrap them so that
 * an undo step records the pieces removed before the change and those inserted after it, then the
 * cache is shifted and the view is told. An edit that fails after the list changed clears the
 * cache and the whole undo history. While a ChangeBatch is open, notices are gathered and handed
 * to the view in larger pieces.
 */
#include "document/hexdoc.h"

#include <algorithm>
#include <cstdlib>

#include <wx/debug.h>

#include "document/copyout.h"
#include "document/datasource.h"
#include "document/docview.h"
#include "document/modifybuffer.h"
#include "document/objectpool.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "document/sourceregistry.h"
#include "document/undo.h"
#include "util/numformat.h"
#include "util/stopwatch.h"

// The document starts as one segment over [startInSource, startInSource + size) of the source, or
// as an empty list when size is 0.
HexDoc::HexDoc(DataSource* source, uint64_t startInSource, uint64_t size, int32_t protection)
    : m_nSize(size),
      m_head(new Segment(0, 0, nullptr, 1)),
      m_tail(new Segment(0, 0, nullptr, 1)),
      m_pModifyBuffer(new ModifyBuffer(0x4000)),
      m_pSource(source),
      m_nProtection(protection),
      m_nStartInSource(startInSource),
      m_pUndo(new UndoList),
      m_nSavedSize(size)
{
    // The reference taken here is released in the destructor.
    m_pSource->AddRef();
    m_head->LinkAfter(m_tail);
    if (size > 0)
        m_head->LinkAfter(new Segment(size, startInSource, source, 1));
    // This is the first segment, or the tail when size is 0; a start of 0 is right in both cases.
    m_current = m_head->m_pNext;
    SourceRegistry::AddDocument(this);
}

HexDoc::~HexDoc()
{
    SourceRegistry::RemoveDocument(this);
    m_pSource->ForgetDoc(this);
    // The segments are deleted before the modification buffer and the source are released, since
    // they point at them.
    DeleteSegments();
    delete m_head;
    delete m_tail;
    delete m_pUndo;
    std::free(m_pCacheBuffer);
    m_pModifyBuffer->Release();
    m_pSource->Release();
    // A long edit session leaves its memory free in the pools and the heap, still resident
    // for the rest of the session unless it goes back to the system now.
    ReleaseFreePoolChunks();
}

void HexDoc::DeleteSegments()
{
    Segment::DeleteBetween(m_head, m_tail);
    m_current = m_tail;
    m_nCurrentStart = 0;
}

// Because of the offset < m_nSize check, the tail is never returned here.
Segment* HexDoc::GetSegmentAt(uint64_t offset, uint64_t& segmentStart)
{
    if (offset >= m_nSize || !MoveToSegment(offset))
        return nullptr;
    segmentStart = m_nCurrentStart;
    return m_current;
}

// The offset m_nSize itself is accepted and parks the cursor on the tail, which is where
// InsertSegment appends.
bool HexDoc::MoveToSegment(uint64_t offset)
{
    if (offset > m_nSize)
        return false;
    // Reads go on where the last one ended: the current segment or the next usually holds it.
    for (int step = 0; step < 2 && offset >= m_nCurrentStart && m_current != m_tail; ++step) {
        if (offset - m_nCurrentStart < m_current->m_nLength)
            return true;
        m_nCurrentStart += m_current->m_nLength;
        m_current = m_current->m_pNext;
    }
    if (offset == m_nSize) {
        m_current = m_tail;
        m_nCurrentStart = m_nSize;
        return true;
    }
    uint64_t start = 0;
    Segment* s = Segment::FindInIndex(m_head->GetIndexRoot(), offset, start);
    // If the index does not cover the offset, the cursor is parked at the end so that it never
    // points at a freed segment.
    wxASSERT_MSG(s, "the segment index does not cover the document");
    m_current = s ? s : m_tail;
    m_nCurrentStart = s ? start : m_nSize;
    return true;
}

bool HexDoc::CanReplace(uint64_t offset, uint64_t oldLength, uint64_t newLength) const
{
    // A read-only document accepts only the empty replacement.
    if (!m_bWritable && (oldLength != 0 || newLength != 0))
        return false;
    if (!m_bResizable && oldLength != newLength)
        return false;
    // The removed range must end within the document, and the size after the edit must stay within
    // kMaxSize.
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
        // Example: with s over [100, 150), removing 20 bytes at 110 splits s; removing 60 bytes
        // there instead shortens s to 10 bytes and goes on with the next 20. In the two cases that
        // go on to the next segment, the cursor start stays at `offset`, because the bytes removed
        // so far pull the following segments back to that offset.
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
    // The segment now at `offset` may continue the one before the removed range.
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
    // At a segment boundary, including the end where the cursor is on the tail, g goes before the
    // current segment. Inside a segment, the segment is split with nothing skipped and g is linked
    // between the halves.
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
    // MergeCurrent may have folded g into its predecessor, so the current segment is checked
    // against its next.
    Segment* next = m_current->m_pNext;
    if (m_current->IsContinuedBy(*next)) {
        m_current->ExtendEnd(next->m_nLength);
        delete next;
    }
}

bool HexDoc::MergeCurrent()
{
    // Start 0 means the previous segment is the head sentinel.
    if (m_nCurrentStart == 0)
        return false;
    Segment* prev = m_current->m_pPrev;
    if (!prev->IsContinuedBy(*m_current))
        return false;
    prev->ExtendEnd(m_current->m_nLength);
    // The start moves back by prev's old length. Example: prev is 40 bytes at 60 and current is 10
    // bytes at 100; prev grows to 50, so the start becomes 100 - (50 - 10) = 60.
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
    // The count check keeps dataLength * count within kMaxSize without overflowing.
    if (!data || offset > m_nSize || count > kMaxSize / dataLength)
        return false;
    // The new bytes start where the append-only buffer ends now.
    uint64_t start = m_pModifyBuffer->GetSize();
    Segment* segment;
    if (count > 1 && dataLength > 1) {
        // Longer patterns are stored as a plain run: a cut inside one would lose its phase.
        for (uint64_t i = 0; i < count; ++i)
            if (!m_pModifyBuffer->Append(data, dataLength))
                return false;
        segment = new Segment(uint64_t(dataLength) * count, start, m_pModifyBuffer, 1);
    } else {
        // A single byte, or a single copy of a pattern, is stored once; the segment repeats it
        // `count` times, so 1000 fill bytes take one byte of the buffer.
        if (!m_pModifyBuffer->Append(data, dataLength))
            return false;
        segment = new Segment(dataLength, start, m_pModifyBuffer, count);
    }
    return InsertSegment(offset, segment);
}

bool HexDoc::ReplaceAt(uint64_t offset, uint64_t oldLength, const uint8_t* data,
                       uint32_t dataLength, uint64_t count)
{
    // The division guards the multiplication on the next line against overflow.
    if (dataLength != 0 && count > kMaxSize / dataLength)
        return false;
    uint64_t inserted = uint64_t(dataLength) * count;
    // Data is required only when something is inserted; DeleteRange passes none.
    if (!CanReplace(offset, oldLength, inserted) || (inserted > 0 && !data))
        return false;
    uint64_t sizeBefore = m_nSize;
    // The step records the removed pieces while they are still in the list.
    UndoAction* step = BeginStep(offset, oldLength);
    bool ok = RemoveAt(offset, oldLength) && InsertPattern(offset, data, dataLength, count);
    if (!ok) {
        RecoverFromFailedEdit(sizeBefore);
        return false;
    }
    // The cache is shifted first, then the step records the inserted pieces, then the view is
    // told.
    AdjustCache(offset, oldLength, inserted);
    StoreRange(offset, inserted, step->m_inserted);
    Notify(offset, oldLength, inserted);
    return true;
}

bool HexDoc::ReplaceSegments(uint64_t offset, uint64_t oldLength, const std::string& blob,
                             bool noUndoStep)
{
    // An invalid blob fails before anything changes.
    SegmentBlob parsed(blob);
    uint64_t total = parsed.GetTotalLength();
    if (!parsed.IsValid() || !CanReplace(offset, oldLength, total))
        return false;
    // The new pieces hold their sources before the old ones let go of theirs.
    std::vector<Segment*> pieces;
    for (uint32_t i = 0; i < parsed.GetSegmentCount(); ++i)
        pieces.push_back(parsed.CreateSegment(i));
    uint64_t sizeBefore = m_nSize;
    // The undo and redo replays pass noUndoStep, so that they do not record steps of their own.
    UndoAction* step = noUndoStep ? nullptr : BeginStep(offset, oldLength);
    bool ok = RemoveAt(offset, oldLength);
    uint64_t at = offset;
    for (Segment* piece : pieces) {
        uint64_t length = piece->m_nLength;
        // After one insert fails, the pieces left are deleted here, since InsertSegment owns only
        // the piece it is given.
        if (ok)
            ok = InsertSegment(at, piece);
        else
            delete piece;
        at += length;
    }
    if (!ok) {
        RecoverFromFailedEdit(sizeBefore);
        return false;
    }
    AdjustCache(offset, oldLength, total);
    // The step keeps the blob as it was given, rather than serialising the range again.
    if (step)
        step->m_inserted.Assign(blob);
    Notify(offset, oldLength, total);
    return true;
}

UndoAction* HexDoc::BeginStep(uint64_t offset, uint64_t oldLength)
{
    // Without a view, the step records an empty selection.
    UndoAction* step = m_pUndo->AddAction(offset, m_pView ? m_pView->GetSelection() : Selection());
    StoreRange(offset, oldLength, step->m_removed);
    return step;
}

uint64_t HexDoc::GetSerializedSize(uint64_t offset, uint64_t length)
{
    // The whole blob is built just to measure it.
    return SerializeRange(offset, length).size();
}

bool HexDoc::CollectPieces(uint64_t offset, uint64_t length)
{
    m_pieces.clear();
    uint64_t segStart = 0;
    if (length == 0 || !IsSumWithin(offset, length, m_nSize) || !GetSegmentAt(offset, segStart))
        return false;
    uint64_t end = offset + length;
    uint64_t within = offset - segStart;
    for (const Segment* s = m_current; s != m_tail && segStart < end; s = s->m_pNext) {
        // Example: a segment over [100, 150) with offset 120 and length 10 gives within 20, part
        // min(150, 130) - 120 = 10, and a source offset 20 bytes in. A repeat segment keeps the
        // start of its unit, because any part of it repeats the same unit.
        uint64_t part = std::min(segStart + s->m_nLength, end) - (segStart + within);
        m_pieces.push_back({s->m_pSource, s->m_nSourceOffset + (s->m_bRepeat ? 0 : within), part,
                            s->m_bRepeat});
        segStart += s->m_nLength;
        within = 0;
    }
    return true;
}

std::string HexDoc::SerializeRange(uint64_t offset, uint64_t length)
{
    BlobWriter writer;
    if (CollectPieces(offset, length))
        for (const StoredPiece& p : m_pieces)
            writer.AddPiece(p.source, p.offset, p.length, p.repeat);
    return writer.Finish();
}

void HexDoc::StoreRange(uint64_t offset, uint64_t length, StoredBlob& into)
{
    // When CollectPieces fails, `into` gets no pieces, because m_pieces was cleared; a removal of
    // 0 bytes is stored this way.
    CollectPieces(offset, length);
    into.Assign(m_pieces.data(), m_pieces.size());
}

bool HexDoc::Undo()
{
    UndoAction* step = m_pUndo->GetCurrent();
    // The history moves back only when the step was undone.
    if (!step || !step->Undo(*this))
        return false;
    m_pUndo->StepBack();
    TellViewAfterUndo(step->m_oldSelection);
    return true;
}

bool HexDoc::Redo()
{
    if (!m_pUndo->CanRedo())
        return false;
    UndoAction* current = m_pUndo->GetCurrent();
    // With no current step (everything undone), the step to redo is the first one.
    UndoAction* step = current ? current->m_pNewer : m_pUndo->GetFirst();
    if (!step->Redo(*this))
        return false;
    m_pUndo->StepForward();
    // After a redo, the selection is placed just after the bytes put back.
    TellViewAfterUndo(Selection(step->m_nOffset + step->m_inserted.GetTotalLength()));
    return true;
}

void HexDoc::TellViewAfterUndo(const Selection& selection)
{
    if (!m_pView)
        return;
    m_pView->RestoreSelection(selection);
    m_pView->ScrollToCursor();
    // Only the clearing of the modified flag is passed on here, when undo or redo returns to the
    // saved state.
    if (!IsModified())
        m_pView->SetModified(false);
}

bool HexDoc::IsModified() const
{
    return m_pUndo->IsModifiedSinceSave();
}

void HexDoc::RepointSource(const SourceRemap& remap)
{
    // The position argument is not used; the remap applies to every segment that names its source.
    RepointSource([&remap](const Segment& s, uint64_t) {
        return s.m_pSource == remap.GetFrom() ? &remap : nullptr;
    });
}

void HexDoc::RepointSource(const RemapChooser& remapFor)
{
    std::vector<RemappedPiece> pieces;
    bool changed = false;
    uint64_t position = 0;
    for (Segment* s = m_head->m_pNext; s != m_tail;) {
        // The next segment is taken before s may be deleted.
        Segment* next = s->m_pNext;
        uint64_t length = s->m_nLength;
        const SourceRemap* remap = remapFor(*s, position);
        position += length;
        if (remap && s->m_pSource == remap->GetFrom() &&
            remap->Map(s->m_nSourceOffset, s->m_nLength, s->m_bRepeat, pieces)) {
            // The replacement pieces are linked in order after s's predecessor, so they take s's
            // place.
            Segment* after = s->m_pPrev;
            for (const RemappedPiece& p : pieces) {
                Segment* piece = p.repeat ? new Segment(1, p.offset, p.source, p.length)
                                          : new Segment(p.length, p.offset, p.source, 1);
                after->LinkAfter(piece);
                after = piece;
            }
            delete s;
            changed = true;
        }
        s = next;
    }
    if (!changed)
        return;
    // Copies of neighbouring pieces may now continue each other.
    for (Segment* s = m_head->m_pNext; s != m_tail;) {
        if (s->IsContinuedBy(*s->m_pNext)) {
            s->ExtendEnd(s->m_pNext->m_nLength);
            delete s->m_pNext;
        } else {
            s = s->m_pNext;
        }
    }
    // The cursor goes back to the first segment, since the segment it pointed to may have been
    // deleted.
    m_current = m_head->m_pNext;
    m_nCurrentStart = 0;
    ClearCache();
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
    m_pUndo->Clear(); // the steps no longer describe the document
    // The view is told that the whole document, sizeBefore bytes long, became m_nSize bytes.
    Notify(0, sizeBefore, m_nSize);
}

void HexDoc::Notify(uint64_t offset, uint64_t oldLength, uint64_t newLength)
{
    // The change count grows even when no view listens.
    ++m_nChangeCount;
    if (!m_pView)
        return;
    if (m_nBatchDepth == 0) {
        m_pView->OnDataChanged(offset, oldLength, newLength);
        return;
    }
    Gather(offset, oldLength, newLength);
    // The gathered notice goes out once kBatchNoticeMs have passed since the last notice, or when
    // the outermost batch ends.
    if (MonotonicTickCount() - m_nLastNoticeTick >= kBatchNoticeMs)
        TellGathered();
}

void HexDoc::Gather(uint64_t offset, uint64_t oldLength, uint64_t newLength)
{
    GatheredChange& g = m_gathered;
    if (!g.any) {
        g.any = true;
        g.start = offset;
        g.end = offset;
        // m_nSize has already changed by now. Example: inserting 10 bytes over 4 gives a size of
        // 1000, so the size before was 1000 - 10 + 4 = 994.
        g.sizeBefore = m_nSize - newLength + oldLength;
    }
    g.start = std::min(g.start, offset);
    g.resized = g.resized || oldLength != newLength;
    // After a resize, `end` is no longer tracked: the notice then runs to the document's end.
    if (!g.resized)
        g.end = std::max(g.end, offset + newLength);
}

void HexDoc::TellGathered()
{
    m_nLastNoticeTick = MonotonicTickCount();
    const GatheredChange g = m_gathered;
    m_gathered = GatheredChange();
    if (!g.any || !m_pView)
        return;
    if (g.resized)
        m_pView->OnDataChanged(g.start, g.sizeBefore - g.start, m_nSize - g.start);
    else
        m_pView->OnDataChanged(g.start, g.end - g.start, g.end - g.start);
}

void HexDoc::SetView(DocView* view)
{
    if (view != m_pView)
        m_gathered = GatheredChange();
    m_pView = view;
}

HexDoc::ChangeBatch::ChangeBatch(HexDoc& doc) : m_doc(doc)
{
    // Only the outermost batch restarts the clock, so nested batches do not put off the periodic
    // notice.
    if (m_doc.m_nBatchDepth++ == 0)
        m_doc.m_nLastNoticeTick = MonotonicTickCount();
}

HexDoc::ChangeBatch::~ChangeBatch()
{
    if (--m_doc.m_nBatchDepth == 0)
        m_doc.TellGathered();
}

void HexDoc::AddChangedRange(const ByteRange& range)
{
    if (range.end <= range.start)
        return;
    ByteRange merged = range;
    // The search finds the first range whose end reaches the new start, that is, the first range
    // that overlaps or touches it.
    auto first = std::lower_bound(m_changedRanges.begin(), m_changedRanges.end(), merged.start,
                                  [](const ByteRange& r, uint64_t start) { return r.end < start; });
    auto last = first;
    // merged.end grows while ranges are absorbed. Example: adding [10, 25) to [0, 10), [20, 30),
    // [40, 50) absorbs the first two and leaves [0, 30), [40, 50).
    while (last != m_changedRanges.end() && last->start <= merged.end) {
        merged.start = std::min(merged.start, last->start);
        merged.end = std::max(merged.end, last->end);
        ++last;
    }
    first = m_changedRanges.erase(first, last);
    m_changedRanges.insert(first, merged);
}
