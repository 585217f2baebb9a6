/*
 * Shows the undo history of the followed view's document in a virtual report list. TakeSteps keeps
 * a copy of the step pointers and their serial numbers, checked against the history's change
 * count, so that rows only read steps still present. UpdateView sets the row count, selects the
 * current step's row and repaints after a retake. ForgetHexWnd and DocumentsClosing drop the copy
 * before the steps it points at can go away.
 */
#include "views/dochistoryview.h"

#include <algorithm>

#include "document/hexdoc.h"
#include "document/undo.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"
#include "widgets/listctrlutil_gui.h"

DocHistoryView::DocHistoryView(wxWindow* parent)
    : DataViewWindow<wxListCtrl>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL,
                                 wxDefaultValidator, "listBox")
{
    // The one headerless column, 400 pixels wide.
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 400);
}

void DocHistoryView::TakeSteps() const
{
    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    const UndoList* list = doc ? doc->GetUndoList() : nullptr;
    const bool sameList = doc == m_pStepsDoc && list == m_pStepsList;
    // Same document and history, and either no history or an unchanged change count: the copy
    // stands.
    if (sameList && (!list || list->GetChangeCount() == m_nStepsChangeCount))
        return;
    m_bStepsRetaken = true;
    // With another document or history, nothing of the old copy can be kept.
    if (!sameList) {
        m_steps.clear();
        m_serials.clear();
    }
    m_pStepsDoc = doc;
    m_pStepsList = list;
    m_nStepsChangeCount = list ? list->GetChangeCount() : 0;
    // A history only ever loses its newest steps or gains new ones, and never reuses a serial
    // number: the newest live step that was taken before ends the part still standing. The
    // steps taken are compared by their recorded serials, never read, as they may be gone.
    if (m_steps.empty()) {
        // Steps are walked oldest first, so the serials are stored in order; the lower_bound
        // searches below depend on that order.
        for (UndoAction* step = list ? list->GetFirst() : nullptr; step; step = step->m_pNewer) {
            m_steps.push_back(step);
            m_serials.push_back(step->m_nSerial);
        }
        return;
    }
    size_t kept = 0;
    std::vector<UndoAction*> newer;
    // The walk goes from the newest step back. Each step missing from the copy goes into `newer`,
    // and the first step found with the same serial and pointer ends the walk. For example, a copy
    // holding 1, 2, 3, 4 and a history of 1, 2, 5 give `kept` 2 and a result of 1, 2, 5.
    for (UndoAction* step = list ? list->GetLast() : nullptr; step; step = step->m_pOlder) {
        const auto found = std::lower_bound(m_serials.begin(), m_serials.end(), step->m_nSerial);
        if (found != m_serials.end() && *found == step->m_nSerial &&
            m_steps[size_t(found - m_serials.begin())] == step) {
            kept = size_t(found - m_serials.begin()) + 1;
            break;
        }
        newer.push_back(step);
    }
    // When no step matched, `kept` is 0 and the whole history comes from `newer`.
    m_steps.resize(kept);
    m_serials.resize(kept);
    // `newer` was gathered newest first; reversing it keeps the copy oldest first.
    for (auto step = newer.rbegin(); step != newer.rend(); ++step) {
        m_steps.push_back(*step);
        m_serials.push_back((*step)->m_nSerial);
    }
}

void DocHistoryView::DropSteps()
{
    m_steps.clear();
    m_serials.clear();
    m_pStepsDoc = nullptr;
    m_pStepsList = nullptr;
    m_bStepsRetaken = true;
    // No rows, so painting asks for none of the dropped steps.
    SetItemCount(0);
}

void DocHistoryView::UpdateView()
{
    // Other changes leave the history as it is.
    if (!(m_nPendingFlags & (CF_DATA | CF_SELECTION | CF_DOCUMENT)))
        return;
    TakeSteps();
    const long count = long(m_steps.size());
    if (GetItemCount() != count)
        SetItemCount(count);
    const UndoAction* current = m_pStepsList ? m_pStepsList->GetCurrent() : nullptr;
    const auto found =
        current ? std::lower_bound(m_serials.begin(), m_serials.end(), current->m_nSerial)
                : m_serials.end();
    // No current step, or one not in the copy, leaves no row selected.
    if (found != m_serials.end() && *found == current->m_nSerial) {
        const long row = long(found - m_serials.begin());
        // In a single-selection list the selected row is the focused one.
        SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                     wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        EnsureVisible(row);
    } else {
        // Only the selection is removed; the focus stays on the row.
        const long focused = GetFocusedItem(this);
        if (focused >= 0)
            SetItemState(focused, 0, wxLIST_STATE_SELECTED);
    }
    // Rows may name other steps under the same numbers.
    if (m_bStepsRetaken)
        Refresh();
    // Reset here, so that a retake during the next paint is noticed by the next refresh.
    m_bStepsRetaken = false;
}

wxString DocHistoryView::OnGetItemText(long item, long) const
{
    // Painting can come before the idle refresh, so the copy is checked here too.
    TakeSteps();
    // The list may ask for a row beyond the copy while the item count is behind it; such a row
    // shows empty.
    if (item < 0 || size_t(item) >= m_steps.size())
        return wxString();
    return GetDescription(*m_steps[size_t(item)]);
}

void DocHistoryView::ForgetHexWnd(HexWnd* hexWnd)
{
    // The steps are dropped before the base clears m_pHexWnd, which this comparison needs.
    if (hexWnd && hexWnd == m_pHexWnd)
        DropSteps();
    DataView::ForgetHexWnd(hexWnd);
}

void DocHistoryView::DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>& docs)
{
    // The copy goes when the followed view is the one closing documents, or when its document is
    // among those closing.
    if ((hexWnd && hexWnd == m_pHexWnd) ||
        std::find(docs.begin(), docs.end(), m_pStepsDoc) != docs.end())
        DropSteps();
}
