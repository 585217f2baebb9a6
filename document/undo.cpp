/*
 * Holds the undo history as a doubly linked list of pooled steps, with a current pointer between
 * done steps and undone (newer) ones. Adding a step first drops the redo tail. StepBack and
 * StepForward only move the current pointer, while a step's Undo or Redo rewrites the document's
 * bytes. Serials from an ever-rising counter let the list tell whether the saved step still exists
 * and on which side of it the current step lies.
 */
#include "document/undo.h"

#include <cinttypes>
#include <cstdio>

#include "document/hexdoc.h"
#include "document/objectpool.h"

namespace {

using StepPool = ObjectPool<UndoData>;

} // namespace

void* UndoAction::operator new(size_t size)
{
    // Only blocks of UndoData's size come from the pool; any other size goes to the global
    // allocator, and operator delete splits by the same size test.
    return size == sizeof(UndoData) ? StepPool::Allocate() : ::operator new(size);
}

void UndoAction::operator delete(void* p, size_t size)
{
    if (size == sizeof(UndoData))
        StepPool::Free(p);
    else
        ::operator delete(p);
}

bool UndoData::Undo(HexDoc& doc)
{
    if (!m_removed.IsValid() || !m_inserted.IsValid())
        return false;
    // Undo replaces the inserted length at the step's offset with the removed bytes, and Redo
    // swaps the roles. Both refuse when either blob is no longer valid.
    return doc.ReplaceSegments(m_nOffset, m_inserted.GetTotalLength(), m_removed.GetBytes(), true);
}

bool UndoData::Redo(HexDoc& doc)
{
    if (!m_removed.IsValid() || !m_inserted.IsValid())
        return false;
    return doc.ReplaceSegments(m_nOffset, m_removed.GetTotalLength(), m_inserted.GetBytes(), true);
}

void UndoData::Dump()
{
    std::printf("UA desc %s\n", GetDescription(*this).utf8_str().data());
    std::printf("UA removed=%d inserted=%d\n", int(m_removed.GetBytes().size()),
                int(m_inserted.GetBytes().size()));
    std::printf("UA oldSel %d-%d.%d,%d\n", int(m_oldSelection.anchor), int(m_oldSelection.cursor),
                int(m_oldSelection.pane), int(m_oldSelection.digit));
}

UndoAction* UndoList::AddAction(uint64_t offset, const Selection& selection)
{
    DropRedoTail();
    UndoAction* step = new UndoData;
    step->m_nOffset = offset;
    step->m_oldSelection = selection;
    step->m_nSerial = ++m_nLastSerial;
    step->m_pOlder = m_pNewest;
    if (m_pNewest)
        m_pNewest->m_pNewer = step;
    else
        m_pOldest = step;
    m_pNewest = m_pCurrent = step;
    ++m_nChangeCount;
    return step;
}

UndoAction* UndoList::StepBack()
{
    UndoAction* step = m_pCurrent;
    if (step)
        m_pCurrent = step->m_pOlder;
    return step;
}

UndoAction* UndoList::StepForward()
{
    // With no current step everything is undone, so the next step to redo is the oldest.
    UndoAction* next = m_pCurrent ? m_pCurrent->m_pNewer : m_pOldest;
    if (next)
        m_pCurrent = next;
    return next;
}

void UndoList::DeleteFrom(UndoAction* first)
{
    // Every step of the list was made by AddAction, so its block is one of the step pool's.
    StepPool::FreeBatch freed;
    for (UndoAction* step = first; step;) {
        // The newer link is read before the step is destroyed. Destroying the saved step also
        // marks the saved point unreachable.
        UndoAction* newer = step->m_pNewer;
        if (step == m_pSaved) {
            m_pSaved = nullptr;
            m_bSavedReachable = false;
        }
        step->~UndoAction();
        freed.Add(step);
        step = newer;
    }
}

void UndoList::Clear()
{
    DeleteFrom(m_pOldest);
    // The document's state no longer follows from the steps, so the saved point cannot be
    // reached again.
    m_bSavedReachable = false;
    m_pOldest = m_pNewest = m_pCurrent = nullptr;
    ++m_nChangeCount;
}

void UndoList::DropRedoTail()
{
    UndoAction* first = m_pCurrent ? m_pCurrent->m_pNewer : m_pOldest;
    if (!first)
        return;
    if (m_pCurrent)
        m_pCurrent->m_pNewer = nullptr;
    else
        m_pOldest = nullptr;
    m_pNewest = m_pCurrent;
    // Tail serials are all at least first's, so the saved step was in the tail. Example: steps 1
    // to 5, current 2, saved at 4: first is 3, 4 ≥ 3, so unreachable.
    if (m_nSavedSerial >= first->m_nSerial)
        m_bSavedReachable = false;
    DeleteFrom(first);
    ++m_nChangeCount;
}

void UndoList::MarkSaved()
{
    m_pSaved = m_pCurrent;
    m_nSavedSerial = m_pCurrent ? m_pCurrent->m_nSerial : 0;
    m_bSavedReachable = true;
}

bool UndoList::IsModifiedSinceSave() const
{
    if (!m_bSavedReachable)
        return true;
    uint64_t current = m_pCurrent ? m_pCurrent->m_nSerial : 0;
    // Walk from the later of the two points back to the earlier one.
    UndoAction* step = current > m_nSavedSerial ? m_pCurrent : m_pSaved;
    // Example: saved at serial 3, current at 6: the walk checks 6, 5 and 4 and stops at 3. Saved
    // serial 0 means before the first step.
    uint64_t stop = current > m_nSavedSerial ? m_nSavedSerial : current;
    for (; step && step->m_nSerial > stop; step = step->m_pOlder)
        if (step->ChangesData())
            return true;
    return false;
}

wxString GetDescription(UndoAction& step)
{
    if (step.m_description)
        return *step.m_description;
    uint64_t removed = step.m_removed.GetTotalLength();
    uint64_t inserted = step.m_inserted.GetTotalLength();
    wxString text = wxString::Format("At %02" PRIX64 ": ", step.m_oldSelection.GetStart());
    // Equal-length replacements of 5 or more bytes show only a count; shorter ones show both
    // blobs.
    if (removed > 0 && inserted == removed && removed >= 5)
        text += wxString::Format("* %" PRId64 " bytes", static_cast<int64_t>(removed));
    else if (removed > 0 && inserted > 0)
        text += DescribeSegmentBlob(step.m_removed.GetBytes()) + " => " +
                DescribeSegmentBlob(step.m_inserted.GetBytes());
    else if (removed > 0)
        text += "- " + DescribeSegmentBlob(step.m_removed.GetBytes());
    else if (inserted > 0)
        text += "+ " + DescribeSegmentBlob(step.m_inserted.GetBytes());
    else
        text = "Selection change";
    step.m_description = std::make_unique<wxString>(text);
    return text;
}
