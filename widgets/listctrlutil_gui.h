// Helpers for report-style list controls.
#pragma once

#include <wx/string.h>

class wxListCtrl;
class wxWindow;

// Clears the selection of every item; returns how many were selected (-1 without a control).
int DeselectAllItems(wxListCtrl* list);
// The widths of the columns from `first` to before `end`, added up; `end` -1 is the last.
int ColumnsWidth(const wxListCtrl* list, int first = 0, int end = -1);
// The focused item, or -1.
long GetFocusedItem(const wxListCtrl* list);
// Sizes `column` so that both its header and `text` fit; returns the width. `headerWidth` is
// the toolkit's automatic width of the header when the caller took it earlier (GTK's list
// measures the shown rows for it, which is slow in a virtual list); -1 asks the toolkit.
int FitColumnToText(wxListCtrl* list, int column, const wxString& text,
                    int headerWidth = -1);
// The height a report list needs to show its header and `rows` rows, its columns fitting its
// width. A virtual list without rows is given one for the measure.
int ReportListHeight(wxListCtrl* list, int rows);
// Narrows column `column` so that every other column ends within the client width, but not
// below `least` pixels; the columns to its right keep their widths.
void NarrowColumnToFit(wxListCtrl* list, int column, int least);
// GTK's report list draws its rows in a child window below the header's; its hit test takes
// that window's coordinates. The list itself where it has no such child.
wxWindow* ReportRowsWindow(wxListCtrl* list);
