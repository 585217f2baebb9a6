/*
 * Forwards a virtual report list's cell texts and row attributes to functions given at
 * construction. The control asks OnGetItemText and OnGetItemAttr for the rows it draws, and these
 * go straight to the stored functions.
 */
#include "widgets/virtualreportlist_gui.h"

#include <utility>

VirtualReportList::VirtualReportList(wxWindow* parent, wxWindowID id, const wxSize& size,
                                     long style, const wxString& name, CellText cellText,
                                     RowAttr rowAttr)
    : wxListCtrl(parent, id, wxDefaultPosition, size, wxLC_REPORT | wxLC_VIRTUAL | style,
                 wxDefaultValidator, name),
      m_cellText(std::move(cellText)),
      m_rowAttr(std::move(rowAttr))
{
}

wxString VirtualReportList::OnGetItemText(long item, long column) const
{
    return m_cellText(item, column);
}

wxItemAttr* VirtualReportList::OnGetItemAttr(long item) const
{
    // Without a row function, the base class supplies the attributes.
    return m_rowAttr ? m_rowAttr(item) : wxListCtrl::OnGetItemAttr(item);
}
