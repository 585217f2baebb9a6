// The region list: every document of the followed hex view's source (one for a file, one per
// module, heap or region of a process, one per track of a CD) with its offset, size and
// access. Activating a row shows that document. The list is virtual over the view's own
// sorted rows, so a process of tens of thousands of regions lists at once; each hex view keeps
// its own sort column and directions.
#pragma once

#include <memory>
#include <vector>

#include <wx/panel.h>

#include "views/dataview.h"

class wxContextMenuEvent;
class wxListCtrl;
class wxListEvent;
class wxSizeEvent;
class wxMenu;

class DocList : public DataViewWindow<wxPanel> {
public:
    static constexpr int kListId = 100;
    // The context menu's one command.
    static constexpr int kActiveDocumentId = 100;

    explicit DocList(wxWindow* parent);

    wxString GetTitle() const override { return "Ranges"; }
    wxSize GetPaneContentSize() const override { return m_contentSize; }
    int GetDefaultDirection() const override { return kBottom; }
    void Invalidate(HexWnd* hexWnd, int flags) override;
    // After a rebuild: sizes the columns and lets the list draw again.
    void UpdateView() override;
    void ForgetHexWnd(HexWnd* hexWnd) override;
    void DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>& docs) override;
    void OnInternalIdle() override;

    // Selects and shows the row of `doc` alone; no row is selected when it has none.
    void SelectRegion(const HexDoc* doc);

    wxListCtrl* GetList() const;
    const std::vector<HexDoc*>& GetRows() const { return m_rows; }
    int GetRebuildCount() const { return m_nRebuilds; }
    // The menu for a context-menu request at a screen point (wxDefaultPosition for the
    // keyboard's), and where in this window it opens; none when there is nothing to offer.
    std::unique_ptr<wxMenu> MakeContextMenu(const wxPoint& screenPoint, wxPoint& at) const;
    // A cell's text, as the list shows it.
    wxString GetCellText(long row, long column) const;

private:
    void Rebuild(HexWnd* hexWnd);
    // After a document of the rows changed its size: the sizes drawn again, in a column as
    // wide as the longest now needs, and in size order when the rows are sorted by size.
    void RefreshSizes();
    // The digits and the text of the longest size among the rows.
    void MeasureSizes();
    bool RowsHold(const HexDoc* doc) const;
    long RowOf(const HexDoc* doc) const;
    // Sorts by the followed view's state, the focused row's document staying focused.
    void SortRows();
    void ClearRows();

    void OnListSize(wxSizeEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnActiveDocument(wxCommandEvent& event);

    wxListCtrl* m_pList;
    std::vector<HexDoc*> m_rows;
    // The digits of the widest start offset and the widest length.
    int m_nOffsetDigits = 1;
    int m_nSizeDigits = 0;
    // Each column's longest text, which its width must fit, and the toolkit's width of its
    // header alone.
    wxString m_longest[4];
    int m_anHeaderWidth[4] = {};
    // Each column's width as its text asks, before the item column gives way to the others.
    int m_anFittedWidth[4] = {};
    wxSize m_contentSize;
    // Rebuilt and frozen until the next idle time.
    bool m_bRebuilt = false;
    // The columns are sized again at the next idle time.
    bool m_bRefit = false;
    int m_nRebuilds = 0;
    int m_nSortColumn = 1;
    int m_anSortDirection[4] = {1, 1, 1, 1};

    wxDECLARE_EVENT_TABLE();
};
