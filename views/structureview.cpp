/*
 * Shows a structure from a definitions file laid over the bytes at the hex window's anchor, one
 * list row per member with its name, offset, type and value. Invalidate collects change flags;
 * UpdateView then reads the bytes once, formats every member's value into m_values and redraws the
 * virtual list, whose cells come from GetCellText. Choosing a structure resets the values and the
 * selection. Selecting a row highlights its bytes, activating a pointer row moves the hex cursor
 * to its target, and Next and Prev step by the structure's extent. m_nShown is -1 when no
 * structure is chosen, and every member lookup needs it set.
 */
#include "views/structureview.h"

#include <algorithm>
#include <limits>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "document/hexdoc.h"
#include "formats/structparser.h"
#include "hexview/hexwnd.h"
#include "models/formataddress.h"
#include "platform/beep.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/userprompts.h"
#include "widgets/listctrlutil_gui.h"
#include "widgets/virtualreportlist_gui.h"

namespace {

// Members the list shows in its docked pane at the least.
constexpr int kShownMembers = 5;
// The most a refresh reads: the cache's largest piece.
constexpr uint64_t kMaxRead = 1 << 20;
// Read beyond the extent, for the text of a char array whose brackets hold a name.
constexpr uint64_t kReadBeyondExtent = 100;

} // namespace

wxBEGIN_EVENT_TABLE(StructureView, wxPanel)
    EVT_CHOICE(ID_STRUCT, StructureView::OnChoice)
    EVT_LIST_ITEM_SELECTED(ID_MEMBERS, StructureView::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(ID_MEMBERS, StructureView::OnItemDeselected)
    EVT_LIST_ITEM_ACTIVATED(ID_MEMBERS, StructureView::OnItemActivated)
    EVT_BUTTON(ID_NEXT, StructureView::OnNext)
    EVT_BUTTON(ID_PREV, StructureView::OnPrev)
    EVT_CHILD_FOCUS(StructureView::OnChildFocus)
wxEND_EVENT_TABLE()

StructureView::StructureView(wxWindow* parent, const wxString& path)
    : DataViewWindow<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    // Builds the controls, measures the header widths while the list is empty, loads the
    // structures and selects the first, then sizes the panel from what that structure needs.
    auto* next = new wxButton(this, ID_NEXT, "&Next", wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT, wxDefaultValidator, "button");
    auto* prev = new wxButton(this, ID_PREV, "&Prev", wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT);
    // The structure's start; only shown, so a read-only text holds any 64-bit address.
    m_pBase = new wxTextCtrl(this, ID_BASE, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxTE_READONLY);
    auto* label = new wxStaticText(this, wxID_ANY, "&Struct");
    m_pChoice = new wxChoice(this, ID_STRUCT, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                             wxDefaultValidator, "choice");
    // Holds the first problem the structures file reported, ellipsized, with the whole text as its
    // tooltip; hidden when there is none.
    m_pProblem = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition,
                                  wxDefaultSize, wxST_ELLIPSIZE_END);
    m_pProblem->SetForegroundColour(*wxRED);
    // The list is virtual: it asks for each row's text and attribute as needed, and pointer rows
    // get the underlined attribute set just below.
    m_pList = new VirtualReportList(
        this, ID_MEMBERS, wxDefaultSize, wxLC_SINGLE_SEL, "treelistctrl",
        [this](long item, long column) { return GetCellText(item, column); },
        [this](long item) { return IsPointerRow(item) ? &m_pointerAttr : nullptr; });
    m_pointerAttr.SetFont(m_pList->GetFont().Underlined());
    for (const char* title : {"Name", "Offset", "Type", "Value"})
        m_pList->AppendColumn(title);
    // Taken while the list is empty and cheap to measure. The toolkit widens the last column
    // to the list's edge: its header takes the margin of another.
    for (int column = kNameColumn; column < kValueColumn; ++column) {
        m_pList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        m_anHeaderWidth[column] = m_pList->GetColumnWidth(column);
    }
    // The last column can't be sized by its header, so its width is the Type header's width plus
    // the difference between the two titles' text widths.
    m_anHeaderWidth[kValueColumn] = m_anHeaderWidth[kTypeColumn] +
                                    m_pList->GetTextExtent("Value").x -
                                    m_pList->GetTextExtent("Type").x;
    // Each resize of the list gives the value column what is left over.
    m_pList->Bind(wxEVT_SIZE, &StructureView::OnListSize, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(next, 0, wxRIGHT, 5);
    buttons->Add(prev, 0, wxRIGHT, 5);
    buttons->Add(m_pBase, 1);
    auto* choiceRow = new wxBoxSizer(wxHORIZONTAL);
    choiceRow->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    choiceRow->Add(m_pChoice, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(buttons, 0, wxEXPAND);
    sizer->Add(choiceRow, 0, wxEXPAND);
    sizer->Add(m_pProblem, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);

    ConsoleStructDiagnostics diagnostics;
    LoadStructuresFile(path, m_structures, diagnostics);
    const wxString problem = diagnostics.GetFirstProblem();
    m_pProblem->SetLabelText(problem);
    m_pProblem->SetToolTip(problem);
    m_pProblem->Show(!problem.empty());
    for (const StructInfo& info : m_structures)
        m_pChoice->Append(wxString::FromAscii(info.m_name.c_str()));
    if (!m_structures.empty())
        m_pChoice->SetSelection(0);
    // Without structures nothing is shown: m_nShown is -1 and the list is empty.
    SelectStruct(m_structures.empty() ? -1 : 0);
    // Wide enough for every column of the first structure, high enough for its first members
    // or, at the least, for one.
    const int columns = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_pList) +
                        ColumnsWidth(m_pList, kNameColumn, kValueColumn) +
                        m_anHeaderWidth[kValueColumn];
    // The height of everything but the list: the sizer's minimum less the list's own.
    const int controls = sizer->CalcMin().y - m_pList->GetEffectiveMinSize().y;
    m_contentSize = wxSize(columns, controls + ReportListHeight(m_pList, kShownMembers));
    m_leastSize = wxSize(columns, controls + ReportListHeight(m_pList, 1));
    // The list asks for no more than its least: the frame decides how much more it gets.
    m_pList->SetMinSize(wxSize(-1, ReportListHeight(m_pList, 1)));
    wxSize size = m_contentSize;
    // The first size is the content size, grown to at least 250 by 300 device-independent pixels.
    size.IncTo(FromDIP(wxSize(250, 300)));
    SetSize(size);
    Layout();
}

void StructureView::FitColumns()
{
    // Longest means the most characters, not the widest drawn text. The value column has no slot
    // here, since FitValueColumn gives it the rest.
    wxString longest[kValueColumn];
    for (long row = 0; row < long(m_values.size()); ++row)
        for (int column = kNameColumn; column < kValueColumn; ++column) {
            const wxString text = GetCellText(row, column);
            if (text.length() > longest[column].length())
                longest[column] = text;
        }
    for (int column = kNameColumn; column < kValueColumn; ++column)
        FitColumnToText(m_pList, column, longest[column], m_anHeaderWidth[column]);
    FitValueColumn();
}

void StructureView::FitValueColumn()
{
    // The values take what the other columns leave.
    const int others = ColumnsWidth(m_pList, kNameColumn, kValueColumn);
    // Example: a client width of 400 with 250 taken by the others gives 150; at 280 it would give
    // 30, so the value header's width wins instead.
    const int width = std::max(m_anHeaderWidth[kValueColumn], m_pList->GetClientSize().x - others);
    // Set only on a change, so repeated size events don't reset the column each time.
    if (width != m_pList->GetColumnWidth(kValueColumn))
        m_pList->SetColumnWidth(kValueColumn, width);
}

void StructureView::OnListSize(wxSizeEvent& event)
{
    FitValueColumn();
    // Skipped so the list still handles its own resize.
    event.Skip();
}

void StructureView::Invalidate(HexWnd* hexWnd, int flags)
{
    // Records the hex window and adds to the pending flags; the reading happens in UpdateView.
    m_pHexWnd = hexWnd;
    m_nPendingFlags |= flags;
}

HexDoc* StructureView::ShownDoc() const
{
    // No hex window or no chosen structure both give null, which callers take as nothing to show.
    return m_pHexWnd && m_nShown >= 0 ? m_pHexWnd->State().GetDocument() : nullptr;
}

const VarInfo& StructureView::Member(long row) const
{
    // Unchecked: m_nShown must be set and row must lie within that structure's members.
    return m_structures[size_t(m_nShown)].m_vars[size_t(row)];
}

wxString StructureView::GetCellText(long row, long column) const
{
    // The virtual list can ask for any row, so out-of-range rows, or no structure, give empty
    // text.
    if (m_nShown < 0 || row < 0 || size_t(row) >= m_values.size())
        return wxString();
    const VarInfo& var = Member(row);
    switch (column) {
    case kNameColumn: return wxString::FromAscii(var.m_name.c_str());
    case kOffsetColumn:
        return wxString::Format("%llu", static_cast<unsigned long long>(var.m_nOffset));
    case kTypeColumn: return var.GetTypeText();
    case kValueColumn: return m_values[size_t(row)];
    }
    return wxString();
}

bool StructureView::IsPointerRow(long row) const
{
    return m_nShown >= 0 && row >= 0 && size_t(row) < m_values.size() && Member(row).IsPointer();
}

wxString StructureView::GetProblemText() const
{
    return m_pProblem->GetLabelText();
}

void StructureView::SelectStruct(int n)
{
    // Any index outside the list, such as -1, shows no structure.
    m_nShown = n >= 0 && size_t(n) < m_structures.size() ? n : -1;
    m_nSelected = -1;
    // Values start empty, one per member, until UpdateView reads them; the columns are fitted
    // against these empty values.
    m_values.assign(m_nShown < 0 ? 0 : m_structures[size_t(m_nShown)].m_vars.size(), wxString());
    m_pList->SetItemCount(long(m_values.size()));
    FitColumns();
    // Item -1 clears the selected state of every row.
    m_pList->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    m_pList->Refresh();
    // Forces a full read for the new structure when a hex window is followed.
    if (m_pHexWnd && m_nShown >= 0)
        Invalidate(m_pHexWnd, -1);
}

void StructureView::UpdateView()
{
    if (!(m_nPendingFlags & kRefreshFlags))
        return;
    HexDoc* doc = ShownDoc();
    if (!doc)
        return;
    const StructInfo& info = m_structures[size_t(m_nShown)];
    const uint64_t base = m_pHexWnd->State().GetAnchor();
    const uint64_t docSize = doc->GetSize();
    // Example: an extent of 40 with a 1000-byte document and the anchor at 980 wants 140 bytes but
    // reads the 20 left; at or past the end the count is 0.
    const uint64_t wanted =
        std::min(SaturatingAdd64(info.GetExtent(), kReadBeyondExtent), kMaxRead);
    const uint32_t count = uint32_t(std::min(wanted, SubtractClamped(docSize, base)));
    std::vector<uint8_t> bytes(count);
    // A failed read leaves the base field and the list showing the previous values.
    if (!doc->Read(base, count, bytes.data()))
        return;

    m_pBase->ChangeValue(
        FormatAddress(m_pHexWnd->State().GetSettings(), m_pHexWnd->GetDocStart(), base));

    for (size_t i = 0; i < info.m_vars.size(); ++i) {
        const VarInfo& var = info.m_vars[i];
        // A member starting past the bytes read points at their end with no length. For example,
        // offset 30 with 20 bytes read gives at 20 and length 0, so pointer and length stay inside
        // the buffer.
        const size_t at = size_t(std::min<uint64_t>(var.m_nOffset, count));
        m_values[i] = var.GetValueText(bytes.data() + at, count - at);
    }
    if (!m_values.empty())
        m_pList->RefreshItems(0, long(m_values.size()) - 1);

    // The selected member is highlighted again at the current base; with no selection the
    // highlight is cleared.
    if (m_nSelected >= 0) {
        const VarInfo& var = info.m_vars[size_t(m_nSelected)];
        HighlightInHexWnd(SaturatingAdd64(base, var.m_nOffset), var.GetTotalSize(), true);
    } else {
        HighlightInHexWnd(0, 0, true);
    }
}

void StructureView::OnChoice(wxCommandEvent& event)
{
    SelectStruct(event.GetSelection());
}

void StructureView::OnItemSelected(wxListEvent& event)
{
    // The row is kept even without a document, so the next UpdateView highlights it.
    m_nSelected = int(event.GetIndex());
    if (!ShownDoc())
        return;
    const VarInfo& var = Member(m_nSelected);
    HighlightInHexWnd(SaturatingAdd64(m_pHexWnd->State().GetAnchor(), var.m_nOffset),
                      var.GetTotalSize(), false);
}

void StructureView::OnItemDeselected(wxListEvent&)
{
    m_nSelected = -1;
    if (ShownDoc())
        HighlightInHexWnd(0, 0, true);
}

void StructureView::OnItemActivated(wxListEvent& event)
{
    m_nSelected = int(event.GetIndex());
    HexDoc* doc = ShownDoc();
    if (!doc || !Member(m_nSelected).IsPointer())
        return;
    const VarInfo& var = Member(m_nSelected);
    const uint64_t base = m_pHexWnd->State().GetAnchor();
    const uint64_t at = SaturatingAdd64(base, var.m_nOffset);
    uint8_t bytes[8];
    // At most 8 bytes, no more than the member's size, and no more than the document holds from
    // the member's start.
    const uint32_t count = uint32_t(
        std::min<uint64_t>({sizeof bytes, var.m_nSize, SubtractClamped(doc->GetSize(), at)}));
    uint64_t target = 0;
    // A failed read, or bytes GetTarget can't turn into a target, only beeps.
    if (!doc->Read(at, count, bytes) || !var.GetTarget(base, bytes, count, doc->GetByteOrder() == 1, target)) {
        Beep();
        return;
    }
    // A target equal to the document size, its end, is still accepted.
    if (target > doc->GetSize()) {
        Prompts().ShowMessage("Target is beyond the end of this file.", "O. Hex");
        return;
    }
    m_pHexWnd->MoveCursor(target, false, 0, 0, ScrollMath::kScrollToCursor);
    HighlightInHexWnd(target, 1, false);
    m_pHexWnd->SetFocus();
}

void StructureView::StepByExtent(int direction)
{
    if (!ShownDoc())
        return;
    // The extent is capped at the largest int64_t so the signed step, forward or back, cannot
    // overflow.
    const uint64_t extent = std::min<uint64_t>(m_structures[size_t(m_nShown)].GetExtent(),
                                               std::numeric_limits<int64_t>::max());
    m_pHexWnd->MoveCursorBy(0, direction * int64_t(extent), false);
}

void StructureView::OnNext(wxCommandEvent&)
{
    StepByExtent(1);
}

void StructureView::OnPrev(wxCommandEvent&)
{
    StepByExtent(-1);
}

void StructureView::OnChildFocus(wxChildFocusEvent& event)
{
    // Focus anywhere in the view hands the followed view's highlight to it.
    if (m_pHexWnd)
        m_pHexWnd->ClearHighlight(this);
    // Skipped so the focus change still reaches the rest of the window.
    event.Skip();
}
