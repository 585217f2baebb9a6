// The hex view's cursor and selection: anchor, cursor, active pane and digit, and every way
// they move. SetSelection is the one place they change. What the moves need of the view (its
// geometry, its redrawing, scrolling and change reports) they ask of a SelectionHost.
#pragma once

#include <cstdint>

#include "document/selection.h"
#include "hexview/linegeometry.h"
#include "models/displaypane.h"

class SelectionHost {
public:
    virtual ~SelectionHost() = default;

    // The line geometry of the shown document as it stands now.
    virtual LineGeometry GetLineGeometry() const = 0;
    virtual const DisplayPane& GetPane(int index) const = 0;
    // The shown document's start in its source.
    virtual uint64_t GetDocStart() const = 0;

    virtual void SetHighlight(uint64_t start, uint64_t length, const void* owner) = 0;
    virtual void RefreshLines(uint64_t line1, uint64_t line2, bool updateNow) = 0;
    virtual void ScrollToRange(uint64_t start, uint64_t end, int flags, int pane) = 0;
    virtual void NotifyChange(int flags) = 0;
};

class SelectionModel {
public:
    // GoTo origins.
    enum Origin {
        FromAddress = 0,
        FromStart = 1,
        ForwardFromCursor = 2,
        BackFromCursor = 3,
        BackFromEnd = 4,
    };

    explicit SelectionModel(SelectionHost& host) : m_host(host) {}

    // Cursor and anchor at 0, digit 0, the byte column active.
    void Reset();

    uint64_t GetCursor() const { return m_nCursor; }
    uint64_t GetAnchor() const { return m_nAnchor; }
    int GetActivePane() const { return m_nActivePane; }
    int GetDigit() const { return m_nDigit; }
    Selection GetSelection() const;
    void StoreSelection(Selection& selection) const { selection = GetSelection(); }
    // The smaller and the larger of anchor and cursor.
    void GetSelectionRange(uint64_t& start, uint64_t& end) const;
    // The selection, or the whole document when nothing is selected.
    Selection GetSelectionOrAll() const;
    // Characters per cell of a pane; -1 means the active pane.
    int GetDigitsPerCell(int pane) const;

    // Pane 0 or -1 keeps the active pane. Anchor and cursor are clamped to the document. The
    // digit becomes 0 for a range or a negative digit and is clamped to the active pane's cell.
    // Nothing happens when nothing changes.
    void SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit);
    // SetSelection, then anchor..cursor scrolled into view.
    void Select(uint64_t anchor, uint64_t cursor, int pane, int digit, int scrollFlags);
    // Keeps the anchor and moves the cursor (digit 0) into view.
    void ExtendSelection(uint64_t cursor, int pane);
    // False, moving nothing, for an offset past the document. Pane 0 means the active pane.
    bool MoveCursor(uint64_t offset, bool extend, int pane, int digit, int scrollFlags);
    // Moves by whole lines (keeping the column) and then by bytes, clamped to the document.
    void MoveCursorBy(int64_t lines, int64_t bytes, bool extend);
    // An absolute address in the source to an offset, clamped to the document.
    uint64_t AddressToOffset(uint64_t address) const;
    // Moves the cursor by an Origin; false for another origin.
    bool GoTo(uint64_t value, bool extend, int origin);
    // The offset of the next (direction > 0) or previous cell of the active pane; with a
    // digit counter, digit by digit within the cells.
    uint64_t StepCell(int direction, uint64_t offset, int* digitCounter) const;

private:
    // A pane a selection can make active: laid out and not the address pane.
    bool IsSelectablePane(int pane) const;

    SelectionHost& m_host;
    uint64_t m_nAnchor = 0;
    uint64_t m_nCursor = 0;
    int m_nActivePane = 1;
    int m_nDigit = 0;
};
