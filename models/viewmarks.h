// The marks a hex view draws over its bytes besides the selection: the hover (the bytes under
// the pointer), the highlight (a range a side view or a tool points at, kept by its owner)
// and the link (a highlighted range whose bytes lead to a target). The marks draw nothing:
// the lines and ranges a change leaves to redraw go to the two functions they are made with.
#pragma once

#include <cstdint>
#include <functional>

class ViewMarks {
public:
    using RefreshLineFn = std::function<void(uint64_t line)>;
    // [start, end) of the document.
    using RefreshRangeFn = std::function<void(uint64_t start, uint64_t end)>;

    ViewMarks(RefreshLineFn refreshLine, RefreshRangeFn refreshRange);

    // The bytes under the pointer, drawn framed: `pane` is the pane under the pointer.
    void SetHover(uint64_t offset, uint64_t length, uint64_t line, int pane);
    void ClearHover();
    // Hovers no bytes, with `line` the line under the pointer (copy address reads it).
    void HoverNothing(uint64_t line);
    // Hovers nothing without a redraw, for a view that redraws whole anyway.
    void ForgetHover() { m_bHover = false; }
    bool IsHovering() const { return m_bHover; }
    uint64_t GetHoverOffset() const { return m_nHoverOffset; }
    uint64_t GetHoverLength() const { return m_nHoverLength; }
    uint64_t GetHoverLine() const { return m_nHoverLine; }
    int GetHoverPane() const { return m_nHoverPane; }

    // Ignored when `owner` is given, the highlight has an owner and the two differ.
    void SetHighlight(uint64_t start, uint64_t length, const void* owner);
    // Removes the highlight and hands it to `newOwner`.
    void ClearHighlight(const void* newOwner);
    // Highlights the range; Return inside it moves the cursor to `target`.
    void SetLink(uint64_t start, uint64_t length, uint64_t target);
    uint64_t GetHighlightStart() const { return m_nHighlightStart; }
    uint64_t GetHighlightEnd() const { return m_nHighlightEnd; }
    const void* GetHighlightOwner() const { return m_pHighlightOwner; }
    uint64_t GetLinkStart() const { return m_nLinkStart; }
    uint64_t GetLinkLength() const { return m_nLinkLength; }
    uint64_t GetLinkTarget() const { return m_nLinkTarget; }

private:
    RefreshLineFn m_refreshLine;
    RefreshRangeFn m_refreshRange;

    bool m_bHover = false;
    uint64_t m_nHoverOffset = 0;
    uint64_t m_nHoverLength = 0;
    uint64_t m_nHoverLine = 0;
    int m_nHoverPane = 0;

    uint64_t m_nHighlightStart = 0;
    uint64_t m_nHighlightEnd = 0;
    const void* m_pHighlightOwner = nullptr;
    uint64_t m_nLinkStart = 0;
    uint64_t m_nLinkLength = 0;
    uint64_t m_nLinkTarget = 0;
};
