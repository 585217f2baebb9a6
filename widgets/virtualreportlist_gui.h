// A virtual report list whose cells a function gives, made only for the rows shown.
#pragma once

#include <functional>

#include <wx/listctrl.h>

class VirtualReportList : public wxListCtrl {
public:
    using CellText = std::function<wxString(long item, long column)>;
    // The attributes of a row; without the function, the list's own.
    using RowAttr = std::function<wxItemAttr*(long item)>;

    // A wxLC_REPORT | wxLC_VIRTUAL list, with `style` added.
    VirtualReportList(wxWindow* parent, wxWindowID id, const wxSize& size, long style,
                      const wxString& name, CellText cellText, RowAttr rowAttr = nullptr);

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    CellText m_cellText;
    RowAttr m_rowAttr;
};
