// "Exports": the exported functions of a 32-bit PE image shown in the active view, with their
// ordinals, addresses and positions. A double click moves the cursor to a function; the
// context menu selects the export directory or a function's name.
#pragma once

#include <wx/listctrl.h>
#include <wx/panel.h>

#include "formats/peexports.h"
#include "views/dataview.h"

class ExportView : public DataViewWindow<wxPanel> {
public:
    enum { ID_LIST = 100, ID_GOTO_TABLE = 100, ID_GOTO_NAME = 102 };

    explicit ExportView(wxWindow* parent);

    wxString GetTitle() const override { return "Exports"; }
    // Every column, and a few rows.
    wxSize GetPaneContentSize() const override;
    wxSize GetPaneLeastSize() const override;
    void UpdateView() override;
    void ForgetHexWnd(HexWnd* hexWnd) override;
    void DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>& docs) override;

    wxListCtrl* GetList() const { return m_pList; }
    const PeExports& GetExports() const { return m_exports; }
    // The text of a cell, as the list shows it.
    wxString GetCellText(long row, long column) const;

    void OnGoToExportTable(wxCommandEvent& event);
    void OnGoToSelectedName(wxCommandEvent& event);

private:
    void Clear();
    // The rows were read from the followed view's current document.
    bool HoldsCurrentImage() const;
    wxString AddressText(uint64_t value) const;
    static wxString RvaText(uint32_t rva);
    void FitColumns();

    void OnItemActivated(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxListCtrl* m_pList;
    PeExports m_exports;
    // The document the rows were read from.
    const HexDoc* m_pExportsDoc = nullptr;

    wxDECLARE_EVENT_TABLE();
};
