/*
 * Shows the number lines built from the bytes at the selection start in a read-only text control.
 * Invalidate only records the hex window and accumulates flags. UpdateView rebuilds the text only
 * on a data change, or when a selection change moves the start or size. Each rebuild is counted.
 */
#include "views/numberview.h"

#include <algorithm>

#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"
#include "models/numberlines.h"

NumberView::NumberView(wxWindow* parent)
    : DataViewWindow<wxTextCtrl>(parent, wxID_ANY, wxString(), wxDefaultPosition,
                                 wxSize(200, 300),
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP,
                                 wxDefaultValidator, "text")
{
    // A modern-family (fixed-pitch) font keeps the columns of the number lines aligned.
    SetFont(wxFont(GetFont().GetPointSize(), wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                   wxFONTWEIGHT_NORMAL));
}

void NumberView::Invalidate(HexWnd* hexWnd, int flags)
{
    m_pHexWnd = hexWnd;
    // Flags are ORed in, so no change is lost between invalidation and update.
    m_nPendingFlags |= flags;
}

void NumberView::UpdateView()
{
    if (!(m_nPendingFlags & (CF_DATA | CF_SELECTION)))
        return;
    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    if (!doc) {
        ChangeValue(wxString());
        // All-ones marks nothing shown, so the next document always rebuilds.
        m_nLastStart = m_nLastSize = ~uint64_t(0);
        return;
    }
    uint64_t start = 0, end = 0;
    m_pHexWnd->State().GetSelectionRange(start, end);
    // Only the first 8 bytes count: a 20-byte selection gives 8, a 3-byte one gives 3.
    const uint64_t size = std::min<uint64_t>(end - start, 8);
    // The same bytes selected again show the same numbers, unless they changed.
    if (!(m_nPendingFlags & CF_DATA) && start == m_nLastStart && size == m_nLastSize)
        return;
    m_nLastStart = start;
    m_nLastSize = size;
    ++m_nRefreshes;
    ChangeValue(FormatNumberLines(*doc, start));
}
