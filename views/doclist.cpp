/*
 * Lists the followed hex view's documents as rows of a virtual report list, with item, offset,
 * size and access columns. Invalidate lets DecideRegionListUpdate choose between nothing,
 * reselecting a row, redrawing the sizes and rebuilding the rows. A rebuild freezes the list until
 * the next idle time, when UpdateView fits the columns to their longest texts and thaws it. The
 * sort column and directions are read from the followed HexWnd and written back to it. Activating
 * a row sets that document in the hex view, with m_bBusy set while it does.
 */
#include "views/doclist.h"

#include <algorithm>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"
#include "models/regionlist.h"
#include "util/numformat.h"
#include "widgets/listctrlutil_gui.h"
#include "widgets/virtualreportlist_gui.h"

namespace {

// Rows the list shows in its docked pane at the least.
constexpr int kShownRows = 5;
// Used as both the state and the mask, so that a row is focused and selected in one call.
constexpr long kFocusedSelected = wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED;

} // namespace

wxBEGIN_EVENT_TABLE(DocList, wxPanel)
    EVT_LIST_ITEM_ACTIVATED(DocList::kListId, DocList::OnItemActivated)
    EVT_LIST_COL_CLICK(DocList::kListId, DocList::OnColumnClick)
    EVT_CONTEXT_MENU(DocList::OnContextMenu)
    EVT_MENU(DocList::kActiveDocumentId, DocList::OnActiveDocument)
wxEND_EVENT_TABLE()

DocList::DocList(wxWindow* parent)
    : DataViewWindow<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    // The list reads each cell through GetCellText; the height of 50 only applies until the sizer
    // lays the list out.
    m_pList = new VirtualReportList(this, kListId, wxSize(wxDefaultCoord, 50), wxLC_SINGLE_SEL,
                                    wxListCtrlNameStr, [this](long item, long column) {
                                        return GetCellText(item, column);
                                    });
    for (const char* header : {"Item", "Offset", "Size", "Access"})
        m_pList->AppendColumn(header);
    // Taken while the list is empty and cheap to measure.
    for (int column = 0; column < kRegionColumns; ++column) {
        // With no rows yet, autosizing fits each header's text alone, and that width is kept as
        // the column's least width.
        m_pList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        m_anHeaderWidth[column] = m_pList->GetColumnWidth(column);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);
    // The content height holds kShownRows rows.
    m_contentSize = wxSize(FromDIP(100), ReportListHeight(m_pList, kShownRows));
    SetSize(wxSize(FromDIP(400), m_contentSize.y));
    m_pList->Bind(wxEVT_SIZE, &DocList::OnListSize, this);
}

wxListCtrl* DocList::GetList() const
{
    return m_pList;
}

void DocList::Invalidate(HexWnd* hexWnd, int flags)
{
    HexDoc* current = hexWnd ? hexWnd->State().GetDocument() : nullptr;
    // The rule asks for the rows only on a document switch.
    const bool rowsHold = (flags & CF_DOCUMENT) && current && RowsHold(current);
    // DecideRegionListUpdate gets the followed view, the new one, the flags, whether the view is
    // moving the hex view itself, and whether the rows already hold the new document.
    switch (DecideRegionListUpdate(m_pHexWnd, hexWnd, flags, m_bBusy, rowsHold)) {
    case RegionListUpdate::None: break;
    case RegionListUpdate::Reselect: SelectRegion(current); break;
    case RegionListUpdate::Refresh: RefreshSizes(); break;
    case RegionListUpdate::Rebuild: Rebuild(hexWnd); break;
    }
}

void DocList::Rebuild(HexWnd* hexWnd)
{
    m_pHexWnd = hexWnd;
    // The list is frozen only once however many rebuilds come before idle, so UpdateView's single
    // Thaw balances it.
    if (!m_bRebuilt) {
        m_pList->Freeze();
        m_bRebuilt = true;
    }
    ++m_nRebuilds;
    ClearRows();
    // A null view leaves no rows, but the list still stays frozen until the next idle time.
    if (!hexWnd)
        return;
    m_rows = hexWnd->State().GetDocuments();

    // The largest start offset sets the digit count that every offset cell is printed with.
    uint64_t lastStart = 0;
    size_t titleLength = 0, accessLength = 0;
    // Regions share a few protections.
    std::vector<int32_t> protections;
    for (const HexDoc* doc : m_rows) {
        lastStart = std::max(lastStart, doc->GetStartInSource());
        // Lengths are compared in characters, not in pixels.
        if (doc->GetTitle().length() > titleLength) {
            titleLength = doc->GetTitle().length();
            m_longest[kColumnItem] = doc->GetTitle();
        }
        // Each distinct protection is formatted only once.
        if (std::find(protections.begin(), protections.end(), doc->GetProtection()) ==
            protections.end()) {
            protections.push_back(doc->GetProtection());
            const wxString access = ProtectionText(doc->GetProtection());
            if (access.length() > accessLength) {
                accessLength = access.length();
                m_longest[kColumnAccess] = access;
            }
        }
    }
    m_nOffsetDigits = CountDigits(lastStart, 16);
    m_longest[kColumnOffset] = FormatGroupedNumber(lastStart, 16, m_nOffsetDigits);
    MeasureSizes();

    // The clamp keeps a stored column outside the list's columns from indexing past the arrays.
    m_nSortColumn = std::clamp(hexWnd->m_nRegionSortColumn, 0, kRegionColumns - 1);
    for (int column = 0; column < kRegionColumns; ++column)
        m_anSortDirection[column] = hexWnd->m_anRegionSort[column] < 0 ? -1 : 1;
    SortRegions(m_rows, m_nSortColumn, m_anSortDirection[m_nSortColumn]);
    m_pList->SetItemCount(long(m_rows.size()));
    // The row is looked up after sorting, which moved the rows.
    const long row = RowOf(hexWnd->State().GetDocument());
    if (row >= 0) {
        m_pList->EnsureVisible(row);
        m_pList->SetItemState(row, kFocusedSelected, kFocusedSelected);
    }
}

void DocList::MeasureSizes()
{
    uint64_t longestSize = 0;
    for (const HexDoc* doc : m_rows)
        longestSize = std::max(longestSize, doc->GetSize());
    // With no rows the size column gets 0 digits.
    m_nSizeDigits = m_rows.empty() ? 0 : CountDigits(longestSize, 16);
    m_longest[kColumnSize] = FormatGroupedNumber(longestSize, 16, m_nSizeDigits);
}

void DocList::RefreshSizes()
{
    // The old text is kept so the columns are refitted only when the longest size's text changed.
    const wxString before = m_longest[kColumnSize];
    MeasureSizes();
    if (m_longest[kColumnSize] != before)
        m_bRefit = true;
    // Sorting draws the rows again.
    if (m_nSortColumn == kColumnSize)
        SortRows();
    else
        m_pList->Refresh();
}

void DocList::ClearRows()
{
    m_rows.clear();
    // The list's items and the longest texts go too, so a later fit is not sized for documents
    // that are gone.
    m_pList->DeleteAllItems();
    for (wxString& text : m_longest)
        text.clear();
}

void DocList::UpdateView()
{
    // Only after a rebuild or a changed longest size.
    if (!m_bRebuilt && !m_bRefit)
        return;
    // Each fitted width is kept for OnListSize, which widens the item column back to it.
    for (int column = 0; column < kRegionColumns; ++column)
        m_anFittedWidth[column] =
            FitColumnToText(m_pList, column, m_longest[column], m_anHeaderWidth[column]);
    // The item column alone is then narrowed to what the other columns leave, but never below its
    // header's width.
    NarrowColumnToFit(m_pList, kColumnItem, m_anHeaderWidth[kColumnItem]);
    m_bRefit = false;
    if (m_bRebuilt) {
        m_bRebuilt = false;
        // This Thaw balances the Freeze taken at the first rebuild.
        m_pList->Thaw();
    }
}

void DocList::OnListSize(wxSizeEvent& event)
{
    // A long item name gives way to the other columns, and takes back what the list gains.
    if (!m_bRebuilt && m_anFittedWidth[kColumnItem] > 0) {
        // Restoring the fitted width first lets the item column widen again when the list grows.
        m_pList->SetColumnWidth(kColumnItem, m_anFittedWidth[kColumnItem]);
        NarrowColumnToFit(m_pList, kColumnItem, m_anHeaderWidth[kColumnItem]);
    }
    // Skip lets the list lay itself out as well.
    event.Skip();
}

void DocList::OnInternalIdle()
{
    // Its rule records no pending flags, so the base would never run UpdateView.
    UpdateView();
    DataViewWindow<wxPanel>::OnInternalIdle();
}

void DocList::ForgetHexWnd(HexWnd* hexWnd)
{
    // A null or other view leaves the rows as they are.
    if (!hexWnd || hexWnd != m_pHexWnd)
        return;
    ClearRows();
    m_pHexWnd = nullptr;
}

void DocList::DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>&)
{
    // The followed view deletes its documents: the rows would name freed ones.
    if (hexWnd && hexWnd == m_pHexWnd)
        ClearRows();
}

bool DocList::RowsHold(const HexDoc* doc) const
{
    return RowOf(doc) >= 0;
}

long DocList::RowOf(const HexDoc* doc) const
{
    // A linear scan; -1 when the document has no row, null included.
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row] == doc)
            return long(row);
    return -1;
}

void DocList::SelectRegion(const HexDoc* doc)
{
    // Every row is deselected first, so at most one stays selected.
    DeselectAllItems(m_pList);
    const long row = RowOf(doc);
    if (row < 0)
        return;
    m_pList->EnsureVisible(row);
    m_pList->SetItemState(row, kFocusedSelected, kFocusedSelected);
}

wxString DocList::GetCellText(long row, long column) const
{
    // The list may ask for a row beyond m_rows.
    if (row < 0 || size_t(row) >= m_rows.size())
        return wxString();
    const HexDoc& doc = *m_rows[size_t(row)];
    switch (column) {
    case kColumnItem: return doc.GetTitle();
    // Every row uses the same digit count, so the numbers line up in the column.
    case kColumnOffset: return FormatGroupedNumber(doc.GetStartInSource(), 16, m_nOffsetDigits);
    case kColumnSize: return FormatGroupedNumber(doc.GetSize(), 16, m_nSizeDigits);
    case kColumnAccess: return ProtectionText(doc.GetProtection());
    }
    return wxString();
}

void DocList::SortRows()
{
    // The document is remembered rather than the row index, because sorting moves rows.
    const long focused = GetFocusedItem(m_pList);
    HexDoc* focusedDoc =
        focused >= 0 && size_t(focused) < m_rows.size() ? m_rows[size_t(focused)] : nullptr;
    // When the row was focused but not selected, only the focus follows its document.
    const bool selected = focusedDoc && m_pList->GetItemState(focused, wxLIST_STATE_SELECTED) != 0;
    SortRegions(m_rows, m_nSortColumn, m_anSortDirection[m_nSortColumn]);
    if (focusedDoc) {
        const long state = selected ? kFocusedSelected : long(wxLIST_STATE_FOCUSED);
        m_pList->SetItemState(RowOf(focusedDoc), state, state);
    }
    m_pList->Refresh();
}

void DocList::OnColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column < 0 || column >= kRegionColumns)
        return;
    // Clicking the sort column again flips its direction, while another column sorts in its own
    // last direction. For example, Size ascending becomes Size descending, and a later click on
    // Offset uses Offset's stored direction.
    if (column == m_nSortColumn)
        m_anSortDirection[column] = -m_anSortDirection[column];
    else
        m_nSortColumn = column;
    // Written back so that a later rebuild for this hex view restores the same order.
    if (m_pHexWnd) {
        m_pHexWnd->m_nRegionSortColumn = m_nSortColumn;
        for (int c = 0; c < kRegionColumns; ++c)
            m_pHexWnd->m_anRegionSort[c] = m_anSortDirection[c];
    }
    SortRows();
    const long focused = GetFocusedItem(m_pList);
    // The focused row is scrolled back into view after the reorder.
    if (focused >= 0)
        m_pList->EnsureVisible(focused);
}

void DocList::OnItemActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (!m_pHexWnd || row < 0 || size_t(row) >= m_rows.size())
        return;
    // Set around SetDocument, so that a change reported while it runs goes to
    // DecideRegionListUpdate as busy.
    m_bBusy = true;
    m_pHexWnd->SetDocument(m_rows[size_t(row)]);
    m_pHexWnd->SetFocus();
    m_bBusy = false;
}

std::unique_ptr<wxMenu> DocList::MakeContextMenu(const wxPoint& screenPoint, wxPoint& at) const
{
    // Without a row there is nothing to offer.
    if (m_rows.empty())
        return nullptr;
    // For a keyboard request, the current mouse position is used.
    const wxPoint mouse = screenPoint == wxDefaultPosition ? wxGetMousePosition() : screenPoint;
    at = ScreenToClient(mouse);
    long row = -1;
    if (screenPoint != wxDefaultPosition) {
        // The hit test uses the rows window's coordinates, where a point above the top lies on the
        // header.
        const wxPoint point = ReportRowsWindow(m_pList)->ScreenToClient(screenPoint);
        // Nor on the header.
        if (point.y < 0)
            return nullptr;
        int flags = 0;
        const long hit = m_pList->HitTest(point, flags);
        // Only a hit on an item counts.
        if (hit >= 0 && (flags & wxLIST_HITTEST_ONITEM))
            row = hit;
    }
    // With no row under the pointer, the selected row is used; when the mouse is outside the list,
    // the menu opens at that row's top-left corner.
    if (row < 0) {
        row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        const wxRect client(m_pList->GetScreenPosition(), m_pList->GetClientSize());
        wxRect bounds;
        if (row >= 0 && !client.Contains(mouse) && m_pList->GetItemRect(row, bounds))
            at = ScreenToClient(m_pList->ClientToScreen(bounds.GetTopLeft()));
    }
    // There is no menu when no row is hit or selected and the list has at most one item.
    if (row < 0 && m_pList->GetItemCount() <= 1)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kActiveDocumentId, "&Active document");
    return menu;
}

void DocList::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint at;
    std::unique_ptr<wxMenu> menu = MakeContextMenu(event.GetPosition(), at);
    if (menu)
        PopupMenu(menu.get(), at);
}

void DocList::OnActiveDocument(wxCommandEvent&)
{
    // The followed view's current document becomes the only selected row.
    if (m_pHexWnd)
        SelectRegion(m_pHexWnd->State().GetDocument());
}
