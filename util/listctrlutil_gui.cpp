/*
 * Small helpers for report-style wxListCtrl controls: one clears the selection item by item, and
 * the other widens a column to fit a given text.
 */
#include "util/listctrlutil_gui.h"

#include <wx/listctrl.h>

int DeselectAllItems(wxListCtrl* list)
{
    if (!list)
        return -1;
    int count = 0;
    long item = -1;
    // Each search starts after the item found last, so clearing that item's state does not disturb
    // the walk.
    while ((item = list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) {
        list->SetItemState(item, 0, wxLIST_STATE_SELECTED);
        ++count;
    }
    return count;
}

int FitColumnToText(wxListCtrl* list, int column, const wxString& text)
{
    list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    int width = list->GetColumnWidth(column);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(column, header);
    wxFont font = list->GetFont();
    int headerWidth = 0, textWidth = 0;
    list->GetTextExtent(header.GetText(), &headerWidth, nullptr, nullptr, nullptr, &font);
    list->GetTextExtent(text, &textWidth, nullptr, nullptr, nullptr, &font);
    // Autosizing already fits the header, so only the part of `text` wider than the header is
    // added. A column of 80 pixels with a 40-pixel header and a 70-pixel text becomes 110.
    if (textWidth > headerWidth) {
        width += textWidth - headerWidth;
        list->SetColumnWidth(column, width);
    }
    return width;
}
