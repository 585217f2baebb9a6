/*
 * Stateless helpers that measure and adjust a report-style wxListCtrl: selection, focus, column
 * widths and the height needed for a given number of rows. Each takes the control as an argument.
 * NarrowColumnToFit builds on ColumnsWidth. FitColumnToText and ReportListHeight change the
 * control while measuring it: the first keeps the change, the second undoes it.
 */
#include "widgets/listctrlutil_gui.h"

#include <algorithm>

#include <wx/listctrl.h>
#include <wx/renderer.h>

int DeselectAllItems(wxListCtrl* list)
{
    if (!list)
        return -1;
    int count = 0;
    long item = -1;
    // Each search starts after the item last found, and -1 starts at the top. Clearing an item's
    // state does not upset the walk, because later items are still found from `item` onwards.
    while ((item = list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) {
        list->SetItemState(item, 0, wxLIST_STATE_SELECTED);
        ++count;
    }
    return count;
}

int ColumnsWidth(const wxListCtrl* list, int first, int end)
{
    // A negative end takes every column. With columns of 80, 120 and 60 and first 1, the result is
    // 180.
    if (end < 0)
        end = list->GetColumnCount();
    int width = 0;
    for (int c = first; c < end; ++c)
        width += list->GetColumnWidth(c);
    return width;
}

long GetFocusedItem(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

int FitColumnToText(wxListCtrl* list, int column, const wxString& text, int headerWidth)
{
    if (headerWidth < 0) {
        // This autosize is applied to the control, so the column keeps that width when the text
        // needs no more room.
        list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        headerWidth = list->GetColumnWidth(column);
    }
    int width = headerWidth;
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(column, header);
    wxFont font = list->GetFont();
    int headerTextWidth = 0, textWidth = 0;
    list->GetTextExtent(header.GetText(), &headerTextWidth, nullptr, nullptr, nullptr, &font);
    list->GetTextExtent(text, &textWidth, nullptr, nullptr, nullptr, &font);
    // Only the text's excess over the header label is added. A 100 px header with a 40 px label
    // and a 70 px text gives 130.
    if (textWidth > headerTextWidth)
        width += textWidth - headerTextWidth;
    if (width != list->GetColumnWidth(column))
        list->SetColumnWidth(column, width);
    return width;
}

int ReportListHeight(wxListCtrl* list, int rows)
{
    // A virtual list with no items has no row to measure, so one row is added for the measure and
    // removed again.
    const bool measureRow = list->IsVirtual() && list->GetItemCount() == 0;
    if (measureRow)
        list->SetItemCount(1);
    wxRect row;
    const int rowHeight =
        list->GetItemCount() > 0 && list->GetItemRect(0, row) ? row.height : list->GetCharHeight();
    if (measureRow)
        list->SetItemCount(0);
    // The outer size less the client size is the frame, clamped at 0.
    const int borders = list->GetSize().y - list->GetClientSize().y;
    return wxRendererNative::Get().GetHeaderButtonHeight(list) + rows * rowHeight +
           std::max(borders, 0);
}

void NarrowColumnToFit(wxListCtrl* list, int column, int least)
{
    const int others = ColumnsWidth(list) - list->GetColumnWidth(column);
    // With a client width of 500 and other columns taking 350, a 200 px column is cut to 150, or
    // to `least` if that is larger. A column is only ever narrowed, never widened.
    const int room = list->GetClientSize().x - others;
    if (list->GetColumnWidth(column) > room)
        list->SetColumnWidth(column, std::max(room, least));
}

wxWindow* ReportRowsWindow(wxListCtrl* list)
{
    wxWindow* rows = list;
    // The first child is taken whatever its position, then any child lying lower replaces it. With
    // no children, the list itself is returned.
    for (wxWindow* child : list->GetChildren())
        if (rows == list || child->GetPosition().y > rows->GetPosition().y)
            rows = child;
    return rows;
}
