// Helpers for report-style list controls.
#pragma once

#include <wx/string.h>

class wxListCtrl;

// Clears the selection of every item; returns how many were selected (-1 without a control).
int DeselectAllItems(wxListCtrl* list);
// Sizes `column` so that both its header and `text` fit; returns the width.
int FitColumnToText(wxListCtrl* list, int column, const wxString& text);
