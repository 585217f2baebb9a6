/*
 * Keeps hover, highlight and link state. On each change it reports the old place and then the new
 * one to the refresh callbacks, so the old mark is erased and the new one drawn.
 */
#include "models/viewmarks.h"

#include <utility>

ViewMarks::ViewMarks(RefreshLineFn refreshLine, RefreshRangeFn refreshRange)
    : m_refreshLine(std::move(refreshLine)), m_refreshRange(std::move(refreshRange))
{}

void ViewMarks::SetHover(uint64_t offset, uint64_t length, uint64_t line, int pane)
{
    // The old hover line is refreshed even when the new hover is on the same line.
    if (m_bHover)
        m_refreshLine(m_nHoverLine);
    m_bHover = true;
    m_nHoverOffset = offset;
    m_nHoverLength = length;
    m_nHoverLine = line;
    m_nHoverPane = pane;
    m_refreshLine(line);
}

void ViewMarks::ClearHover()
{
    if (!m_bHover)
        return;
    m_bHover = false;
    m_refreshLine(m_nHoverLine);
}

void ViewMarks::HoverNothing(uint64_t line)
{
    ClearHover();
    // The line is kept though nothing is hovered.
    m_nHoverLine = line;
}

void ViewMarks::SetHighlight(uint64_t start, uint64_t length, const void* owner)
{
    if (owner && m_pHighlightOwner && owner != m_pHighlightOwner)
        return;
    // The end saturates instead of wrapping: start 2^64-10 with length 20 ends at 2^64-1.
    uint64_t end = length > ~uint64_t(0) - start ? ~uint64_t(0) : start + length;
    if (start == m_nHighlightStart && end == m_nHighlightEnd)
        return;
    if (m_nHighlightStart != m_nHighlightEnd)
        m_refreshRange(m_nHighlightStart, m_nHighlightEnd);
    m_nHighlightStart = start;
    m_nHighlightEnd = end;
    if (start != end)
        m_refreshRange(start, end);
}

void ViewMarks::ClearHighlight(const void* newOwner)
{
    // A null owner bypasses the owner check, so this clears the highlight whoever holds it;
    // SetLink passes null for the same reason.
    SetHighlight(0, 0, nullptr);
    m_pHighlightOwner = newOwner;
}

void ViewMarks::SetLink(uint64_t start, uint64_t length, uint64_t target)
{
    SetHighlight(start, length, nullptr);
    m_nLinkStart = start;
    m_nLinkLength = length;
    m_nLinkTarget = target;
}
