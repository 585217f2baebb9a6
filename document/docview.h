// What a document calls on the view that shows it. The hex view implements it; a document
// without a view calls nothing.
#pragma once

#include <cstdint>

#include "document/selection.h"

class DocView {
public:
    virtual ~DocView() = default;

    // The view's selection, saved with an undo step before the edit changes anything.
    virtual Selection GetSelection() const = 0;
    // After every edit (newLength bytes replaced oldLength bytes at offset) and after a save.
    virtual void OnDataChanged(uint64_t offset, uint64_t oldLength, uint64_t newLength) = 0;
    // Undo and redo put the selection back and bring the cursor into view.
    virtual void RestoreSelection(const Selection& selection) = 0;
    virtual void ScrollToCursor() = 0;
    // Brings [start, end) into view; `flags` and `pane` as the hex view's own ScrollToRange.
    // A search that the user stopped shows where it had got to.
    virtual void ScrollToRange(uint64_t start, uint64_t end, int flags, int pane) = 0;
    // False when the document is back at what was last saved or opened.
    virtual void SetModified(bool modified) = 0;
};
