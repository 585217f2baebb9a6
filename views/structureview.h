// The structure view: one structure of the user's definition file laid over the document at
// the selection's anchor, one row per member with its name, offset, type and value. Selecting
// a row highlights the member's bytes; activating a pointer row moves the cursor where it
// leads; "&Next" and "&Prev" step by the structure's extent.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/listctrl.h>
#include <wx/panel.h>

#include "formats/structinfo.h"
#include "views/dataview.h"

class wxChoice;
class wxStaticText;
class wxTextCtrl;

class StructureView : public DataViewWindow<wxPanel> {
public:
    enum ControlId {
        ID_NEXT = 100,
        ID_PREV = 101,
        ID_BASE = 102,
        ID_STRUCT = 103,
        ID_MEMBERS = 104,
    };
    enum Column { kNameColumn, kOffsetColumn, kTypeColumn, kValueColumn };

    // Reads the definition file at `path` once; a missing file gives no structures.
    StructureView(wxWindow* parent, const wxString& path);

    wxString GetTitle() const override { return "Structure"; }
    wxSize GetPaneContentSize() const override { return m_contentSize; }
    wxSize GetPaneLeastSize() const override { return m_leastSize; }
    int GetDefaultDirection() const override { return kRight; }
    // Follows `hexWnd`; a new one refreshes only for the flags given.
    void Invalidate(HexWnd* hexWnd, int flags) override;
    void UpdateView() override;
    // Shows structure `n` (-1: none).
    void SelectStruct(int n);

    const std::vector<StructInfo>& GetStructures() const { return m_structures; }
    int GetShownStruct() const { return m_nShown; }
    int GetSelectedMember() const { return m_nSelected; }
    // The text of a row's column as the list shows it.
    wxString GetCellText(long row, long column) const;
    bool IsPointerRow(long row) const;
    // The first error of the definition file (or its first notice), empty for none.
    wxString GetProblemText() const;
    wxTextCtrl* GetBaseText() const { return m_pBase; }
    wxChoice* GetChoice() const { return m_pChoice; }
    wxListCtrl* GetMemberList() const { return m_pList; }

private:
    // The refresh mask: document size, data, cursor or selection.
    static constexpr int kRefreshFlags = 0x1C;

    // The followed view's document when a structure is shown; null otherwise.
    HexDoc* ShownDoc() const;
    const VarInfo& Member(long row) const;
    // Fits the name, offset and type columns to the shown structure's members.
    void FitColumns();
    void FitValueColumn();
    void OnListSize(wxSizeEvent& event);
    // Moves the cursor by the shown structure's extent, forward (1) or back (-1).
    void StepByExtent(int direction);
    void OnChoice(wxCommandEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnPrev(wxCommandEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);

    std::vector<StructInfo> m_structures;
    int m_nShown = -1;
    int m_nSelected = -1;
    // The value text of each member of the shown structure, from the last refresh.
    std::vector<wxString> m_values;
    std::vector<uint8_t> m_bytes;
    wxTextCtrl* m_pBase;
    wxChoice* m_pChoice;
    wxStaticText* m_pProblem;
    wxListCtrl* m_pList;
    // How a member that points elsewhere is shown: underlined.
    wxItemAttr m_pointerAttr;
    // The toolkit's width of each column's header alone.
    int m_anHeaderWidth[kValueColumn + 1] = {};
    wxSize m_contentSize;
    wxSize m_leastSize;

    wxDECLARE_EVENT_TABLE();
};
