// The document history: one line per step of the active document's undo history, oldest
// first, the current step selected. A virtual list over the steps, so a history of a hundred
// thousand steps refreshes as fast as a short one.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/listctrl.h>

#include "views/dataview.h"

class UndoAction;
class UndoList;

class DocHistoryView : public DataViewWindow<wxListCtrl> {
public:
    explicit DocHistoryView(wxWindow* parent);

    wxString GetTitle() const override { return "Document History"; }
    wxSize GetPaneContentSize() const override { return TextPaneSize(this, 32, 6); }
    wxSize GetPaneLeastSize() const override { return TextPaneSize(this, 16, 2); }
    void UpdateView() override;
    void ForgetHexWnd(HexWnd* hexWnd) override;
    void DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>& docs) override;

    // The steps the rows show.
    const std::vector<UndoAction*>& GetSteps() const { return m_steps; }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    // Takes the steps again when the followed view shows another document, or its history
    // gained or lost steps since they were taken (for the same history, only those that
    // changed). Also called while painting, before the idle refresh, so that no row reads a
    // step that is gone.
    void TakeSteps() const;
    void DropSteps();

    mutable std::vector<UndoAction*> m_steps;
    // The serial number of each step, oldest first.
    mutable std::vector<uint64_t> m_serials;
    mutable const HexDoc* m_pStepsDoc = nullptr;
    mutable const UndoList* m_pStepsList = nullptr;
    mutable uint64_t m_nStepsChangeCount = 0;
    // Taken again since the last refresh.
    mutable bool m_bStepsRetaken = false;
};
