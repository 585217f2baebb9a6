// A document's unlimited undo history: a doubly linked list of steps, each holding where the
// edit happened, the view's selection before it and the blobs of the removed and inserted
// ranges. The list also remembers the step that was current when the document was last saved
// or opened.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "document/segmentblob.h"
#include "document/selection.h"

class HexDoc;

class UndoAction {
public:
    virtual ~UndoAction() = default;
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    virtual bool Redo(HexDoc& doc) = 0;
    virtual bool Undo(HexDoc& doc) = 0;
    virtual void Dump() = 0;

    // Changes the document's bytes (a step that only moved the selection does not).
    bool ChangesData() const
    {
        return !m_removed.IsEmpty() || !m_inserted.IsEmpty();
    }

    UndoAction* m_pNewer = nullptr;
    UndoAction* m_pOlder = nullptr;
    uint64_t m_nOffset = 0;
    Selection m_oldSelection;
    std::unique_ptr<wxString> m_description; // made when first asked for
    StoredBlob m_removed;
    StoredBlob m_inserted;
    uint64_t m_nSerial = 0; // counts the steps ever added, from 1
};

class UndoData : public UndoAction {
public:
    bool Redo(HexDoc& doc) override;
    bool Undo(HexDoc& doc) override;
    void Dump() override;
};

class UndoList {
public:
    UndoList() = default;
    ~UndoList() { Clear(); }
    UndoList(const UndoList&) = delete;
    UndoList& operator=(const UndoList&) = delete;

    // Drops the redo tail and appends a new current step at `offset` that keeps `selection`.
    UndoAction* AddAction(uint64_t offset, const Selection& selection);
    bool CanUndo() const { return m_pCurrent != nullptr; }
    bool CanRedo() const { return m_pCurrent ? m_pCurrent != m_pNewest : m_pOldest != nullptr; }
    // Returns the current step and makes the older one current.
    UndoAction* StepBack();
    // Makes the step after the current one current and returns it.
    UndoAction* StepForward();
    UndoAction* GetFirst() const { return m_pOldest; }
    UndoAction* GetLast() const { return m_pNewest; }
    UndoAction* GetCurrent() const { return m_pCurrent; }
    // Moves on at every add, drop and clear: a list of the steps taken under an unchanged
    // count names only live steps.
    uint64_t GetChangeCount() const { return m_nChangeCount; }
    // A step already in the list now names other ranges (an undo group grew it).
    void StepChanged() { ++m_nChangeCount; }
    // Whether the document was last saved (or opened) with `step` current.
    bool IsSavedAt(const UndoAction* step) const { return m_bSavedReachable && m_pSaved == step; }
    void Clear();
    void DropRedoTail();

    // The document now holds what was saved (or opened).
    void MarkSaved();
    // Whether the document differs from what was last saved: a step that changes data lies
    // between the current step and the one current at the save, or that step is gone.
    bool IsModifiedSinceSave() const;

private:
    void DeleteFrom(UndoAction* first);

    UndoAction* m_pOldest = nullptr;
    UndoAction* m_pNewest = nullptr;
    UndoAction* m_pCurrent = nullptr;
    uint64_t m_nLastSerial = 0;
    uint64_t m_nSavedSerial = 0; // 0: before the first step
    UndoAction* m_pSaved = nullptr;
    bool m_bSavedReachable = true;
    uint64_t m_nChangeCount = 0;
};

// "At <start>: ..." for the history view; built once and kept in the step.
wxString GetDescription(UndoAction& step);
