#include "widgets/listctrlutil_gui.h"

#include <wx/listctrl.h>

int DeselectAllItems(wxListCtrl* list)
{
    if (!list)
        return -1;
    int count = 0;
    long item = -1;
    while ((item = list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) {
        list->SetItemState(item, 0, wxLIST_STATE_SELECTED);
        ++count;
    }
    return count;
}

long GetFocusedItem(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

int FitColumnToText(wxListCtrl* list, int column, const wxString& text, int headerWidth)
{
    if (headerWidth < 0) {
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
    if (textWidth > headerTextWidth)
        width += textWidth - headerTextWidth;
    if (width != list->GetColumnWidth(column))
        list->SetColumnWidth(column, width);
    return width;
}
