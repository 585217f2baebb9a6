/*
 * Lists the exported functions of a PE image in a virtual report list whose cells are fetched on
 * demand through GetCellText. UpdateView rereads the exports only when the pending flags include
 * CF_DATA. It reads them only when the followed document's source is a file or process memory,
 * then sizes each column to its widest text. The document the rows came from is kept in
 * m_pExportsDoc. Every navigation handler checks HoldsCurrentImage before moving the hex window,
 * so positions from one document are never applied to another. Clear empties rows, document and
 * item count together when the followed window is forgotten or its document closes.
 */
#include "views/exportview.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"
#include "platform/codepage.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/visibletext.h"
#include "widgets/contextmenu_gui.h"
#include "widgets/listctrlutil_gui.h"
#include "widgets/virtualreportlist_gui.h"

wxBEGIN_EVENT_TABLE(ExportView, wxPanel)
    EVT_LIST_ITEM_ACTIVATED(ExportView::ID_LIST, ExportView::OnItemActivated)
    EVT_CONTEXT_MENU(ExportView::OnContextMenu)
    EVT_MENU(ExportView::ID_GOTO_TABLE, ExportView::OnGoToExportTable)
    EVT_MENU(ExportView::ID_GOTO_NAME, ExportView::OnGoToSelectedName)
wxEND_EVENT_TABLE()

ExportView::ExportView(wxWindow* parent)
    : DataViewWindow<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // The list holds no strings: it calls the lambda for each cell it paints, so the item count
    // set on the list must never exceed m_exports.rows.
    m_pList = new VirtualReportList(this, ID_LIST, wxSize(-1, 50), 0, wxListCtrlNameStr,
                                    [this](long item, long column) {
                                        return GetCellText(item, column);
                                    });
    m_pList->AppendColumn("Name");
    m_pList->AppendColumn("Ord.");
    m_pList->AppendColumn("RVA");
    m_pList->AppendColumn("Offset");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);
}

wxSize ExportView::GetPaneContentSize() const
{
    // The sum of the column widths, plus room for a vertical scroll bar and a 4-DIP margin.
    int columns = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + FromDIP(4);
    for (int c = 0; c < m_pList->GetColumnCount(); ++c)
        columns += m_pList->GetColumnWidth(c);
    // Six rows for the preferred height; the least size asks for two.
    return wxSize(columns, ReportListHeight(m_pList, 6));
}

wxSize ExportView::GetPaneLeastSize() const
{
    return wxSize(FromDIP(120), ReportListHeight(m_pList, 2));
}

void ExportView::Clear()
{
    // Rows, document and item count are reset together, so HoldsCurrentImage fails and the list
    // never asks for a row of the now empty vector.
    m_exports = PeExports();
    m_pExportsDoc = nullptr;
    m_pList->SetItemCount(0);
    m_pList->Refresh();
}

void ExportView::UpdateView()
{
    // Only a data change rereads the image; cursor or selection changes leave the rows as they
    // are.
    if (!(m_nPendingFlags & CF_DATA))
        return;
    Clear();
    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    DataSource* source = doc ? doc->GetSource() : nullptr;
    // Any other kind of source leaves the list empty, since Clear has already run.
    if (!source || (!source->IsFile() && !source->IsProcessMemory()))
        return;
    m_exports = ReadPeExports(*doc, source->IsProcessMemory());
    m_pExportsDoc = doc;
    // The item count is set only after m_exports is filled, so every index the list asks for
    // exists.
    m_pList->SetItemCount(long(m_exports.rows.size()));
    FitColumns();
}

void ExportView::ForgetHexWnd(HexWnd* hexWnd)
{
    // Only the window being followed clears the rows; the base class then drops the pointer
    // itself.
    if (hexWnd && hexWnd == m_pHexWnd)
        Clear();
    DataView::ForgetHexWnd(hexWnd);
}

void ExportView::DocumentsClosing(HexWnd*, const std::vector<HexDoc*>& docs)
{
    // Any closing document that matches the one read from clears the rows, so no stale pointer
    // remains to compare later.
    if (std::find(docs.begin(), docs.end(), m_pExportsDoc) != docs.end())
        Clear();
}

bool ExportView::HoldsCurrentImage() const
{
    // The followed window may have switched documents since the last read, and the rows' positions
    // would then point into the wrong one.
    return m_pHexWnd && m_exports.found && m_pExportsDoc &&
           m_pHexWnd->State().GetDocument() == m_pExportsDoc;
}

wxString ExportView::AddressText(uint64_t value) const
{
    wchar_t buffer[100];
    // FormatAddress writes into the 100-character buffer; a result of zero or less, or no window,
    // gives empty text.
    if (!m_pHexWnd || m_pHexWnd->State().FormatAddress(value, buffer, WXSIZEOF(buffer)) <= 0)
        return wxString();
    return wxString(buffer);
}

// An RVA is no place in the document: it keeps all its digits whatever the address column's
// width.
wxString ExportView::RvaText(uint32_t rva)
{
    // For example, an RVA of 0x1A2B gives "00001A2B".
    return wxString::Format("%08X", rva);
}

wxString ExportView::GetCellText(long row, long column) const
{
    // Out-of-range rows, such as the -1 FitColumns passes for an empty list, give empty text.
    if (row < 0 || size_t(row) >= m_exports.rows.size())
        return wxString();
    const PeExportRow& r = m_exports.rows[size_t(row)];
    switch (column) {
    case 0: return VisibleText(DecodeBytes(0, r.name));
    case 1: return FormatGroupedNumber(r.ordinal, 10);
    case 2: return RvaText(r.rva);
    // Rows without a position in the document show an empty offset cell.
    case 3: return r.position ? AddressText(*r.position) : wxString();
    }
    return wxString();
}

void ExportView::FitColumns()
{
    // Each column's widest text: the longest name, the largest numbers.
    long longestName = -1, largestPosition = -1;
    // Name length is compared in bytes of the raw name, before decoding.
    size_t nameLength = 0;
    uint64_t position = 0;
    uint32_t rva = 0;
    for (size_t i = 0; i < m_exports.rows.size(); ++i) {
        const PeExportRow& r = m_exports.rows[i];
        // The `< 0` test takes the first row even when its name is empty.
        if (longestName < 0 || r.name.size() > nameLength) {
            longestName = long(i);
            nameLength = r.name.size();
        }
        if (r.position && (largestPosition < 0 || *r.position > position)) {
            largestPosition = long(i);
            position = *r.position;
        }
        rva = std::max(rva, r.rva);
    }
    // For an empty list `last` is -1, so every GetCellText below returns empty text and each
    // column fits nothing.
    const long last = long(m_exports.rows.size()) - 1;
    FitColumnToText(m_pList, 0, GetCellText(longestName, 0));
    FitColumnToText(m_pList, 1, GetCellText(last, 1));
    // The RVA text is built only when rows exist; otherwise a zero RVA would still give eight
    // digits.
    FitColumnToText(m_pList, 2, last >= 0 ? RvaText(rva) : wxString());
    FitColumnToText(m_pList, 3, GetCellText(largestPosition, 3));
}

void ExportView::OnItemActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (!HoldsCurrentImage() || row < 0 || size_t(row) >= m_exports.rows.size())
        return;
    const PeExportRow& r = m_exports.rows[size_t(row)];
    // An export without a document position cannot be reached, so activation does nothing.
    if (!r.position)
        return;
    // The focus moves to the hex window so that keys act at the new cursor.
    m_pHexWnd->MoveCursor(*r.position, false, 0, 0, ScrollMath::kScrollToCursor);
    m_pHexWnd->SetFocus();
}

void ExportView::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    menu.Append(ID_GOTO_TABLE, "Go to exports table");
    menu.Append(ID_GOTO_NAME, "Go to selected name");
    PopupMenu(&menu, ContextMenuPoint(*this, event));
}

void ExportView::OnGoToExportTable(wxCommandEvent&)
{
    // A directory position of 0 is taken as no export directory.
    if (!HoldsCurrentImage() || m_exports.directoryPosition == 0)
        return;
    // The end is passed first. With the directory at 0x400 and size 0x28, the call is
    // Select(0x428, 0x400).
    m_pHexWnd->Select(m_exports.directoryPosition + m_exports.directorySize,
                      m_exports.directoryPosition, 0, 0, ScrollMath::kScrollToCursor);
    m_pHexWnd->SetFocus();
}

void ExportView::OnGoToSelectedName(wxCommandEvent&)
{
    if (!HoldsCurrentImage() || m_exports.directoryPosition == 0)
        return;
    // The first selected item; -1 when none is selected.
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || size_t(row) >= m_exports.rows.size())
        return;
    const PeExportRow& r = m_exports.rows[size_t(row)];
    if (!r.namePosition)
        return;
    // With a name at 0x500 and 8 bytes long, the selection covers 0x500 to 0x508.
    m_pHexWnd->Select(*r.namePosition, *r.namePosition + r.name.size(), 0, 0,
                      ScrollMath::kScrollToCursor);
    m_pHexWnd->SetFocus();
}
