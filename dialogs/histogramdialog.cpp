/*
 * Shows a byte histogram as a bar chart above a five-column list of the 256 byte values, both
 * reading one HistogramData that the dialog owns. The constructor lays out and shows the window
 * first. It then builds the counts over the view's selection or whole document, passing a callback
 * that redraws the chart, and fills the list. Clicking a bar selects its row, and selecting a row
 * selects its bar. Sorting by a column reorders the list and copies the new row order into the
 * data's order array, which the chart reads to place and colour bars, so chart and list show the
 * same order. Escape or the close box destroys the window.
 */
#include "dialogs/histogramdialog.h"

#include <algorithm>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include "hexview/hexwnd.h"
#include "hexview/paintrules.h"
#include "util/numformat.h"
#include "widgets/contextmenu_gui.h"
#include "widgets/listctrlutil_gui.h"

namespace {

// Ids of the chart's context-menu items; they are only compared with the popup's result.
enum { kIdLogScale = 0, kIdSnapToPeak = 1 };

// Sort callback for SortItems: a and b are item data, which FillList sets to the byte value, and
// dialogData is the dialog, whose current sort key picks the comparison.
int wxCALLBACK CompareRows(wxIntPtr a, wxIntPtr b, wxIntPtr dialogData)
{
    const auto* dialog = reinterpret_cast<const HistogramDialog*>(dialogData);
    return dialog->GetData().Compare(dialog->GetSortKey(), int(a), int(b));
}

} // namespace

wxBEGIN_EVENT_TABLE(HistogramView, oxBarViewCtrl)
    EVT_CONTEXT_MENU(HistogramView::OnContextMenu)
wxEND_EVENT_TABLE()

HistogramView::HistogramView(wxWindow* parent, HexWnd* hexWnd, int width, int height)
    : oxBarViewCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height))
{
    // Colours are copied once, so later changes to the view's settings do not reach an open
    // histogram.
    const ViewSettings& settings = hexWnd->State().GetSettings();
    m_palette = settings.palText;
    m_evenColour = ToColour(settings.clrEOText0);
    m_oddColour = ToColour(settings.clrEOText1);
    m_bEvenOddColors = settings.bEvenOddColors;
    SetBackgroundColour(ToColour(settings.GetTextBackground()));
}

int HistogramView::GetBarAt(int x, int y) const
{
    // When snapping, ClosestPeak gets the bar count, the point, the plot's bottom edge, and two
    // lookups: a bar's middle x and its height.
    if (!m_bSnapToPeak)
        return oxBarViewCtrl::GetBarAt(x, y);
    return ClosestPeak(
        256, x, y, m_plotRect.y + m_plotRect.height,
        [this](int b) {
            int width = 0;
            const int left = GetBarX(b, width);
            return GetBarMiddle(left, width);
        },
        [this](int b) { return GetBarHeight(b); });
}

int HistogramView::GetBarHeight(int bar) const
{
    // With no data every bar has zero height; otherwise the height is scaled to the plot's height,
    // on a log or linear scale as m_bLogScale says.
    return m_data ? m_data->BarHeight(bar, m_plotRect.height, m_bLogScale) : 0;
}

wxColour HistogramView::GetBarColour(int bar) const
{
    // order maps a bar's position to its byte value; a position outside 0-255 or a value out of
    // range draws black.
    const int v = m_data && bar >= 0 && bar < 256 ? m_data->order[bar] : -1;
    if (v < 0 || v > 255)
        return *wxBLACK;
    // Even and odd go by byte value, not by position, so a byte keeps its colour after sorting.
    if (m_bEvenOddColors)
        return v % 2 == 0 ? m_evenColour : m_oddColour;
    return ToColour(m_palette.GetColour(unsigned(v)));
}

// Bars are drawn only once data is attached and its largest count is not zero.
bool HistogramView::PrepareBars() { return m_data && m_data->largestCount != 0; }

void HistogramView::ToggleLogScale()
{
    m_bLogScale = !m_bLogScale;
    Redraw(true);
}

void HistogramView::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    menu.AppendCheckItem(kIdLogScale, "&Log scale")->Check(m_bLogScale);
    menu.AppendCheckItem(kIdSnapToPeak, "&Snap to closest peak")->Check(m_bSnapToPeak);
    // A dismissed menu returns wxID_NONE, which matches neither item.
    const int chosen = GetPopupMenuSelectionFromUser(menu, ContextMenuPoint(*this, event));
    if (chosen == kIdLogScale)
        ToggleLogScale();
    else if (chosen == kIdSnapToPeak)
        ToggleSnapToPeak();
}

wxBEGIN_EVENT_TABLE(HistogramDialog, wxDialog)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, HistogramDialog::OnItemSelected)
    EVT_COMMAND(wxID_ANY, oxEVT_BAR_SELECTED, HistogramDialog::OnBarSelected)
    EVT_CONTEXT_MENU(HistogramDialog::OnContextMenu)
    EVT_LIST_COL_CLICK(wxID_ANY, HistogramDialog::OnColumnClick)
    EVT_CHAR_HOOK(HistogramDialog::OnCharHook)
    EVT_CLOSE(HistogramDialog::OnCloseBox)
wxEND_EVENT_TABLE()

HistogramDialog::HistogramDialog(HexWnd* hexWnd)
    : wxDialog(hexWnd, wxID_ANY, hexWnd->GetTitle() + " - Histogram", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER,
               "dialog"),
      m_focusReturn(*this, [this](wxWindow* hadFocus) { return hadFocus ? hadFocus : m_list; })
{
    // Escape is then left to OnCharHook, which destroys the window.
    SetEscapeId(wxID_NONE);
    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
    m_chart = new HistogramView(splitter, hexWnd, 268, 30);
    m_chart->SetData(&m_data);
    // The row-height unit is held to 10..50 pixels; a font height of 8 counts as 10, so ten list
    // rows ask for 100 pixels.
    const int charHeight = std::clamp(hexWnd->GetFontMetrics().height, 10, 50);
    m_list = new wxListCtrl(splitter, wxID_ANY, wxDefaultPosition, wxSize(-1, 3 * charHeight),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE, wxDefaultValidator,
                            "listCtrl");
    // The chart opens at a useful height and shares every later change of the window's.
    const int chartHeight = FromDIP(150);
    m_chart->SetInitialSize(wxSize(268, chartHeight));
    m_list->SetInitialSize(wxSize(-1, 10 * charHeight));
    splitter->SetMinimumPaneSize(30);
    splitter->SetSashGravity(0.5);
    splitter->SplitHorizontally(m_chart, m_list, chartHeight);
    // The splitter cannot shrink below the chart, the sash and ten list rows.
    splitter->SetMinSize(wxSize(-1, chartHeight + splitter->GetSashSize() + 10 * charHeight));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter, 1, wxEXPAND);
    // This first fit gives real sizes, which are needed to measure how much the splitter adds
    // around the chart's client area.
    SetSizerAndFit(sizer);
    // The chart keeps at least 268 pixels of width.
    sizer->SetMinSize(
        wxSize(splitter->GetSize().x + 268 - m_chart->GetClientSize().x, sizer->GetMinSize().y));
    // Fits again so the raised minimum width takes effect; a 272-wide splitter around a 264-wide
    // chart area gives a minimum of 276.
    SetSizerAndFit(sizer);
    // The window is shown before the counting starts.
    Show();

    uint64_t start = 0, size = hexWnd->State().GetDocSize();
    const Selection selection = hexWnd->GetSelection();
    // An empty selection counts the whole document from offset 0.
    if (selection.GetSize() != 0) {
        start = selection.GetStart();
        size = selection.GetSize();
    }
    // Without a document nothing is counted and m_data stays as constructed.
    if (HexDoc* doc = hexWnd->State().GetDocument())
        m_data.Build(*doc, start, size, hexWnd->GetTitle(), [this] { m_chart->Redraw(true); });
    if (m_data.IsPartial())
        SetTitle(GetTitle() + " (partial)");
    m_chart->Redraw(true);

    m_list->SetFont(hexWnd->GetFontState().GetFont());
    m_list->InsertColumn(0, "Byte");
    m_list->InsertColumn(1, "Char");
    m_list->InsertColumn(2, "Count", wxLIST_FORMAT_RIGHT);
    m_list->InsertColumn(3, "Total");
    m_list->InsertColumn(4, "Rank", wxLIST_FORMAT_RIGHT);
    FillList();
    // Wide enough for every column at the opening size.
    const int columns = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) + ColumnsWidth(m_list);
    // This only widens; a list already wide enough keeps its fitted size.
    const int missing = columns - m_list->GetClientSize().x;
    if (missing > 0)
        SetSize(GetSize() + wxSize(missing, 0));
}

void HistogramDialog::FillList()
{
    for (int i = 0; i < 256; i++) {
        m_list->InsertItem(i, wxString::Format("%02X", i));
        // The item data is the byte value; CompareRows sorts on it, and OnColumnClick reads it
        // back into the order array.
        m_list->SetItemData(i, i);
        // Control characters would upset the cell; they show as a blank.
        const bool control = i < 32 || (i >= 127 && i < 160);
        m_list->SetItem(i, 1, control ? wxString(" ") : wxString(wxUniChar(i)));
        m_list->SetItem(i, 2, FormatGroupedNumber(m_data.counts[i], 10));
        m_list->SetItem(i, 3, m_data.TotalText(i));
        m_list->SetItem(i, 4, m_data.RankText(i));
    }
    // Each column takes the wider of its contents and its header: contents 40 and header 55 stay
    // at 55, while contents 70 and header 55 go back to 70.
    for (int c = 0; c < 5; c++) {
        m_list->SetColumnWidth(c, wxLIST_AUTOSIZE);
        const int contents = m_list->GetColumnWidth(c);
        m_list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        if (m_list->GetColumnWidth(c) < contents)
            m_list->SetColumnWidth(c, contents);
    }
}

void HistogramDialog::OnItemSelected(wxListEvent& event)
{
    // The row's list position is the bar position, since the list and the order array share one
    // order.
    m_chart->SetSelection(int(event.GetIndex()));
}

void HistogramDialog::OnBarSelected(wxCommandEvent& event)
{
    const int bar = event.GetInt();
    // A negative or out-of-range bar clears the list's selection.
    if (bar < 0 || bar >= m_list->GetItemCount()) {
        DeselectAllItems(m_list);
        return;
    }
    m_list->SetItemState(bar, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(bar);
}

void HistogramDialog::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    menu.Append(wxID_ANY, "Nothing");
    wxPoint at;
    // A menu opened from the keyboard arrives at wxDefaultPosition. It then opens at the chart's
    // selected row, or row 0 when nothing is selected, with the row's y kept within the list's
    // client height.
    if (event.GetPosition() != wxDefaultPosition) {
        at = ScreenToClient(event.GetPosition());
    } else {
        const long row = std::max(0, m_chart->GetSelection());
        m_list->EnsureVisible(row);
        wxRect rect;
        m_list->GetItemRect(row, rect);
        // Adds the list's offset inside the dialog to turn the row's list-relative y into dialog
        // coordinates.
        at = wxPoint(0, std::min(rect.y, m_list->GetClientSize().y)) +
             ScreenToClient(m_list->GetScreenPosition());
    }
    PopupMenu(&menu, at);
}

void HistogramDialog::OnColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    // Only the five known columns sort.
    if (column < 0 || column > 4)
        return;
    m_nSortKey = HistogramData::NextSortKey(m_nSortKey, column);
    m_list->SortItems(CompareRows, reinterpret_cast<wxIntPtr>(this));
    // Reads the sorted item data back, so order[i] is the byte shown at row i and the chart's bars
    // follow it.
    for (int i = 0; i < 256; i++)
        m_data.order[i] = int32_t(m_list->GetItemData(i));
    m_chart->Redraw(true);
}

void HistogramDialog::OnCharHook(wxKeyEvent& event)
{
    // Escape destroys the modeless window rather than hiding it.
    if (event.GetKeyCode() == WXK_ESCAPE)
        Destroy();
    else
        event.Skip();
}

// The event's veto flag is not consulted; closing always destroys.
void HistogramDialog::OnCloseBox(wxCloseEvent&) { Destroy(); }
