// Helpers for report-style list controls.
#pragma once

#include <wx/string.h>

class wxListCtrl;

// Clears the selection of every item; returns how many were selected (-1 without a control).
int DeselectAllItems(wxListCtrl* list);
// The focused item, or -1.
long GetFocusedItem(const wxListCtrl* list);
// Sizes `column` so that both its header and `text` fit; returns the width. `headerWidth` is
// the toolkit's automatic width of the header when the caller took it earlier (GTK's list
// measures the shown rows for it, which is slow in a virtual list); -1 asks the toolkit.
int FitColumnToText(wxListCtrl* list, int column, const wxString& text,
                    int headerWidth = -1);
